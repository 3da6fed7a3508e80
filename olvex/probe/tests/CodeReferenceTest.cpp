/*
 * Tests the reading of CodeReference.txt: the per-line XOR checksum, splitting by tab, line
 * validation and line splitting, and ReferenceLookup, which takes the first line whose type and
 * hardware revision match the probe record and copies its fields into it. The lookup tests write a
 * real file in a temporary directory and collect what is shown through ScriptedMessages, so each
 * case checks both the result (0 found, -1 not) and the exact message text.
 */
#include "probe/CodeReference.h"

#include "probe/CurrentProbe.h"
#include "testsupport/ScriptedMessages.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvex::probe::tests {
namespace {

const QString Unidentified = QStringLiteral("Unidentified probe, contact Quorvel");
const QString ChecksumError = QStringLiteral("Checksum error in CodeReference.txt");

// A checksum-valid line for type and revision as written, with the file name
// and file revision given and the other fields derived from `tag`.
QByteArray line(const QByteArray &type, const QByteArray &revision, const QByteArray &fileName,
                const QByteArray &fileRev = "7.002")
{
    // The fields follow the file's columns: type, hardware revision, file name, file revision,
    // then XOR, S-record count, byte count, password, upgrade command, partial version and the
    // application-code fields; composeReferenceLine appends the checksum after a sixteenth tab.
    return composeReferenceLine({type, revision, fileName, fileRev, "X" + fileName, "S" + fileName,
                                 "B" + fileName, "PW" + fileName, "fc", "6.5", "app-" + fileName, "AX", "AS",
                                 "AB", "ac"});
}

QByteArray withBadChecksum(QByteArray line)
{
    // The checksum is the text after the last tab; adding one modulo 256 always gives another
    // value in byte range, e.g. 255 becomes 0.
    const qsizetype tab = line.lastIndexOf('\t');
    const int good = line.mid(tab + 1).toInt();
    return line.left(tab + 1) + QByteArray::number((good + 1) % 256);
}

TEST(LineChecksum, IsTheXorOfTheBytes)
{
    // 'a' 0x61 XOR 'b' 0x62 is 0x03, XOR 'c' 0x63 gives 0x60, that is 96.
    EXPECT_EQ(LineChecksum("abc"), 96);
    EXPECT_EQ(LineChecksum(""), 0);
    EXPECT_EQ(LineChecksum("\xff\x01"), 254);
    // The tabs are covered too: fifteen tabs of 0x09 XOR to 0x09, since an odd count of equal
    // bytes leaves one, hence the trailing "9".
    EXPECT_EQ(composeReferenceLine(QList<QByteArray>(15)), QByteArray(15, '\t') + "9");
}

TEST(FieldOf, SplitsAsTheLookupDoes)
{
    const QByteArray full = "0\t1.5\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t77";
    EXPECT_EQ(FieldOf(full, 0), QByteArray("0"));
    // Field 1, the revision, comes back with everything after it rather than cut at its tab.
    EXPECT_EQ(FieldOf(full, 1), full.mid(2)); // the rest; its reader takes the leading number
    EXPECT_EQ(FieldOf(full, 2), QByteArray("2"));
    EXPECT_EQ(FieldOf(full, 14), QByteArray("14"));
    // Index 15 is the checksum; a field is found only when that many tabs precede it, and a text
    // with no tab has not even field 0.
    EXPECT_EQ(FieldOf(full, 15), QByteArray("77"));
    EXPECT_EQ(FieldOf("a\tb\tc", 2), QByteArray("c"));
    EXPECT_EQ(FieldOf("a\tb\tc\tx\ty", 15), std::nullopt);
    EXPECT_EQ(FieldOf("no tab at all", 0), std::nullopt);
    EXPECT_EQ(FieldOf("no tab at all", 1), std::nullopt);
}

struct CheckCase {
    const char *name;
    QByteArray line;
    bool passes;
};

class LineCheck : public ::testing::TestWithParam<CheckCase> { };

TEST_P(LineCheck, AcceptsOnlyTheWrittenChecksum)
{
    EXPECT_EQ(lineChecksOut(GetParam().line), GetParam().passes);
}

const QByteArray Good = line("427", "5.0", "f.txt");

// The checksum must end the line as plain decimal digits equal to the XOR: trailing text, an empty
// field, a sign, a "$" prefix or a line with only fourteen tabs fail, while "009" still reads as
// 9.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineCheck,
    ::testing::Values(CheckCase {"Composed", Good, true},
                      CheckCase {"FifteenEmptyFields", QByteArray(15, '\t') + "9", true},
                      CheckCase {"WrongChecksum", withBadChecksum(Good), false},
                      CheckCase {"TextAfterChecksum", Good + "\tmore", false},
                      CheckCase {"EmptyChecksum", QByteArray(15, '\t'), false},
                      CheckCase {"NonNumericChecksum", QByteArray(15, '\t') + "9x", false},
                      CheckCase {"SignedChecksum", QByteArray(15, '\t') + "+9", false},
                      CheckCase {"HexChecksum", QByteArray(15, '\t') + "$9", false},
                      CheckCase {"LeadingZeroStillDecimal", QByteArray(15, '\t') + "009", true},
                      CheckCase {"FourteenTabs", QByteArray(14, '\t') + "9", false},
                      CheckCase {"EmptyLine", QByteArray(), false}, CheckCase {"NoTab", "abc", false}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(ReferenceLines, TakesEveryLineEnd)
{
    using Lines = QList<QByteArray>;
    EXPECT_EQ(referenceLines(""), Lines());
    // CR LF, a lone CR and a lone LF each end a line, and a final line end adds no empty line
    // after it.
    EXPECT_EQ(referenceLines("a\r\nb\rc\nd"), (Lines {"a", "b", "c", "d"}));
    EXPECT_EQ(referenceLines("a\r\n"), (Lines {"a"}));
    EXPECT_EQ(referenceLines("a\n\nb\r\n"), (Lines {"a", "", "b"}));
    // The lone CR ends "a", then the CR LF ends an empty second line.
    EXPECT_EQ(referenceLines("a\r\r\n"), (Lines {"a", ""}));
    EXPECT_EQ(referenceLines("\r\n"), (Lines {""}));
}

class Lookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        // Every lookup case matches against type 427 and revision 5.0.
        probe.SetProbeType(427);
        probe.SetHwRevision(5.0);
    }

