/*
 * Tests rtf::read: one sample is checked run by run with its formats and its colour and font
 * tables, then a table of short inputs (including malformed ones) is compared by plain text. The
 * remaining tests cover clamped sizes, out-of-table colour indices and the time taken by ten
 * megabytes of deep groups.
 */
#include "shell/RtfReader.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace olvex::shell;

namespace {

// Only the body after the stylesheet should produce text; the font, colour, generator, info and
// stylesheet groups must yield none, and the panose group inside font 1 must not leak into its
// name.
const QByteArray sample =
    QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0"
                      "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern{\\*\\panose 02070309}Courier New;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
                      "{\\*\\generator Writer 1.0;}{\\info{\\title Hidden title}{\\author Nobody}}"
                      "{\\stylesheet{\\s0 Normal;}}"
                      "\\f0\\fs20 Plain \\b bold\\b0  \\cf1 red\\cf0\\par\n"
                      "caf\\'e9 \\u8364?5 {\\i\\f1 it}\\ul under\\ulnone  end}");

struct Expected {
    QString text;
    rtf::CharFormat format;
};

// Every run in the sample follows \fs20, so 20 half-points is fixed here.
rtf::CharFormat format(bool bold, bool italic, bool underline, int colorIndex, int fontIndex = 0)
{
    rtf::CharFormat f;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.halfPoints = 20;
    f.colorIndex = colorIndex;
    f.fontIndex = fontIndex;
    return f;
}

} // namespace

TEST(RtfReader, ReadsFormatsTablesAndEscapesOfASample)
{
    const rtf::Document d = rtf::read(sample);

    const std::vector<Expected> expected {
        {QStringLiteral("Plain "), format(false, false, false, 0)},
        {QStringLiteral("bold"), format(true, false, false, 0)},
        {QStringLiteral(" "), format(false, false, false, 0)},
        {QStringLiteral("red"), format(false, false, false, 1)},
        {QString::fromUtf8("\ncafé €5 "), format(false, false, false, 0)},
        {QStringLiteral("it"), format(false, true, false, 0, 1)},
        {QStringLiteral("under"), format(false, false, true, 0)},
        {QStringLiteral(" end"), format(false, false, false, 0)},
    };
    // On a count mismatch, the whole plain text is printed to show where the runs went wrong.
    ASSERT_EQ(d.runs.size(), expected.size()) << d.plainText().toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.runs[i].text, expected[i].text) << i;
        EXPECT_TRUE(d.runs[i].format == expected[i].format) << i;
    }

    // The colour table opens with an empty entry, so index 0 is an invalid QColor and the two
    // listed colours follow it.
    ASSERT_EQ(d.colors.size(), 3u);
    EXPECT_FALSE(d.colors[0].isValid());
    EXPECT_EQ(d.colors[1], QColor(255, 0, 0));
    EXPECT_EQ(d.colors[2], QColor(0, 0, 128));
    ASSERT_EQ(d.fonts.size(), 2u);
    // Fonts come as (number, name) pairs in table order.
    EXPECT_EQ(d.fonts[0], std::make_pair(0, QStringLiteral("Arial")));
    EXPECT_EQ(d.fonts[1], std::make_pair(1, QStringLiteral("Courier New")));
}

struct TextCase {
    const char *name;
    QByteArray rtf;
    QString text;
};

// gtest prints the case by its name rather than by its raw bytes.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfText : public ::testing::TestWithParam<TextCase> { };

