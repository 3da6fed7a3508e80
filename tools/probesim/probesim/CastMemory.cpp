/*
 * Simulates the probe's cast memory. install registers handlers that answer the status, cast info
 * and sensor list commands from a CastConfig, and that start a DatasetStream for an upload. The
 * stream builds each dataset line only when asked for the next one and asks fateOf whether that
 * line is sent, corrupted, dropped, stalled on or vanished at, so listed faults are used up as
 * lines go out. One mutex guards the configuration, the current cast and the random generator,
 * which setters, handlers and streams all use.
 */
#include "probesim/CastMemory.h"

#include <cstdio>
#include <sstream>

namespace probesim {

namespace {

// Expects text to start with the two-letter command name, then reads the blank-separated numbers
// after it up to the first non-number: "CD 3 1" gives {3, 1}, "CS" gives none.
std::vector<int> numbersIn(const std::string &text)
{
    std::vector<int> numbers;
    std::istringstream words(text.substr(2));
    long value = 0;
    while (words >> value)
        numbers.push_back(static_cast<int>(value));
    return numbers;
}

} // namespace

// Streams the datasets of one cast from one ordinal on.
class CastMemory::DatasetStream : public ReplyStream {
public:
    DatasetStream(CastMemory &memory, int cast, int first, CastRecord record)
        : memory_(memory), cast_(cast), ordinal_(first), record_(std::move(record))
    { }

