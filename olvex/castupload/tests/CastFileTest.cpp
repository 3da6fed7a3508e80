/*
 * Tests the writing side. castHeader builds the column header from the probe's reply of sensor ids
 * and a name map; castFilePath, castFileCaption and castFileSuffix build names from a prefix and a
 * padded cast number; ValidateDatasetLine checks a line's checksum and cuts out its text.
 * CastFile, through OpenCastFile and WriteDataset, writes the header at creation and then the
 * datasets. A dataset written with the last flag ends without CR LF and closes the file, while
 * closing by hand keeps the CR LF after every dataset. The fixture opens casts in a temporary
 * directory with names loaded for probe type 411.
 */
#include "castupload/CastFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace olvex::castupload;

namespace {

SensorNameMap namesFor(int probeType)
{
    SensorNameMap names;
    LoadSensorNames(probeType, names);
    return names;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // An unreadable file yields text no cast holds, so a test that expects contents fails instead
    // of comparing against an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class CastFileTest : public ::testing::Test {
protected:
    // dir is declared before file, so file is destroyed first and its handle closes before the
    // directory is removed.
    QTemporaryDir dir;
    CastFile file;
    const SensorNameMap first = namesFor(411);

    CastFileOpening open(int castNumber, const QString &prefix = QStringLiteral("CAST"),
                         const QByteArray &sensors = "0 1 2")
    {
        // Every call reuses the fixture's one CastFile, so opening again replaces whatever it
        // held.
        return OpenCastFile(file, sensors, castNumber, dir.path(), prefix, first);
    }
};

} // namespace

TEST(CastHeader, AlignsEveryNameInNineColumns)
{
    struct Case {
        int probeType;
        QByteArray sensors;
        QByteArray header;
    };
    // Each name is right-aligned in nine characters after HeaderStart. A name of nine or more
    // bytes is written whole with no blank before it, and an empty or blank reply leaves only Date
    // and Time.
    const Case cases[] = {
        {411, "0 1 2", "      Date       Time     Pres     Temp     Cond\r\n"},
        {411, "", "      Date       Time\r\n"},
        {411, "   ", "      Date       Time\r\n"},
        // Longer names are written whole; id 80 is nine bytes with 0xB0.
        {427, "  89   80 7 ",
         "      Date       TimeCond-FreshCond-25\xB0"
         "C       pH\r\n"},
        // Unknown id: nine blanks. "+11" reads 11, "x" reads 0, "-3" is unknown.
        {413, "36 +11 x -3", "      Date       Time            Chl(a)     Pres         \r\n"},
        {420, "11 26 111", "      Date       Time      CHL  Ca (mV) Cl  (mV)\r\n"},
        // Only the blank separates: a tab stays inside the word and is skipped
        // as leading white space.
        {411, "\t2 1", "      Date       Time     Cond     Temp\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(castHeader(c.sensors, namesFor(c.probeType)), c.header) << c.sensors.constData();

    // A reply beyond 255 characters is used whole.
    const QByteArray longList = QByteArray("1 ").repeated(150);
    // 150 repeats of "1 " make a 300-character reply, giving 150 Temp fields.
    EXPECT_EQ(castHeader(longList, namesFor(411)),
              QByteArray(HeaderStart) + QByteArray("     Temp").repeated(150) + "\r\n");
}

TEST(CastFileNames, NumberPrefixAndCaption)
{
    // The number is zero-padded to four digits, and longer numbers are kept whole. The prefix is
    // used as given, even when it ends in an extension.
    EXPECT_EQ(castFilePath("/data/casts", "CAST", 3), "/data/casts/CAST0003.txt");
    EXPECT_EQ(castFilePath("/data", "CAST", 12345), "/data/CAST12345.txt");
    EXPECT_EQ(castFilePath("/data", "data.txt", 1), "/data/data.txt0001.txt");
    EXPECT_EQ(castFileCaption("CAST", 7), "Upload Cast: CAST0007.txt");
    EXPECT_EQ(castFileSuffix(0), "0000.txt");
}

TEST(ValidateDatasetLine, ChecksIsolatesAndCutsTheText)
{
    struct Case {
        QByteArray line;
        bool valid;
        QByteArray text;
    };
    // XOR of "CD00001" is 0x36; with "X" (0x58) it is 110, with "p" (0x70) 70.
    const Case cases[] = {
        {"00001X110", true, "X"},  {"00001X111", false, "X"}, {"00001X109", false, "X"},
        {"00001p 70", true, "p"},  {"00001p070", true, "p"},  {"00001054", true, ""},
        {"00001p7 0", false, "p"}, {"00001p+70", false, "p"}, {"0001054", false, ""},
        {"", false, ""},           {"12", false, ""},
    };
    // The last three characters hold the checksum in decimal, padded by a leading blank or zero; a
    // blank in the middle or a sign fails. The text is what lies between the first five characters
    // and the checksum, and it is returned even when the check fails. Lines too short for both
    // parts give empty text.
    for (const Case &c : cases) {
        const DatasetLine result = ValidateDatasetLine(c.line);
        EXPECT_EQ(result.valid, c.valid) << c.line.constData();
        EXPECT_EQ(result.text, c.text) << c.line.constData();
    }
}

TEST_F(CastFileTest, CompleteCastEndsWithoutLineEnd)
{
    const CastFileOpening opening = open(3);
    ASSERT_TRUE(opening.ok);
    EXPECT_EQ(opening.path, dir.path() + "/CAST0003.txt");
    EXPECT_EQ(opening.caption, "Upload Cast: CAST0003.txt");
    EXPECT_TRUE(WriteDataset(file, "01/02/2024 10:00:00  1.00", false));
    EXPECT_TRUE(WriteDataset(file, "01/02/2024 10:00:01  2.00", false));
    // The last flag writes this dataset without CR LF and closes the file.
    EXPECT_TRUE(WriteDataset(file, "01/02/2024 10:00:02  3.00", true));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(contents(opening.path),
              "      Date       Time     Pres     Temp     Cond\r\n"
              "01/02/2024 10:00:00  1.00\r\n"
              "01/02/2024 10:00:01  2.00\r\n"
              "01/02/2024 10:00:02  3.00");
}

TEST_F(CastFileTest, OneDatasetCastKeepsEightBitBytes)
{
    const CastFileOpening opening = open(12345, "CAST", "");
    ASSERT_TRUE(opening.ok);
    EXPECT_TRUE(opening.path.endsWith("/CAST12345.txt"));
    // Bytes above 0x7F are written unchanged, with no text conversion.
    EXPECT_TRUE(WriteDataset(file, "12.5\xB0\xFF", true));
    EXPECT_EQ(contents(opening.path), "      Date       Time\r\n12.5\xB0\xFF");
}

TEST_F(CastFileTest, ClosedAsItStandsEndsWithLineEndOrHeaderAlone)
{
    CastFileOpening opening = open(1);
    ASSERT_TRUE(opening.ok);
    // Closed by hand, the file keeps just the header, or each dataset followed by CR LF.
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(opening.path), "      Date       Time     Pres     Temp     Cond\r\n");

    opening = open(2);
    ASSERT_TRUE(opening.ok);
    EXPECT_TRUE(WriteDataset(file, "A", false));
    EXPECT_TRUE(WriteDataset(file, "B", false));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(opening.path), "      Date       Time     Pres     Temp     Cond\r\nA\r\nB\r\n");
}

