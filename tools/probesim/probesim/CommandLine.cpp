/*
 * Turns the program's arguments into a CommandLine, one argument at a time. Bare flags, and the
 * switches that take their number as the next argument, are handled inline; every other switch is
 * looked up in a table of value handlers or handed to the cast switches. The first unknown switch
 * or bad value stops parsing with a message for the caller. usageText assembles the help text,
 * with the cast section appended.
 */
#include "probesim/CommandLine.h"

#include "probesim/CastCommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <map>

namespace probesim {

namespace {

// Same rule as the cast switches' number(): the whole text must be a non-negative decimal, so "",
// "-1" and "5ms" fail.
std::optional<long> parseNumber(std::string_view text)
{
    long value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Command names are matched in capitals, so --silence fr and --silence FR set the same entry; the
// cast to unsigned char keeps toupper defined for bytes above 127.
std::string commandName(std::string_view text)
{
    std::string name(text);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// "A:B" -> {"A", "B"}; no colon -> {"A", nullopt}.
std::pair<std::string_view, std::optional<std::string_view>> splitAtColon(std::string_view text)
{
    // Only the first colon splits, and "TS:" yields an empty second part, unlike "TS", which
    // yields none.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {text, std::nullopt};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

// Applies one switch's value to the configuration; false if the value is bad.
using ValueSwitch = std::function<bool(std::string_view, Config &)>;

const std::map<std::string, ValueSwitch, std::less<>> &valueSwitches()
{
    // Built once on first use; std::less<> lets find() take the string_view name without building
    // a string.
    static const std::map<std::string, ValueSwitch, std::less<>> switches = {
        {"--link",
         [](std::string_view v, Config &c) {
             c.linkPath = v;
             return !v.empty();
         }},
        {"--firmware",
         [](std::string_view v, Config &c) {
             // The identity texts accept any value, empty included, and never fail.
             c.identity.firmware = v;
             return true;
         }},
        {"--type",
         [](std::string_view v, Config &c) {
             c.identity.type = v;
             return true;
         }},
        {"--revision",
         [](std::string_view v, Config &c) {
             c.identity.revision = v;
             return true;
         }},
        {"--product",
         [](std::string_view v, Config &c) {
             c.identity.product = v;
             return true;
         }},
        {"--serial",
         [](std::string_view v, Config &c) {
             c.identity.serial = v;
             return true;
         }},
        {"--silence",
         [](std::string_view v, Config &c) {
             const auto [command, times] = splitAtColon(v);
             // Without :N the silence applies every time; a later --silence for the same command
             // replaces its count, and a count of 0 is refused.
             int count = kAlways;
             if (times) {
                 const std::optional<long> n = parseNumber(*times);
                 if (!n || *n == 0)
                     return false;
                 count = static_cast<int>(*n);
             }
             if (command.empty())
                 return false;
             c.faults.silences[commandName(command)] = count;
             return true;
         }},
        {"--refuse",
         [](std::string_view v, Config &c) {
             const auto [command, code] = splitAtColon(v);
             if (command.empty() || !code || code->empty())
                 return false;
             // The code is kept as text, so leading zeros survive: TS:003 stores "003".
             c.faults.refusals[commandName(command)] = std::string(*code);
             return true;
         }},
        {"--delay",
         [](std::string_view v, Config &c) {
             const std::optional<long> ms = parseNumber(v);
             if (ms)
                 c.faults.shaping.delay = std::chrono::milliseconds(*ms);
             return ms.has_value();
         }},
        {"--split",
         [](std::string_view v, Config &c) {
             const auto [bytes, gap] = splitAtColon(v);
             const std::optional<long> size = parseNumber(bytes);
             const std::optional<long> ms = gap ? parseNumber(*gap) : std::nullopt;
             // Both parts are required: "64:10" asks for 64-byte pieces 10 ms apart; a size of 0
             // or a missing gap fails, while a gap of 0 passes.
             if (!size || *size == 0 || !ms)
                 return false;
             c.faults.shaping.pieceSize = static_cast<std::size_t>(*size);
             c.faults.shaping.pieceGap = std::chrono::milliseconds(*ms);
             return true;
         }},
        {"--stall-reading",
         [](std::string_view v, Config &c) {
             const std::optional<long> seconds = parseNumber(v);
             // Unlike --delay, a stall of zero seconds is refused.
             if (!seconds || *seconds == 0)
                 return false;
             c.faults.readStall = std::chrono::seconds(*seconds);
             return true;
         }},
        {"--drop-every",
         [](std::string_view v, Config &c) {
             const std::optional<long> n = parseNumber(v);
             // Any non-negative count, 0 included, is accepted.
             if (n)
                 c.faults.shaping.dropEvery = static_cast<std::size_t>(*n);
             return n.has_value();
         }},
    };
    return switches;
}

} // namespace

std::optional<CommandLine> parseCommandLine(const std::vector<std::string> &args, std::string *error)
{
    // error may be null, in which case a failure only returns nullopt.
    const auto fail = [error](std::string message) -> std::optional<CommandLine> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    CommandLine result;
    // An interactive session may run for hours: keep only the command list.
    result.config.recordTraffic = false;
    // i is advanced inside the loop when a switch consumes the next argument, so that argument is
    // never read as a switch itself.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // --help does not end parsing, so a bad switch after it still fails.
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            continue;
        }
        if (arg == "--no-pi") {
            result.config.identity.answersPi = false;
            continue;
        }
        if (arg == "--show-commands") {
            result.showCommands = true;
            continue;
        }
        if (arg == "--silent") {
            result.config.faults.silent = true;
            continue;
        }
        if (arg == "--telemetry") {
            // These inline switches take their value only as the next argument: "--telemetry=6"
            // falls through to the table lookup below and fails as an unknown switch. A missing
            // argument gives nullopt and the same message as a bad one.
            const std::optional<long> format = i + 1 < args.size() ? parseNumber(args[++i]) : std::nullopt;
            if (!format || (*format != 5 && *format != 6))
                return fail("--telemetry needs the format, 5 or 6");
            result.telemetryFormat = int(*format);
            continue;
        }
        if (arg == "--stream-lines") {
            const std::optional<long> baud = i + 1 < args.size() ? parseNumber(args[++i]) : std::nullopt;
            if (!baud || *baud == 0)
                return fail("--stream-lines needs the line speed in baud");
            result.streamLinesBaud = *baud;
            result.config.commandLimit = kStreamingCommandLimit;
            continue;
        }
        // --vanish-after counts commands and --return-after is in milliseconds; each must be
        // positive and fills only its own field of the replug plan.
        if (arg == "--vanish-after" || arg == "--return-after") {
            const std::optional<long> n = i + 1 < args.size() ? parseNumber(args[++i]) : std::nullopt;
            if (!n || *n == 0)
                return fail(std::string(arg) + (arg == "--vanish-after" ? " needs a number of commands"
                                                                         : " needs milliseconds"));
            if (arg == "--vanish-after")
                result.replug.vanishAfterCommands = std::size_t(*n);
            else
                result.replug.returnAfter = std::chrono::milliseconds(*n);
            continue;
        }
        // With no '=', equals is npos and substr keeps the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const auto handler = valueSwitches().find(name);
        const bool castSwitch = isCastSwitch(name);
        // The two switch sets share no name, so whenever castSwitch is false the handler found
        // here is valid and is the one called below.
        if (handler == valueSwitches().end() && !castSwitch)
            return fail("unknown switch " + std::string(arg));
        std::string_view value;
        // "--delay=" gives an empty value. Without '=' the next argument is always taken, even one
        // starting with "--": "--firmware --silent" sets the firmware text to "--silent" and
        // swallows that switch.
        if (equals != std::string_view::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return fail(std::string(name) + " needs a value");
        // Switches apply in order, so a later single-valued switch overrides an earlier one.
        const bool applied = castSwitch ? applyCastSwitch(name, value, result.casts, result.config)
                                        : handler->second(value, result.config);
        // The message quotes the switch and the raw value, e.g. "bad value for --delay: 5ms".
        if (!applied)
            return fail("bad value for " + std::string(name) + ": " + std::string(value));
    }
    return result;
}

std::string usageText()
{
    // The cast lines come from castUsageText, so they are kept beside the code that parses those
    // switches.
    return "Usage: probesim [switches]\n"
           "Simulated water-quality probe on a pseudo-terminal.\n"
           "Prints the device path, then answers until interrupted.\n"
           "\n"
           "  --link PATH        also reach the device through the symbolic link PATH\n"
           "  --firmware TEXT    text after \"FR\" in the FR reply (default \" 9.0\")\n"
           "  --type TEXT        text after \"LUMEN KAROS:\" (default \" 427Qx\")\n"
           "  --revision TEXT    text after \"Revision:\" (default \" 8.0\")\n"
           "  --product TEXT     text after \"Product code:\" (default \" 427Qx\")\n"
           "  --serial TEXT      text after \"SN \" (default \"10234\")\n"
           "  --no-pi            do not answer PI\n"
           "  --silent           answer nothing at all\n"
           "  --silence CMD[:N]  ignore CMD the next N times (always without N);\n"
           "                     CMD is FR, PI, SN, SO, VT, TS, LP, UE, TA, CO, CN, BU,\n"
           "                     ... or STATUS for 0x14\n"
           "  --refuse CMD:CODE  answer CMD with \"ER CODE\", e.g. --refuse TS:003 or\n"
           "                     --refuse LP:003 (every other line starting with two\n"
           "                     capital letters is acknowledged with \"ER 000\")\n"
           "  --show-commands    print every command line received, as received\n"
           "  --telemetry FORMAT answer the telemetry test (format 5 or 6 binary data\n"
           "                     after \"OL\") instead of the cast commands\n"
           "  --stream-lines BAUD  print real-time data lines of about 80 characters\n"
           "                     without end from the start, paced to BAUD (e.g.\n"
           "                     115200); replies to commands wait behind them\n"
           "  --delay MS         wait MS milliseconds before every reply\n"
           "  --split N:MS       send replies in pieces of N bytes, MS milliseconds apart\n"
           "  --drop-every N     lose every Nth byte of each reply\n"
           "  --stall-reading S  stop reading for S seconds whenever input arrives\n"
           "                     after a quiet second, as a probe holding CTS or\n"
           "                     sending XOFF does; the sender's data backs up\n"
           "  --vanish-after N   pull the device (as an unplugged adapter) once N\n"
           "                     commands have arrived\n"
           "  --return-after MS  plug a pulled device back in after MS milliseconds,\n"
           "                     under the same --link path (after --vanish-after,\n"
           "                     --vanish-at, or each time it is pulled)\n"
           "  --help             show this text\n"
           "\n"
        + castUsageText()
        + "\n"
          "--silence, --refuse, --cast and the line faults may be given more than once.\n";
}

} // namespace probesim