    void write(const QByteArray &contents)
    {
        QFile file(directory.filePath(CodeReferenceFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    int lookup() { return ReferenceLookup(probe, messages, directory.filePath(CodeReferenceFileName)); }

    QTemporaryDir directory;
    CURRENTPROBE probe;
    testsupport::ScriptedMessages messages;
};

TEST_F(Lookup, FirstMatchingLineFillsTheRecord)
{
    // The second and third lines both match; the record must take the second, so the search stops
    // at the first match.
    write(line("411", "5.0", "other.txt") + "\r\n" + line("427", "5.0", "first.txt") + "\r\n"
          + line("427", "5.0", "second.txt") + "\r\n");
    ASSERT_EQ(lookup(), 0);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(probe.FileName(), "first.txt");
    // The file revision is stored as a number and compared as a double.
    EXPECT_DOUBLE_EQ(probe.FileRev(), 7.002);
    EXPECT_EQ(probe.Xor(), "Xfirst.txt");
    EXPECT_EQ(probe.Srecord(), "Sfirst.txt");
    EXPECT_EQ(probe.Bytes(), "Bfirst.txt");
    EXPECT_EQ(probe.Password(), "PWfirst.txt");
    EXPECT_EQ(probe.UpgradeCommand(), "fc");
    EXPECT_EQ(probe.FWPartialVersion(), "6.5");
    EXPECT_EQ(probe.PartialFileName(), "app-first.txt");
    EXPECT_EQ(probe.PartialXor(), "AX");
    EXPECT_EQ(probe.PartialSrecord(), "AS");
    EXPECT_EQ(probe.PartialBytes(), "AB");
    EXPECT_EQ(probe.PartialUpgradeCommand(), "ac");
}

struct LookupCase {
    const char *name;
    QByteArray contents;
    int result;
    QString message; // empty: none
};

class LookupFile : public Lookup, public ::testing::WithParamInterface<LookupCase> { };

TEST_P(LookupFile, DecidesAsTheRulesSay)
{
    write(GetParam().contents);
    EXPECT_EQ(lookup(), GetParam().result);
    const std::vector<QString> expected =
        GetParam().message.isEmpty() ? std::vector<QString> {} : std::vector<QString> {GetParam().message};
    EXPECT_EQ(messages.texts(), expected);
    // Whatever message a case produces must be an error with the stop icon.
    for (const Message &shown : messages.shown()) {
        EXPECT_EQ(shown.title, "Error");
        EXPECT_EQ(shown.icon, MessageIcon::Stop);
    }
}

// An empty file or no match gives the unidentified message. A damaged line after the match is
// never checked, but a damaged or empty line before it, or text after a checksum, stops the lookup
// with the checksum message. Revisions "5" and "5.00" match 5.0, so revisions compare as numbers.
// Lone CR and lone LF lines are read like CR LF lines. A file revision that is not a number, or is
// empty, fails the lookup with a message quoting it and counting lines from 1.
INSTANTIATE_TEST_SUITE_P(
    Files, LookupFile,
    ::testing::Values(
        LookupCase {"EmptyFile", "", -1, Unidentified},
        LookupCase {"NoMatchingLine", line("427", "7.1", "a") + "\r\n" + line("428", "5.0", "b"), -1,
                    Unidentified},
        LookupCase {"BadThirdLineAfterMatch",
                    line("427", "5.0", "a") + "\r\n" + line("411", "1.0", "b") + "\r\n"
                        + withBadChecksum(line("411", "2.0", "c")) + "\r\n",
                    0,
                    {}},
        LookupCase {"BadFirstLineBeforeMatch",
                    withBadChecksum(line("411", "1.0", "a")) + "\r\n" + line("427", "5.0", "b"), -1,
                    ChecksumError},
        LookupCase {"EmptyLineBeforeMatch", "\r\n" + line("427", "5.0", "a"), -1, ChecksumError},
        LookupCase {"TextAfterChecksum", line("427", "5.0", "a") + "\tmore\r\n", -1, ChecksumError},
        LookupCase {"RevisionWithoutDecimals", line("427", "5", "a"), 0, {}},
        LookupCase {"RevisionWithTwoDecimals", line("427", "5.00", "a"), 0, {}},
        LookupCase {"LoneCrLines", line("411", "1.0", "a") + "\r" + line("427", "5.0", "b") + "\r", 0, {}},
        LookupCase {"LoneLfLines", line("411", "1.0", "a") + "\n" + line("427", "5.0", "b"), 0, {}},
        LookupCase {"FileRevisionNotANumber",
                    line("411", "1.0", "a") + "\r\n" + line("427", "5.0", "b", "7.x"), -1,
                    QStringLiteral("Invalid file revision \"7.x\" in line 2 of CodeReference.txt")},
        LookupCase {"FileRevisionEmpty", line("427", "5.0", "b", ""), -1,
                    QStringLiteral("Invalid file revision \"\" in line 1 of CodeReference.txt")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(Lookup, MissingFileFailsWithItsMessage)
{
    // No file was written, so the lookup fails with the message for an absent file.
    EXPECT_EQ(lookup(), -1);
    EXPECT_EQ(messages.texts(),
              std::vector<QString> {QStringLiteral("CodeReference.txt missing. Contact QUORVEL SRL")});
}

TEST_F(Lookup, NumbersAreReadWhateverTheLocaleSeparator)
{
    // The previous default is restored after the lookup; EXPECT rather than ASSERT keeps a failing
    // lookup from skipping the restore.
    const QLocale saved;
    // German writes a decimal comma, yet the file's "5.5" and "7.002" must still be read with a
    // point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    probe.SetHwRevision(5.5);
    write(line("427", "5.5", "a", "7.002"));
    EXPECT_EQ(lookup(), 0);
    QLocale::setDefault(saved);
    EXPECT_DOUBLE_EQ(probe.FileRev(), 7.002);
    // The fixed partial version "6.5" from line() is read the same way.
    EXPECT_DOUBLE_EQ(probe.FWPartialVersionNumber(), 6.5);
}

} // namespace
} // namespace olvex::probe::tests
