/*
 * Tests VtInputFilter, which rewrites bytes on their way to libvterm. Text and well-formed
 * sequences pass through unchanged. A CSI with more than fifteen separators, or a REP (CSI b), is
 * cut: the filter writes the Cancel byte and swallows the rest of that sequence. Every case is fed
 * split into two writes at each position and also byte by byte, so the state the filter keeps
 * between calls must give identical output. reset drops a sequence in progress.
 */
#include "terminal/VtInputFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvex::terminal {
namespace {

using namespace std::string_literals;

// Cancel as a one-character string, so it can be concatenated into expected outputs.
const std::string Can(1, VtInputFilter::Cancel);

// separators(15) gives fifteen ';', which delimit sixteen parameters, the most that pass
// unchanged.
std::string separators(int count, char separator = ';')
{
    return std::string(std::size_t(count), separator);
}

struct FilterCase {
    const char *name;
    std::string input;
    std::string output; // what reaches libvterm
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

// One filter serves all chunks, so its state carries across them, and each call appends to out.
std::string filtered(const std::vector<std::string> &chunks)
{
    VtInputFilter filter;
    std::string out;
    for (const std::string &chunk : chunks)
        filter.filter(chunk.data(), qsizetype(chunk.size()), out);
    return out;
}

class InputFilter : public ::testing::TestWithParam<FilterCase> { };

// Split runs from 0 to the full size, so an empty first or last chunk is tried too.
TEST_P(InputFilter, SameOutputAtEverySplitPosition)
{
    const FilterCase &c = GetParam();
    for (std::size_t split = 0; split <= c.input.size(); ++split)
        EXPECT_EQ(filtered({c.input.substr(0, split), c.input.substr(split)}), c.output)
            << "split at " << split;
    std::vector<std::string> bytes;
    for (char byte : c.input)
        bytes.emplace_back(1, byte);
    EXPECT_EQ(filtered(bytes), c.output) << "byte by byte";
}

// Sixteen parameters, whether split by ';' or ':', pass. OSC and DCS strings containing '[',
// separators and 'b' are no CSI. Neither are 0x9B as a byte nor 'b' after a bare ESC.
INSTANTIATE_TEST_SUITE_P(
    Unchanged, InputFilter,
    ::testing::Values(
        FilterCase {"TextAndLineEnds", "Temp 12.5\r\nSal 35\r\n\b\t\x07", "Temp 12.5\r\nSal 35\r\n\b\t\x07"},
        FilterCase {"ColoursAndCursor", "\x1b[1;31mred\x1b[0m\x1b[5;10H\x1b[2J\x1b[?25l\x1b[3A",
                    "\x1b[1;31mred\x1b[0m\x1b[5;10H\x1b[2J\x1b[?25l\x1b[3A"},
        FilterCase {"EightBitBytes", "\x80\xe9t\xe9 \xff\x9b\x90\x9d", "\x80\xe9t\xe9 \xff\x9b\x90\x9d"},
        FilterCase {"C1CsiIsACharacter", "\x9b" + separators(20) + "Lb", "\x9b" + separators(20) + "Lb"},
        FilterCase {"SixteenParameters", "\x1b[" + separators(15) + "H", "\x1b[" + separators(15) + "H"},
        FilterCase {"SixteenSubParameters", "\x1b[38:2:1:2:3:4:5:6:7:8:9:10:11:12:13:14m",
                    "\x1b[38:2:1:2:3:4:5:6:7:8:9:10:11:12:13:14m"},
        FilterCase {"LetterBIsText", "abc b", "abc b"},
        FilterCase {"EscapeBIsNoCsi",
                    "\x1b"
                    "b",
                    "\x1b"
                    "b"},
        FilterCase {"OscAndDcsStrings", "\x1b]0;title [;;;b\x07\x1bPq;;;;;;;;;;;;;;;;;;b\x1b\\",
                    "\x1b]0;title [;;;b\x07\x1bPq;;;;;;;;;;;;;;;;;;b\x1b\\"},
        // libvterm abandons these sequences before the separators: they are text.
        FilterCase {"LeaderAfterParameter", "\x1b[1?" + separators(20) + "L",
                    "\x1b[1?" + separators(20) + "L"},
        FilterCase {"DigitAfterIntermediate", "\x1b[1 5" + separators(20) + "L",
                    "\x1b[1 5" + separators(20) + "L"},
        FilterCase {"Cancelled", "\x1b[1\x18" + separators(20) + "b", "\x1b[1\x18" + separators(20) + "b"},
        FilterCase {"EightBitByteInSequence", "\x1b[1\xe9" + separators(20) + "b",
                    "\x1b[1\xe9" + separators(20) + "b"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// The output keeps ESC [ and the first fifteen separators with the parameters before them. It then
// writes Cancel and drops everything up to and including the final byte, so in WithDigitsAndLeader
// ";17;18h" vanishes. Controls inside the cut still pass. ESC starts a new sequence counted
// afresh. '?' is swallowed as the end, while an 8-bit byte ends the cut and is kept.
INSTANTIATE_TEST_SUITE_P(
    TooManyParameters, InputFilter,
    ::testing::Values(
        FilterCase {"SeventeenColons", "\x1b[" + separators(17, ':') + "Lok",
                    "\x1b[" + separators(15, ':') + Can + "ok"},
        FilterCase {"TwentySemicolons", "\x1b[" + separators(20) + "Lok",
                    "\x1b[" + separators(15) + Can + "ok"},
        FilterCase {"WithDigitsAndLeader", "\x1b[?1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18hok",
                    "\x1b[?1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16" + Can + "ok"},
        FilterCase {"IntermediatesSwallowed", "\x1b[" + separators(16) + " !qok",
                    "\x1b[" + separators(15) + Can + "ok"},
        FilterCase {"ControlsInsideStillAct", "\x1b[" + separators(16) + "\r;\n;Lok",
                    "\x1b[" + separators(15) + Can + "\r\nok"},
        FilterCase {"EscapeStartsAfresh", "\x1b[" + separators(16) + "\x1b[2J\x1b[" + separators(17) + "Hx",
                    "\x1b[" + separators(15) + Can + "\x1b[2J\x1b[" + separators(15) + Can + "x"},
        FilterCase {"LeaderEndsTheCutSequence", "\x1b[" + separators(16) + "?ok",
                    "\x1b[" + separators(15) + Can + "ok"},
        FilterCase {"EightBitByteEndsIt", "\x1b[" + separators(16) + "\xe9ok",
                    "\x1b[" + separators(15) + Can + "\xe9ok"},
        // libvterm keeps the escape open across these bytes, and a CSI
        // abandons an OSC or DCS string.
        FilterCase {"AfterIntermediate", "\x1b([" + separators(16) + "L", "\x1b([" + separators(15) + Can},
        FilterCase {"AfterEightBitByte", "\x1b\xe9[" + separators(16) + "L",
                    "\x1b\xe9[" + separators(15) + Can},
        FilterCase {"AfterControl", "\x1b\r\x7f[" + separators(16) + "L",
                    "\x1b\r\x7f[" + separators(15) + Can},
        FilterCase {"InsideOsc", "\x1b]0;t\x1b[" + separators(16) + "L",
                    "\x1b]0;t\x1b[" + separators(15) + Can}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// The final 'b' becomes Cancel, and any parameters, leader or intermediate before it are kept.
// After a cut, 'b' is swallowed like any final byte, giving one Cancel.
INSTANTIATE_TEST_SUITE_P(RepeatDropped, InputFilter,
                         ::testing::Values(FilterCase {"BeforeAnyCharacter", "\x1b[bok",
                                                       "\x1b[" + Can + "ok"},
                                           FilterCase {"WithCount", "x\x1b[5by", "x\x1b[5" + Can + "y"},
                                           FilterCase {"WithLeaderAndIntermediate", "\x1b[?5b\x1b[5 b",
                                                       "\x1b[?5" + Can + "\x1b[5 " + Can},
                                           FilterCase {"AfterCut", "\x1b[" + separators(16) + "bok",
                                                       "\x1b[" + separators(15) + Can + "ok"}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// Without reset, these ten separators would make twenty in the open CSI and be cut; out is cleared
// so only the second write is checked.
TEST(InputFilterReset, ForgetsTheSequenceInProgress)
{
    VtInputFilter filter;
    std::string out;
    const std::string start = "\x1b[" + separators(10);
    filter.filter(start.data(), qsizetype(start.size()), out);
    filter.reset();
    out.clear();
    const std::string text = separators(10) + "b";
    filter.filter(text.data(), qsizetype(text.size()), out);
    EXPECT_EQ(out, text);
}

} // namespace
} // namespace olvex::terminal