TEST_F(CastFileTest, SameCastAgainReplacesTheFileAndPrefixKeepsItsExtension)
{
    ASSERT_TRUE(open(1, "data.txt").ok);
    ASSERT_TRUE(WriteDataset(file, "a much longer first upload", true));
    // Opening the same cast again truncates the file, so none of the longer first upload is left
    // after "x".
    const CastFileOpening again = open(1, "data.txt");
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.path, dir.path() + "/data.txt0001.txt");
    ASSERT_TRUE(WriteDataset(file, "x", true));
    EXPECT_EQ(contents(again.path), "      Date       Time     Pres     Temp     Cond\r\nx");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"data.txt0001.txt"});
}

TEST_F(CastFileTest, CreationFailuresLeaveNothingOpen)
{
    // A directory that does not exist fails the opening and leaves the file closed; WriteDataset
    // then reports failure instead of writing.
    EXPECT_FALSE(OpenCastFile(file, "0", 1, dir.filePath("missing"), "CAST", first).ok);
    EXPECT_FALSE(file.isOpen());
    // An empty directory is not taken for the root.
    EXPECT_FALSE(OpenCastFile(file, "0", 1, QString(), "CAST", first).ok);
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(WriteDataset(file, "A", false));
}

TEST(CastFileWrites, FullDeviceIsReported)
{
    // /dev/full accepts an open but fails every write with no space left, which lets the test
    // reach the write errors.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    CastFile file;
    // The header goes out at once, so a full medium shows at creation.
    EXPECT_FALSE(file.create("/dev/full", "header\r\n"));
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_FALSE(file.isOpen());
    // What failed was a device, not a file of ours: it stays.
    ASSERT_TRUE(QFileInfo::exists("/dev/full"));
    ASSERT_FALSE(QFileInfo("/dev/full").isFile());

    // A dataset that cannot be written is reported at once; the file stays
    // for its owner to close.
    ASSERT_TRUE(file.create("/dev/full", ""));
    EXPECT_FALSE(file.writeDataset("A", false));
    EXPECT_FALSE(file.writeDataset("A", true));
    EXPECT_TRUE(file.isOpen());
    file.close();
    EXPECT_FALSE(file.isOpen());
}
