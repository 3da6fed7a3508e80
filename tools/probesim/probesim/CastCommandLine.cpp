/*
 * Parses the cast switches of the simulator's command line into a CastConfig, plus the reply
 * pacing kept in a Config. Values are split on ':' and ',' into pieces that must each be a plain
 * non-negative decimal number. A switch fails as a whole when any piece is missing, extra or
 * malformed, and the caller learns only true or false. isCastSwitch lets the caller route a name
 * here before it is applied, and castUsageText supplies the matching help lines.
 */
#include "probesim/CastCommandLine.h"

#include <charconv>
#include <optional>
#include <vector>

namespace probesim {

namespace {

// Accepts only the whole text as a non-negative decimal: "12" gives 12, while "", "-3", "+3" and
// "12x" give nothing.
std::optional<long> number(std::string_view text)
{
    long value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Always returns at least one part and keeps empty ones: "" gives {""}, "1,,2" gives {"1", "",
// "2"} and "4:" gives {"4", ""}.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// "C:K" or "C:K:N" -> the line and how often (kAlways without N).
bool lineFault(std::string_view value, std::map<LineRef, int> &faults)
{
    const std::vector<std::string_view> parts = split(value, ':');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    const std::optional<long> cast = number(parts[0]);
    const std::optional<long> ordinal = number(parts[1]);
    const std::optional<long> times = parts.size() == 3 ? number(parts[2]) : std::optional<long>(kAlways);
    // Cast and line count from 1, and a count of zero is refused; negative values were already
    // refused by number().
    if (!cast || !ordinal || !times || *cast < 1 || *ordinal < 1 || *times == 0)
        return false;
    // A repeated switch for the same line replaces the earlier count rather than adding to it.
    faults[{int(*cast), int(*ordinal)}] = int(*times);
    return true;
}

} // namespace

bool isCastSwitch(std::string_view name)
{
    return name == "--cast" || name == "--baud" || name == "--bad-line" || name == "--drop-line"
        || name == "--stall" || name == "--vanish-at" || name == "--random-faults" || name == "--reported-casts"
        || name == "--announce";
}

bool applyCastSwitch(std::string_view name, std::string_view value, CastConfig &casts, Config &config)
{
    if (name == "--cast") {
        const std::vector<std::string_view> parts = split(value, ':');
        // split() always yields parts[0], so an empty value reaches number() and fails there.
        const std::optional<long> datasets = number(parts[0]);
        if (!datasets || parts.size() > 2)
            return false;
        CastRecord record;
        record.datasets = int(*datasets);
        // "120" keeps the default sensors of CastRecord, "4:" gives none and "4:0,1,2,7" gives
        // those four ids; an empty id, as in "4:0,,1", fails.
        if (parts.size() == 2) {
            record.sensors.clear();
            if (!parts[1].empty()) {
                for (std::string_view id : split(parts[1], ',')) {
                    const std::optional<long> sensor = number(id);
                    if (!sensor)
                        return false;
                    record.sensors.push_back(int(*sensor));
                }
            }
        }
        casts.casts.push_back(std::move(record));
        return true;
    }
    if (name == "--baud") {
        const std::optional<long> baud = number(value);
        if (baud)
            config.faults.shaping.baudRate = *baud;
        return baud.has_value();
    }
    if (name == "--bad-line")
        return lineFault(value, casts.faults.badChecksums);
    if (name == "--drop-line")
        return lineFault(value, casts.faults.droppedLines);
    if (name == "--stall")
        return lineFault(value, casts.faults.stalls);
    if (name == "--vanish-at") {
        std::map<LineRef, int> one;
        // Only the C:K form is meant: a count that parses to anything but kAlways fails, and the
        // single entry lineFault() made is read back.
        if (!lineFault(value, one) || one.begin()->second != kAlways)
            return false;
        casts.faults.vanishAt = one.begin()->first;
        return true;
    }
    if (name == "--reported-casts") {
        const std::optional<long> count = number(value);
        if (count)
            casts.reportedCasts = *count;
        return count.has_value();
    }
    if (name == "--announce") {
        const std::vector<std::string_view> parts = split(value, ':');
        const std::optional<long> cast = number(parts[0]);
        // Exactly one colon is required, so "3" or "3:5:1" leaves count empty and fails; a count
        // of zero is allowed.
        const std::optional<long> count = parts.size() == 2 ? number(parts[1]) : std::nullopt;
        if (!cast || !count || *cast < 1)
            return false;
        casts.announced[int(*cast)] = int(*count);
        return true;
    }
    if (name == "--random-faults") {
        const std::vector<std::string_view> parts = split(value, ':');
        const std::optional<long> seed = number(parts[0]);
        const std::optional<long> percent = parts.size() == 2 ? number(parts[1]) : std::nullopt;
        if (!seed || !percent || *percent > 100)
            return false;
        casts.faults.randomSeed = unsigned(*seed);
        // PERCENT becomes a probability, e.g. 25 gives 0.25, which fateOf splits evenly among the
        // three random faults.
        casts.faults.randomRate = double(*percent) / 100.0;
        return true;
    }
    // Any name outside the set isCastSwitch accepts ends here as a failure.
    return false;
}

std::string castUsageText()
{
    return "Cast memory (MS, CS, SS, CD, SO):\n"
           "  --cast N[:IDS]     add a cast of N datasets (0 to any number, generated as\n"
           "                     they are sent) with the sensor ids IDS, comma-separated\n"
           "                     (default 0,1,2; empty for none); casts count from 1\n"
           "  --baud N           pace every reply at N baud, ten bits to a byte\n"
           "                     (default: as fast as the line takes them)\n"
           "  --bad-line C:K[:N] send line K of cast C with a wrong checksum, the next\n"
           "                     N times (always without N)\n"
           "  --drop-line C:K[:N] leave line K of cast C out of the stream\n"
           "  --stall C:K[:N]    fall silent before line K of cast C until SO or CD\n"
           "  --vanish-at C:K    the device disappears before line K of cast C\n"
           "  --random-faults SEED:PERCENT\n"
           "                     each line goes out bad, is dropped or stalls the\n"
           "                     stream with PERCENT % chance; SEED repeats a run\n"
           "  --reported-casts N the memory status reports N casts; places past the\n"
           "                     real ones answer \"CS n 0\"\n"
           "  --announce C:N     cast C announces N datasets but streams all it holds\n";
}

} // namespace probesim