    Step next(std::string &line) override
    {
        // ordinal_ moves on before the fate is asked, so a line that stalls or vanishes is not met
        // again by a later call on this stream.
        while (ordinal_ <= record_.datasets) {
            const int ordinal = ordinal_++;
            switch (memory_.fateOf({cast_, ordinal})) {
            case LineFate::Dropped:
                continue;
            case LineFate::Stall:
                return Step::End;
            case LineFate::Vanish:
                return Step::Vanish;
            case LineFate::Bad:
                line = datasetLine(cast_, ordinal, record_.sensors);
                // One off in the last checksum digit, keeping three digits.
                line[line.size() - 3] = line[line.size() - 3] == '0' ? '1' : char(line[line.size() - 3] - 1);
                return Step::Line;
            case LineFate::Sent:
                line = datasetLine(cast_, ordinal, record_.sensors);
                return Step::Line;
            }
        }
        return Step::End;
    }

private:
    CastMemory &memory_;
    int cast_;
    int ordinal_;
    CastRecord record_;
};

// random_ is seeded from config_, which relies on config_ being declared before random_ in the
// class.
CastMemory::CastMemory(CastConfig config) : config_(std::move(config)), random_(config_.faults.randomSeed)
{ }

void CastMemory::install(ProbeSimulator &simulator)
{
    simulator.setCommandHandler("MS", [this](const Command &) { return std::optional(memoryStatusReply()); });
    simulator.setCommandHandler("CS", [this](const Command &command) {
        const std::vector<int> numbers = numbersIn(command.text);
        return std::optional(castInfoReply(numbers.empty() ? 0 : numbers[0]));
    });
    simulator.setCommandHandler("SS", [this](const Command &) { return std::optional(sensorListReply()); });
    simulator.setStreamHandler("CD", [this](const Command &command) -> std::unique_ptr<ReplyStream> {
        const std::vector<int> numbers = numbersIn(command.text);
        // Fewer than two numbers, or an unknown cast, start no stream.
        if (numbers.size() < 2)
            return nullptr;
        std::optional<CastRecord> record;
        {
            std::lock_guard lock(mutex_);
            record = castLocked(numbers[0]);
        }
        if (!record)
            return nullptr;
        // The record is copied under the lock, so setCasts during an upload does not change the
        // running stream; a start ordinal of 0 or below becomes 1.
        return std::make_unique<DatasetStream>(*this, numbers[0], std::max(1, numbers[1]), *record);
    });
    simulator.setStreamStopper("SO");
}

void CastMemory::setCasts(std::vector<CastRecord> casts)
{
    std::lock_guard lock(mutex_);
    config_.casts = std::move(casts);
}

void CastMemory::setFaults(CastFaults faults)
{
    std::lock_guard lock(mutex_);
    config_.faults = std::move(faults);
    // Reseeding makes every new fault set replay the same random sequence from its seed.
    random_.seed(config_.faults.randomSeed);
}

void CastMemory::setReportedCasts(std::optional<long> count)
{
    std::lock_guard lock(mutex_);
    config_.reportedCasts = count;
}

void CastMemory::setAnnounced(std::map<int, int> announced)
{
    std::lock_guard lock(mutex_);
    config_.announced = std::move(announced);
}

CastFaults CastMemory::faults() const
{
    std::lock_guard lock(mutex_);
    return config_.faults;
}

std::string CastMemory::datasetText(int cast, int ordinal, const std::vector<int> &sensors)
{
    // One sample a second from 08:00:00 of a day that depends on the cast.
    const long seconds = 8L * 3600 + (ordinal - 1);
    char buffer[64];
    // Day and month follow the cast: cast 1 gives day 1 of month 1, cast 30 gives day 2 of month
    // 2; the hour wraps at 24.
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-2024 %02ld:%02ld:%02ld", (cast - 1) % 28 + 1,
                  (cast - 1) / 28 % 12 + 1, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    std::string text = buffer;
    for (const int sensor : sensors) {
        // Any number will do as long as it follows from cast, line and sensor.
        const unsigned long mix = (unsigned long)cast * 7919UL + (unsigned long)ordinal * 104729UL
            + (unsigned long)(sensor + 1) * 1299709UL;
        std::snprintf(buffer, sizeof buffer, " %8.3f", double(mix % 1000000UL) / 1000.0);
        text += buffer;
    }
    return text;
}

int CastMemory::checksum(std::string_view framed)
{
    unsigned char sum = 0;
    for (const char byte : framed)
        sum ^= static_cast<unsigned char>(byte);
    return sum;
}

std::string CastMemory::datasetLine(int cast, int ordinal, const std::vector<int> &sensors)
{
    char buffer[16];
    // Ordinals wrap at 100000 to keep five digits, so ordinal 123456 is sent as "CD23456".
    std::snprintf(buffer, sizeof buffer, "CD%05d", ordinal % 100000);
    std::string line = buffer + datasetText(cast, ordinal, sensors);
    std::snprintf(buffer, sizeof buffer, "%03d\r\n", checksum(line));
    return line + buffer;
}

std::string CastMemory::memoryStatusReply() const
{
    std::lock_guard lock(mutex_);
    long used = 0;
    // used counts only the real casts, even when reportedCasts makes the reported cast count
    // differ.
    for (const CastRecord &cast : config_.casts)
        used += cast.datasets;
    const long casts = config_.reportedCasts.value_or(long(config_.casts.size()));
    return "MS 524288 " + std::to_string(used) + " 0 1 " + std::to_string(casts) + " 0 0 0 0\r\n";
}

std::string CastMemory::castInfoReply(int cast)
{
    std::lock_guard lock(mutex_);
    const std::optional<CastRecord> record = castLocked(cast);
    if (!record) {
        if (config_.reportedCasts && cast >= 1 && cast <= *config_.reportedCasts)
            return "CS " + std::to_string(cast) + " 0\r\n";
        return "\r\nER 001\r\n";
    }
    // Only an existing cast becomes current, so a failed CS leaves SS answering for the previous
    // one.
    currentCast_ = cast;
    const std::string first = datasetText(cast, 1, {});
    const auto announced = config_.announced.find(cast);
    // An announced count changes only this reply; the stream still sends record->datasets lines.
    const int datasets = announced == config_.announced.end() ? record->datasets : announced->second;
    return "CS " + std::to_string(cast) + " " + std::to_string(datasets) + " " + first + " \r\n";
}

std::string CastMemory::sensorListReply() const
{
    std::lock_guard lock(mutex_);
    std::string reply = "SS";
    if (const std::optional<CastRecord> record = castLocked(currentCast_)) {
        for (const int sensor : record->sensors)
            reply += " " + std::to_string(sensor);
    }
    return reply + "\r\n";
}

// Callers must hold mutex_. Casts count from 1, and the record is returned as a copy.
std::optional<CastRecord> CastMemory::castLocked(int cast) const
{
    if (cast < 1 || cast > static_cast<int>(config_.casts.size()))
        return std::nullopt;
    return config_.casts[static_cast<std::size_t>(cast - 1)];
}

bool CastMemory::strike(std::map<LineRef, int> &faults, LineRef line)
{
    const auto found = faults.find(line);
    if (found == faults.end())
        return false;
    // A count of 2 strikes twice: the first strike leaves 1, the second reaches 0 and erases the
    // entry, and a third finds nothing.
    if (found->second != kAlways && --found->second <= 0)
        faults.erase(found);
    return true;
}

CastMemory::LineFate CastMemory::fateOf(LineRef line)
{
    std::lock_guard lock(mutex_);
    CastFaults &faults = config_.faults;
    // Faults are checked in the order vanish, stall, drop, bad, random; vanishAt fires once and is
    // then cleared.
    if (faults.vanishAt == line) {
        faults.vanishAt.reset();
        return LineFate::Vanish;
    }
    if (strike(faults.stalls, line))
        return LineFate::Stall;
    if (strike(faults.droppedLines, line))
        return LineFate::Dropped;
    if (strike(faults.badChecksums, line))
        return LineFate::Bad;
    if (faults.randomRate > 0.0) {
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        const double roll = chance(random_);
        // With randomRate 0.3, a roll below 0.1 is bad, below 0.2 dropped and below 0.3 a stall; a
        // roll is drawn only for lines no listed fault has already hit.
        if (roll < faults.randomRate / 3)
            return LineFate::Bad;
        if (roll < faults.randomRate * 2 / 3)
            return LineFate::Dropped;
        if (roll < faults.randomRate)
            return LineFate::Stall;
    }
    return LineFate::Sent;
}

} // namespace probesim
