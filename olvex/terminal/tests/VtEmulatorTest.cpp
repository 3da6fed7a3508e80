/*
 * Tests VtEmulator by feeding it bytes through write and checking the page text, cursor, cell
 * pens, damage and the bytes and signals it emits. The ScreenModel cases compare only the
 * non-empty rows and the zero-based cursor after one input, so each expected map lists just the
 * rows holding text. LineNoise feeds malformed sequences both in one write and byte by byte, then
 * checks that printing and the ESC c reset still work. KeyBytes checks what sendKey emits through
 * the output signal. Damage tests first call takeDamage or takeChanges to discard what
 * construction and setup writes left behind.
 */
#include "terminal/VtEmulator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace olvex::terminal {
namespace {

using namespace Qt::StringLiterals;

// Passes the whole array in one write call; tests of sequences split across writes call it several
// times.
void feed(VtEmulator &emulator, const QByteArray &bytes)
{
    emulator.write(bytes.constData(), bytes.size());
}

// Text of every row, as expected rows are written: row index to text.
std::map<int, QString> nonEmptyRows(const VtEmulator &emulator)
{
    // The expectations rely on rowText showing blank cells before the last character as spaces and
    // leaving trailing blank cells out, as in "   b" and "bb" after the erase cases.
    std::map<int, QString> rows;
    for (int row = 0; row < VtEmulator::Rows; ++row)
        if (const QString text = emulator.rowText(row); !text.isEmpty())
            rows[row] = text;
    return rows;
}

// linesThrough(2) gives "L0\r\nL1\r\nL2": there is no line end after the last line, so the cursor
// stays on that line's row; linesThrough(132) gives 133 lines.
QByteArray linesThrough(int last)
{
    QByteArray lines;
    for (int i = 0; i <= last; ++i)
        lines += "L" + QByteArray::number(i) + (i < last ? "\r\n" : "");
    return lines;
}

// rows holds only non-empty rows, so an empty map means a blank page; cursorRow and cursorColumn
// are zero-based.
struct ScreenCase {
    const char *name;
    QByteArray input;
    std::map<int, QString> rows;
    int cursorRow;
    int cursorColumn;
};

// Lets gtest print the case name on failure instead of the struct's bytes.
void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScreenModel : public ::testing::TestWithParam<ScreenCase> { };

TEST_P(ScreenModel, InputGivesRowsAndCursor)
{
    const ScreenCase &c = GetParam();
    VtEmulator emulator;
    feed(emulator, c.input);
    EXPECT_EQ(nonEmptyRows(emulator), c.rows);
    EXPECT_EQ(emulator.cursorRow(), c.cursorRow);
    EXPECT_EQ(emulator.cursorColumn(), c.cursorColumn);
}

// After three rows of four letters, CUP 2;3 puts the cursor at row 1, column 2 (zero-based), so
// each erase case acts from the middle of "bbbb".
const QByteArray threeRows = "aaaa\r\nbbbb\r\ncccc\x1b[2;3H";
// Writes "top", "r2", "r3" and "bottom" on rows 0 to 3, then sets the scroll region to rows 2 to 3
// one-based, which are zero-based rows 1 and 2.
const QByteArray regionRows = "\x1b[1;1Htop\x1b[2;1Hr2\x1b[3;1Hr3\x1b[4;1Hbottom\x1b[2;3r";

// Worked cursor trace for UpDownForwardBack: CUP 10;10 gives (9,9), 3A gives row 6, 2B row 8, 4C
// column 13 and 6D column 7. LfKeepsColumn shows that a bare LF leaves the column at 2.
// Coordinates past the page clamp to 131. The 133rd 'x' wraps to row 1.
INSTANTIATE_TEST_SUITE_P(
    CursorMoves, ScreenModel,
    ::testing::Values(
        ScreenCase {"CrLf", "ab\r\ncd", {{0, "ab"}, {1, "cd"}}, 1, 2},
        ScreenCase {"LfKeepsColumn", "ab\ncd", {{0, "ab"}, {1, "  cd"}}, 1, 4},
        ScreenCase {"Backspace", "abc\b\bX", {{0, "aXc"}}, 0, 2},
        ScreenCase {"Cup", "\x1b[5;10HX", {{4, "         X"}}, 4, 10},
        ScreenCase {"CupReachesRow132", "\x1b[132;132HZ", {{131, QString(131, u' ') + "Z"}}, 131, 131},
        ScreenCase {"CupClampsToPage", "\x1b[200;200H", {}, 131, 131},
        ScreenCase {"UpDownForwardBack", "\x1b[10;10H\x1b[3A\x1b[2B\x1b[4C\x1b[6D", {}, 8, 7},
        ScreenCase {"UpStopsAtTop", "\x1b[2;1H\x1b[5A", {}, 0, 0},
        ScreenCase {"WrapsAfterColumn132", QByteArray(133, 'x'), {{0, QString(132, u'x')}, {1, "x"}}, 1, 1}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// The cursor stays at (1,2) through every erase. ED 0 keeps the "bb" before the cursor. ED 1
// blanks row 0 and columns 0 to 2 of row 1, which leaves "   b". ThenWriteAgain homes with ESC[H
// before writing.
INSTANTIATE_TEST_SUITE_P(
    Erase, ScreenModel,
    ::testing::Values(
        ScreenCase {"DisplayBelow", threeRows + "\x1b[J", {{0, "aaaa"}, {1, "bb"}}, 1, 2},
        ScreenCase {"DisplayAbove", threeRows + "\x1b[1J", {{1, "   b"}, {2, "cccc"}}, 1, 2},
        ScreenCase {"DisplayAll", threeRows + "\x1b[2J", {}, 1, 2},
        ScreenCase {"LineRight", threeRows + "\x1b[K", {{0, "aaaa"}, {1, "bb"}, {2, "cccc"}}, 1, 2},
        ScreenCase {"LineLeft", threeRows + "\x1b[1K", {{0, "aaaa"}, {1, "   b"}, {2, "cccc"}}, 1, 2},
        ScreenCase {"LineAll", threeRows + "\x1b[2K", {{0, "aaaa"}, {2, "cccc"}}, 1, 2},
        ScreenCase {"ThenWriteAgain", threeRows + "\x1b[2J\x1b[Hz", {{0, "z"}}, 0, 1}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// LineFeedOnRow132: "last" sits on row 131, and the LF scrolls the page up one, which drops
// "first"; the cursor keeps row 131, column 4. In the region cases, an LF at the region's bottom
// row 2 moves r3 up, and ESC M at its top row 1 pushes r2 down. In both, r3 or r2 leaves the
// region, while "top" and "bottom" stay put. The insert and delete sequences leave the cursor
// where CUP put it.
INSTANTIATE_TEST_SUITE_P(
    Scrolling, ScreenModel,
    ::testing::Values(ScreenCase {"LineFeedOnRow132DropsTopLine",
                                  "first\x1b[2;1Hsecond\x1b[132;1Hlast\n",
                                  {{0, "second"}, {130, "last"}},
                                  131,
                                  4},
                      ScreenCase {"RegionLineFeed",
                                  regionRows + "\x1b[3;1H\nnew",
                                  {{0, "top"}, {1, "r3"}, {2, "new"}, {3, "bottom"}},
                                  2,
                                  3},
                      ScreenCase {"RegionReverseIndex",
                                  regionRows + "\x1b[2;1H\x1bMx",
                                  {{0, "top"}, {1, "x"}, {2, "r2"}, {3, "bottom"}},
                                  1,
                                  1},
                      ScreenCase {
                          "InsertLine", "a\r\nb\r\nc\x1b[2;1H\x1b[L", {{0, "a"}, {2, "b"}, {3, "c"}}, 1, 0},
                      ScreenCase {"DeleteLine", "a\r\nb\r\nc\x1b[1;1H\x1b[M", {{0, "b"}, {1, "c"}}, 0, 0},
                      ScreenCase {"InsertCharacters", "abcdef\x1b[1;2H\x1b[2@", {{0, "a  bcdef"}}, 0, 1},
                      ScreenCase {"DeleteCharacters", "abcdef\x1b[1;2H\x1b[2P", {{0, "adef"}}, 0, 1}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// Each byte is one Windows-1252 character in one cell, so the ten bytes of "\x80 \xe9t\xe9 \xb0C
// \xff" leave the cursor at column 10. The five bytes Windows-1252 leaves undefined each show as
// U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Windows1252, ScreenModel,
    ::testing::Values(ScreenCase {"EuroAndAccents",
                                  "\x80 \xe9t\xe9 \xb0"
                                  "C \xff",
                                  {{0, u"€ été °C ÿ"_s}},
                                  0,
                                  10},
                      // 0x9B would be CSI, 0x84 IND and 0x85 NEL if taken as C1 controls.
                      ScreenCase {"NoC1Controls",
                                  "ab\x9b"
                                  "2Jc\x84\x85",
                                  {{0, u"ab›2Jc„…"_s}},
                                  0,
                                  8},
                      ScreenCase {"UndefinedBytesTakeOneCell",
                                  "a\x81\x8d\x8f\x90\x9d"
                                  "b",
                                  {{0, u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDb"_s}},
                                  0,
                                  7}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// 132 line ends: the first 131 move the cursor down to row 131, and the last scrolls the page,
// dropping L0, so row n holds L(n+1).
TEST(ScreenModelRows, StreamOf133LinesKeepsTheLast132)
{
    VtEmulator emulator;
    feed(emulator, linesThrough(132));
    EXPECT_EQ(emulator.rowText(0), "L1");
    EXPECT_EQ(emulator.rowText(65), "L66");
    EXPECT_EQ(emulator.rowText(131), "L132");
    EXPECT_EQ(emulator.cursorRow(), 131);
}

// The half-read CSI survives between writes: CUP 1;2 completes on the third write, and X
// overwrites the 'b' at column 1.
TEST(ScreenModelRows, SequenceSplitAcrossWritesIsCompleted)
{
    VtEmulator emulator;
    feed(emulator, "abc\x1b[");
    feed(emulator, "1;2");
    feed(emulator, "HX");
    EXPECT_EQ(emulator.rowText(0), "aXc");
}

// ESC[K had erased row 0 from column 4 with the blue background, so comparing cell (0,10) with a
// default VtCell shows clear leaves no colour behind.
TEST(ScreenModelRows, ClearBlanksPageAndHomesCursor)
{
    VtEmulator emulator;
    feed(emulator, "\x1b[44mblue\x1b[K\r\n\x1b[20;30Hx");
    emulator.clear();
    EXPECT_TRUE(nonEmptyRows(emulator).empty());
    EXPECT_EQ(emulator.cell(0, 10), VtCell {});
    EXPECT_EQ(emulator.cursorRow(), 0);
    EXPECT_EQ(emulator.cursorColumn(), 0);
}

// SGR 1;4;31 gives bold, underline and red, 0 resets the pen for 'N', and 7;42 gives reverse on
// green. 44 then changes only the background before EL erases from column 3 to the end of the row.
// The mask check assumes packed RGB colours with green in the middle byte.
TEST(ScreenCells, ColoursAndAttributes)
{
    VtEmulator emulator;
    feed(emulator, "\x1b[1;4;31mR\x1b[0mN\x1b[7;42mG\x1b[44m\x1b[K");

    const VtCell red = emulator.cell(0, 0);
    EXPECT_EQ(red.character, u'R');
    EXPECT_EQ(red.pen.attributes, Bold | Underline);
    EXPECT_NE(red.pen.foreground, DefaultColor);
    EXPECT_EQ(red.pen.foreground & 0x00FF00u, 0u) << "red has no green";
    EXPECT_EQ(red.pen.background, DefaultColor);

    EXPECT_EQ(emulator.cell(0, 1), (VtCell {u'N', VtPen {}}));

    const VtCell green = emulator.cell(0, 2);
    EXPECT_EQ(green.pen.attributes, Reverse);
    EXPECT_NE(green.pen.background, DefaultColor);

    // Erasing takes the current background colour, not the other attributes.
    const VtCell erased = emulator.cell(0, 100);
    EXPECT_EQ(erased.character, 0);
    EXPECT_EQ(erased.pen.attributes, 0);
    EXPECT_EQ(erased.pen.foreground, DefaultColor);
    EXPECT_NE(erased.pen.background, DefaultColor);
    EXPECT_NE(erased.pen.background, green.pen.background);
}

// DECSET and DECRST 25 toggle visibility; a new emulator starts with the cursor visible.
TEST(ScreenCells, CursorVisibilityFollowsHost)
{
    VtEmulator emulator;
    EXPECT_TRUE(emulator.isCursorVisible());
    feed(emulator, "\x1b[?25l");
    EXPECT_FALSE(emulator.isCursorVisible());
    feed(emulator, "\x1b[?25h");
    EXPECT_TRUE(emulator.isCursorVisible());
}

// "xy" lands on row 2, columns 4 and 5, and "z" on row 3, column 1. The damage is their bounding
// rectangle in cell units, columns 1 to 5 and rows 2 to 3, which is QRect(1,2,5,2). Taking it
// empties it.
TEST(ScreenDamage, CoversChangedCellsOnlyAndResets)
{
    VtEmulator emulator;
    emulator.takeDamage();
    feed(emulator, "\x1b[3;5Hxy\x1b[4;2Hz");
    EXPECT_EQ(emulator.takeDamage(), QRect(1, 2, 5, 2));
    EXPECT_TRUE(emulator.takeDamage().isEmpty());
}

// The region is zero-based rows 9 to 19, and the cursor sits on its bottom row, so the LF scrolls
// only those 11 rows across the full width.
TEST(ScreenDamage, ScrollDamagesTheScrolledRegion)
{
    VtEmulator emulator;
    feed(emulator, "\x1b[10;20r\x1b[20;1Hx");
    emulator.takeDamage();
    feed(emulator, "\n");
    EXPECT_EQ(emulator.takeDamage(), QRect(0, 9, VtEmulator::Columns, 11));
}

// takeChanges reports whole-region scrolls apart from cell damage.
TEST(ScreenDamage, WholeLineScrollsAreToldApartFromChangedCells)
{
    VtEmulator emulator;
    feed(emulator, "\x1b[132;1H");
    emulator.takeChanges();
    // "ab" is written on the last row, then moves up two rows with it.
    feed(emulator, "ab\r\n\n");
    // Two LFs on the last row scroll the page twice. scrollBottom equal to Rows marks an end one
    // past the last row. The cells rectangle covers row 129, where "ab" ended up, and the two
    // blank rows exposed below it.
    VtDamage changes = emulator.takeChanges();
    EXPECT_EQ(changes.scrolledUp, 2);
    EXPECT_EQ(changes.scrollTop, 0);
    EXPECT_EQ(changes.scrollBottom, VtEmulator::Rows);
    EXPECT_EQ(changes.cells, QRect(0, 129, VtEmulator::Columns, 3));

    // Scrolls of two different regions cannot be replayed as one move.
    feed(emulator, "\n\x1b[10;20r\x1b[20;1H\n");
    // The first LF scrolls the full page and the second only rows 9 to 19, so nothing is reported
    // as a move and the whole page counts as changed cells.
    changes = emulator.takeChanges();
    EXPECT_EQ(changes.scrolledUp, 0);
    EXPECT_EQ(changes.cells, QRect(0, 0, VtEmulator::Columns, VtEmulator::Rows));

    // Down and then up again within one region are no single move either.
    feed(emulator, "\x1b[10;1H\x1bM\x1b[20;1H\n");
    // ESC M on the region's top row 9 scrolls it down, and the LF on row 19 scrolls it up, so rows
    // 9 to 19 become changed cells. The second takeChanges shows the first one reset everything.
    changes = emulator.takeChanges();
    EXPECT_EQ(changes.scrolledUp, 0);
    EXPECT_EQ(changes.cells, QRect(0, 9, VtEmulator::Columns, 11));
    EXPECT_EQ(emulator.takeChanges().all(VtEmulator::Columns), QRect());
}

// Damage is recorded only when a cell changes. A second ED 2 on a blank page, a cursor move and EL
// on a blank row leave it empty.
TEST(ScreenDamage, ErasingBlankCellsChangesNothing)
{
    VtEmulator emulator;
    feed(emulator, "x\x1b[2J");
    emulator.takeDamage();
    feed(emulator, "\x1b[2J\x1b[5;1H\x1b[K");
    EXPECT_TRUE(emulator.takeDamage().isEmpty());
}

// Line noise that crashed libvterm (too many CSI parameters) or froze it
// (REP before any character): after it the terminal still prints and resets.
struct NoiseCase {
    const char *name;
    QByteArray input;
    QString row; // row 0 afterwards, before "after" is printed
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const NoiseCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineNoise : public ::testing::TestWithParam<NoiseCase> { };

// Running each input both whole and byte by byte covers sequences cut at every point. "after" must
// follow row's text directly on row 0, so the cursor column is row's length plus 5. CUP 5;5 then
// moves the cursor off home, so ESC c must blank the page and home the cursor.
TEST_P(LineNoise, TerminalKeepsPrintingAndResets)
{
    const NoiseCase &c = GetParam();
    for (const bool byteByByte : {false, true}) {
        SCOPED_TRACE(byteByByte ? "byte by byte" : "one write");
        VtEmulator emulator;
        if (byteByByte) {
            for (char byte : c.input)
                emulator.write(&byte, 1);
        } else {
            feed(emulator, c.input);
        }
        feed(emulator, "after");
        EXPECT_EQ(emulator.rowText(0), c.row + "after");
        EXPECT_EQ(emulator.cursorRow(), 0);
        EXPECT_EQ(emulator.cursorColumn(), c.row.size() + 5);

        feed(emulator,
             "\x1b[5;5H\x1b"
             "c");
        EXPECT_TRUE(nonEmptyRows(emulator).empty());
        EXPECT_EQ(emulator.cursorRow(), 0);
        EXPECT_EQ(emulator.cursorColumn(), 0);
        feed(emulator, "ok");
        EXPECT_EQ(nonEmptyRows(emulator), (std::map<int, QString> {{0, "ok"}}));
    }
}

// The separator cases swallow the CSI and print nothing from it. In C1CsiIsText, byte 0x9B is the
// character "›", so all 22 bytes print as text.
INSTANTIATE_TEST_SUITE_P(
    Crashes, LineNoise,
    ::testing::Values(NoiseCase {"SeventeenColons", "\x1b[" + QByteArray(17, ':') + "L", ""},
                      NoiseCase {"TwentySemicolons", "\x1b[" + QByteArray(20, ';') + "L", ""},
                      NoiseCase {"TwentySemicolonsAfterText", "ab\x1b[" + QByteArray(20, ';') + "L", "ab"},
                      NoiseCase {"C1CsiIsText", "\x9b" + QByteArray(20, ';') + "L",
                                 u"›"_s + QString(20, u';') + "L"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// Each REP is dropped: "x" is printed only once, even with a count near the int maximum.
INSTANTIATE_TEST_SUITE_P(Freezes, LineNoise,
                         ::testing::Values(NoiseCase {"RepeatBeforeAnyCharacter", "\x1b[b", ""},
                                           NoiseCase {"RepeatWithCount", "x\x1b[5b", "x"},
                                           NoiseCase {"RepeatWithHugeCount", "x\x1b[2147483646b", "x"}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// Without clear ending the open CSI, the second ten separators would join the first ten, and 'b'
// would be taken as REP; after it, they print as text.
TEST(LineNoiseClear, ClearEndsASequenceInProgress)
{
    VtEmulator emulator;
    feed(emulator, "\x1b[" + QByteArray(10, ';'));
    emulator.clear();
    feed(emulator, QByteArray(10, ';') + "b");
    EXPECT_EQ(nonEmptyRows(emulator), (std::map<int, QString> {{0, QString(10, u';') + "b"}}));
}

// Bytes leaving the terminal: keys and the emulator's own replies.
struct KeyCase {
    // text is what the key event carries; an empty sent means sendKey emits nothing.
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QByteArray sent;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeyBytes : public ::testing::TestWithParam<KeyCase> { };

// sendKey returns whether it emitted bytes, and output carries them as its first argument. Keys
// are not drawn on the page.
TEST_P(KeyBytes, KeySendsBytes)
{
    const KeyCase &c = GetParam();
    VtEmulator emulator;
    QSignalSpy output(&emulator, &VtEmulator::output);
    const bool sent = emulator.sendKey(c.key, c.modifiers, c.text);
    EXPECT_EQ(sent, !c.sent.isEmpty());
    if (c.sent.isEmpty()) {
        EXPECT_EQ(output.count(), 0);
    } else {
        ASSERT_EQ(output.count(), 1);
        EXPECT_EQ(output.at(0).at(0).toByteArray(), c.sent);
    }
    EXPECT_TRUE(emulator.rowText(0).isEmpty()) << "no local echo";
}

// Text is encoded as Windows-1252: é sends 0xE9, and € typed with AltGr, seen as Ctrl+Alt, sends
// 0x80. Ж has no Windows-1252 byte, so nothing is sent. Keys with no text, such as arrows, F1 and
// Backtab, send escape sequences. A bare Shift sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBytes,
    ::testing::Values(KeyCase {"Letter", Qt::Key_A, Qt::NoModifier, "a", "a"},
                      KeyCase {"ShiftedLetter", Qt::Key_A, Qt::ShiftModifier, "A", "A"},
                      KeyCase {"EAcute", Qt::Key_Eacute, Qt::NoModifier, u"é"_s, "\xe9"},
                      KeyCase {"EuroOnAltGr", Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, u"€"_s,
                               "\x80"},
                      KeyCase {"NotInWindows1252", Qt::Key_unknown, Qt::NoModifier, u"Ж"_s, ""},
                      KeyCase {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
                      KeyCase {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, "\r", "\r"},
                      KeyCase {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", "\x08"},
                      KeyCase {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", "\x7f"},
                      KeyCase {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
                      KeyCase {"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, "", "\x1b[Z"},
                      KeyCase {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"},
                      KeyCase {"Up", Qt::Key_Up, Qt::NoModifier, "", "\x1b[A"},
                      KeyCase {"Down", Qt::Key_Down, Qt::NoModifier, "", "\x1b[B"},
                      KeyCase {"Right", Qt::Key_Right, Qt::NoModifier, "", "\x1b[C"},
                      KeyCase {"Left", Qt::Key_Left, Qt::NoModifier, "", "\x1b[D"},
                      KeyCase {"F1", Qt::Key_F1, Qt::NoModifier, "", "\x1bOP"},
                      KeyCase {"CtrlC", Qt::Key_C, Qt::ControlModifier, "\x03", "\x03"},
                      KeyCase {"CtrlM", Qt::Key_M, Qt::ControlModifier, "\r", "\r"},
                      KeyCase {"CtrlI", Qt::Key_I, Qt::ControlModifier, "\t", "\t"},
                      KeyCase {"CtrlBracket", Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", "\x1b"},
                      KeyCase {"Shift", Qt::Key_Shift, Qt::ShiftModifier, "", ""}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// DECSET 1 switches the cursor keys from the CSI form to the SS3 form ESC O A.
TEST(KeyBytesModes, CursorKeysFollowCursorKeyMode)
{
    VtEmulator emulator;
    QSignalSpy output(&emulator, &VtEmulator::output);
    emulator.write("\x1b[?1h", 5);
    emulator.sendKey(Qt::Key_Up, Qt::NoModifier, {});
    ASSERT_EQ(output.count(), 1);
    EXPECT_EQ(output.at(0).at(0).toByteArray(), "\x1bOA");
}

// Mode 20 (new-line mode) makes Return send CR LF instead of CR.
TEST(KeyBytesModes, NewLineModeMakesEnterSendCrLf)
{
    VtEmulator emulator;
    QSignalSpy output(&emulator, &VtEmulator::output);
    emulator.write("\x1b[20h", 5);
    emulator.sendKey(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(output.count(), 1);
    EXPECT_EQ(output.at(0).at(0).toByteArray(), "\r\n");
}

// Each query gives exactly one output emission. CPR reports the one-based row and column that CUP
// 5;10 set.
TEST(Replies, QueriesAreAnsweredThroughOutput)
{
    VtEmulator emulator;
    QSignalSpy output(&emulator, &VtEmulator::output);
    feed(emulator, "\x1b[c");
    feed(emulator, "\x1b[5;10H\x1b[6n");
    ASSERT_EQ(output.count(), 2);
    EXPECT_EQ(output.at(0).at(0).toByteArray(), "\x1b[?1;2c");
    EXPECT_EQ(output.at(1).at(0).toByteArray(), "\x1b[5;10R");
}

// BEL raises the signal and occupies no cell.
TEST(Replies, BellIsSignalled)
{
    VtEmulator emulator;
    QSignalSpy bell(&emulator, &VtEmulator::bell);
    feed(emulator, "ding\a");
    EXPECT_EQ(bell.count(), 1);
    EXPECT_EQ(emulator.rowText(0), "ding");
}

} // namespace
} // namespace olvex::terminal