TEST_P(RtfText, ReadsTheTextOf)
{
    EXPECT_EQ(rtf::read(GetParam().rtf).plainText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        TextCase {"LiteralBracesAndBackslash", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
        TextCase {"UnicodeWithTwoFallbackCharacters", "{\\rtf1\\uc2 x\\u937 AB y}",
                  QString::fromUtf8("xΩ y")},
        TextCase {"UnicodeFallbackAsEscape", "{\\rtf1 \\u233\\'e9z}", QString::fromUtf8("éz")},
        TextCase {"NegativeUnicode", "{\\rtf1 \\u-4064?}", QString(QChar(0xF020))},
        TextCase {"FallbackCountIsPerGroup", "{\\rtf1 {\\uc0\\u937 A}\\u937 B}", QString::fromUtf8("ΩAΩ")},
        TextCase {"UnknownStarredDestinationSkipped", "{\\rtf1 a{\\*\\unknownthing hidden {nested}}b}", "ab"},
        TextCase {"FieldInstructionSkippedResultKept",
                  "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}}", "shown"},
        TextCase {"Windows1252Escape", "{\\rtf1 \\'80\\'93}", QString::fromUtf8("€“")},
        TextCase {"RawHighByteIsWindows1252", "{\\rtf1 \x80}", QString::fromUtf8("€")},
        TextCase {"LineBreaksInSourceIgnored", "{\\rtf1 a\r\nb}", "ab"},
        TextCase {"BackslashNewlineIsParagraph", "{\\rtf1 a\\\nb}", "a\nb"},
        TextCase {"TabLineAndQuotes", "{\\rtf1 a\\tab b\\line c\\emdash\\ldblquote}",
                  QString::fromUtf8("a\tb\u2028c—“")},
        TextCase {"BinarySkipped", "{\\rtf1 a\\bin3 {}\\b}", "ab"},
        // Malformed input: read as far as it makes sense.
        TextCase {"MissingClosingBraces", "{\\rtf1 {\\b a{\\i b", "ab"},
        TextCase {"StrayClosingBraces", "}}{\\rtf1 a}}}b", "ab"},
        TextCase {"TruncatedHexEscape", "{\\rtf1 a\\'4", "a"},
        TextCase {"HalfHexEscape", "{\\rtf1 a\\'4zb}", "azb"},
        TextCase {"TruncatedUnicode", "{\\rtf1 a\\u", "a"}, TextCase {"BackslashAtEnd", "a\\", "a"},
        TextCase {"StarWithoutDestinationWord", "{\\rtf1 a{\\* b}\\b c}", "a bc"},
        TextCase {"HugeNumbers", "{\\rtf1\\fs99999999999999999999 a\\u99999999999999?b\\bin99999999999}",
                  "a" + QString(QChar(char16_t(2147483647 % 65536))) + "b"},
        TextCase {"OverlongWord", "{\\rtf1 \\" + QByteArray(100, 'x') + " a}", QString(68, 'x') + " a"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// \fs0 rises to 2 and \fs9000 falls to 800; the table has two entries, so \cf7 keeps index 7 and
// \cf-2 becomes 0.
TEST(RtfReader, ClampsSizesAndIgnoresColoursOutsideTheTable)
{
    const rtf::Document d =
        rtf::read("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\fs0 a\\fs9000 b\\cf7 c\\cf-2 d}");
    ASSERT_EQ(d.runs.size(), 4u);
    EXPECT_EQ(d.runs[0].format.halfPoints, 2);
    EXPECT_EQ(d.runs[1].format.halfPoints, 800);
    EXPECT_EQ(d.runs[2].format.colorIndex, 7); // shown in the default colour
    EXPECT_EQ(d.runs[3].format.colorIndex, 0);
}

// 10 << 20 is 10485760 bytes. Each copy opens groups that never close, and its trailing backslash
// pairs with the next copy's first brace; the first copy must read as é, Ω (fallback skipped),
// nothing from the starred group, then "text".
TEST(RtfReader, ReadsTenMegabytesOfDeepGroupsAndEscapesQuickly)
{
    QByteArray big;
    big.reserve(10 << 20);
    while (big.size() < (10 << 20))
        big += "{{{{{\\b\\'e9\\u937?{\\*\\x}text\\";
    const auto start = std::chrono::steady_clock::now();
    const rtf::Document d = rtf::read(big);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    // Each input byte yields at most one character, so the text can never be longer than the
    // input.
    EXPECT_LE(d.plainText().size(), big.size());
    EXPECT_TRUE(d.plainText().startsWith(QString::fromUtf8("éΩtext")));
}
