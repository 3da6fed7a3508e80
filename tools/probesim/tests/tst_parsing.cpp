// Framing of the incoming stream and scheduling of the outgoing one, without
// a device.

#include "probesim/CommandParser.h"
#include "probesim/ReplySchedule.h"

#include <gtest/gtest.h>

#include <vector>

using namespace probesim;
using namespace std::chrono_literals;

namespace {

// Feeds the stream one byte at a time into a single parser, so a line split across bytes is
// finished by whichever byte ends it, and collects every command in the order the parser completes
// them.
std::vector<Command> parse(std::string_view stream)
{
    // The default handler returns an empty optional for any command, so no replies are built here
    // and only the framing is tested.
    CommandTable table([](const Command &) { return std::optional<std::string>(); });
    // Registers SERV as a bare word with the handler the table already reports for that name; this
    // lets the BareWordWithoutLineEnd case expect SERV to be recognised with no line end after it.
    table.setBareWord("SERV", table.handlerFor("SERV"));
    CommandParser parser;
    std::vector<Command> commands;
    for (const char byte : stream) {
        // The cast hands each byte over as an unsigned value, so bytes at or above 0x80 are not
        // passed as negative numbers.
        if (auto command = parser.feed(static_cast<unsigned char>(byte), table))
            commands.push_back(*command);
    }
    return commands;
}

struct FramingCase {
    const char *label;
    std::string_view stream;
    std::vector<std::pair<std::string, std::string>> expected; // name, text
};

class Framing : public ::testing::TestWithParam<FramingCase> { };

} // namespace

TEST_P(Framing, RecognisesCommands)
{
    // Pairs are compared as a whole vector, so both the names and the order in which commands were
    // recognised must match.
    std::vector<std::pair<std::string, std::string>> found;
    for (const Command &command : parse(GetParam().stream))
        found.emplace_back(command.name, command.text);
    EXPECT_EQ(found, GetParam().expected);
}

// Lower case, one letter, a leading digit and blank lines all give no command. "SE\n" is still a
// line command although it starts like SERV. In "V\x14T\n" the status byte comes out first, and
// the line around it still forms VT. Each case's label becomes the test name, so labels must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Stream, Framing,
    ::testing::Values(
        FramingCase {"LineFeed", "FR\n", {{"FR", "FR"}}},
        FramingCase {"CarriageReturnBeforeLineFeed", "PI\r\n", {{"PI", "PI"}}},
        FramingCase {"TerminalEnter", "SN\r", {{"SN", "SN"}}},
        FramingCase {"ComposedCommand", "TS 12/05/24 10:11:12\n", {{"TS", "TS 12/05/24 10:11:12"}}},
        FramingCase {"StatusByte", std::string_view("\x14", 1), {{"STATUS", "\x14"}}},
        FramingCase {"StatusInsideLineKeepsLine", "V\x14T\n", {{"STATUS", "\x14"}, {"VT", "VT"}}},
        FramingCase {"Sequence", "VT\nFR\nSO\n", {{"VT", "VT"}, {"FR", "FR"}, {"SO", "SO"}}},
        FramingCase {"LowerCase", "fr\n", {}}, FramingCase {"OneLetter", "F\n", {}},
        FramingCase {"DigitFirst", "1A\n", {}}, FramingCase {"EmptyLines", "\n\r\n", {}},
        FramingCase {"BareWordWithoutLineEnd", "\nSERV", {{"SERV", "SERV"}}},
        FramingCase {"PrefixOfBareWordIsLineCommand", "SE\n", {{"SE", "SE"}}}),
    [](const auto &testCase) { return std::string(testCase.param.label); });

TEST(FramingLimits, OverlongLineIsCutButStillNamed)
{
    // The line is "LP", then 10,000 digits, then a line feed: 10,003 bytes in all.
    const std::string line = "LP" + std::string(10000, '1') + "\n";
    const std::vector<Command> commands = parse(line);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].name, "LP");
    // The text is expected to be cut to exactly kMaxLineLength, while the name still comes from
    // its first two letters.
    EXPECT_EQ(commands[0].text.size(), CommandParser::kMaxLineLength);
}

