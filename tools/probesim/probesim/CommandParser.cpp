/*
 * Feeds bytes one at a time into line_, which persists across calls, and returns at most one
 * command per byte. The status byte is returned at once, a bare word as soon as it is complete,
 * and any other line when its CR or LF arrives.
 */
#include "probesim/CommandParser.h"

#include <utility>

namespace probesim {

namespace {

bool isCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

std::optional<Command> CommandParser::feed(unsigned char byte, const CommandTable &table)
{
    if (byte == kStatusByte)
        return Command {std::string(kStatusCommand), std::string(1, static_cast<char>(byte))};
    if (byte == '\n' || byte == '\r')
        return endLine();
    // Bytes past the limit are dropped rather than starting a new line, and the bare-word check
    // still runs on the cut line.
    if (line_.size() < kMaxLineLength)
        line_.push_back(static_cast<char>(byte));
    if (table.isBareWord(line_)) {
        Command word {line_, line_};
        line_.clear();
        return word;
    }
    return std::nullopt;
}

std::optional<Command> CommandParser::endLine()
{
    std::string line = std::exchange(line_, {});
    if (line.size() < 2 || !isCapital(line[0]) || !isCapital(line[1]))
        return std::nullopt;
    return Command {line.substr(0, 2), std::move(line)};
}

} // namespace probesim