namespace {

// Drains the schedule as a writer that is always on time would, and returns
// each piece with its offset from `origin`.
std::vector<std::pair<std::chrono::milliseconds, std::string>> drain(ReplySchedule &schedule,
                                                                     ReplySchedule::Clock::time_point origin)
{
    std::vector<std::pair<std::chrono::milliseconds, std::string>> pieces;
    // The loop ends when nextDue has no time left, that is, once every reply has been consumed.
    while (const auto due = schedule.nextDue()) {
        // The piece is copied out before consume is called, so the recorded bytes do not depend on
        // what consume does to the schedule.
        const std::string bytes(schedule.due(*due));
        schedule.consume(bytes.size());
        // Offsets are whole milliseconds from origin, for example 130ms for a piece due at origin
        // plus 130 ms.
        pieces.emplace_back(std::chrono::duration_cast<std::chrono::milliseconds>(*due - origin), bytes);
    }
    return pieces;
}

using Pieces = std::vector<std::pair<std::chrono::milliseconds, std::string>>;

} // namespace

TEST(ReplyScheduling, WholeReplyAtOnceByDefault)
{
    ReplySchedule schedule;
    const auto t0 = ReplySchedule::Clock::now();
    // Empty shaping means no delay and no split, so the whole reply is one piece due at t0.
    schedule.add("\r\nER 000\r\n", t0, {});
    EXPECT_EQ(drain(schedule, t0), (Pieces {{0ms, "\r\nER 000\r\n"}}));
}

TEST(ReplyScheduling, DelaySplitAndGap)
{
    ReplySchedule schedule;
    const auto t0 = ReplySchedule::Clock::now();
    // A 10-byte reply in 4-byte pieces gives 4, 4 and 2 bytes, due at 100, 130 and 160 ms: the
    // delay first, then one gap per further piece.
    schedule.add("SN 10234\r\n", t0, {.delay = 100ms, .pieceSize = 4, .pieceGap = 30ms});
    EXPECT_EQ(drain(schedule, t0), (Pieces {{100ms, "SN 1"}, {130ms, "0234"}, {160ms, "\r\n"}}));
}

TEST(ReplyScheduling, PieceIsNotDueEarly)
{
    ReplySchedule schedule;
    const auto t0 = ReplySchedule::Clock::now();
    schedule.add("abcd", t0, {.pieceSize = 2, .pieceGap = 50ms});
    EXPECT_EQ(schedule.due(t0), "ab");
    // Consuming only part of a piece leaves its remainder due at the same time, so "b" is still
    // due at t0.
    schedule.consume(1);
    EXPECT_EQ(schedule.due(t0), "b");
    schedule.consume(1);
    // The second piece is due one gap after the first: not at 49 ms, but at 50 ms.
    EXPECT_EQ(schedule.due(t0 + 49ms), "");
    EXPECT_EQ(schedule.due(t0 + 50ms), "cd");
}

TEST(ReplyScheduling, LaterReplyWaitsForEarlierOne)
{
    ReplySchedule schedule;
    const auto t0 = ReplySchedule::Clock::now();
    const ReplyShaping slow {.pieceSize = 1, .pieceGap = 100ms};
    schedule.add("ab", t0, slow);
    // "c" is added at 10 ms, but it waits until the earlier reply has finished. It comes right
    // after "b" at 100 ms, with no gap of its own.
    schedule.add("c", t0 + 10ms, slow);
    EXPECT_EQ(drain(schedule, t0), (Pieces {{0ms, "a"}, {100ms, "b"}, {100ms, "c"}}));
}

TEST(ReplyScheduling, DropsEveryNthByteOfEachReply)
{
    ReplySchedule schedule;
    const auto t0 = ReplySchedule::Clock::now();
    // Counting restarts with each reply. In "SN 10234\r\n" bytes 3, 6 and 9 go (the space, '2' and
    // '\r'), which leaves "SN1034\n". In "abcdef", 'c' and 'f' go.
    schedule.add("SN 10234\r\n", t0, {.dropEvery = 3});
    schedule.add("abcdef", t0, {.dropEvery = 3});
    EXPECT_EQ(drain(schedule, t0), (Pieces {{0ms, "SN1034\n"}, {0ms, "abde"}}));
}
