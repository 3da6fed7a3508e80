// What a readout finds of a cast on disk, for files our own writer made.
#include "castupload/CastFile.h"
#include "castupload/CastFileCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace olvex::castupload;

namespace {

const QByteArray Header = "      Date       Time     Pres     Temp     Cond\r\n";

QByteArray line(int k)
{
    return "01/02/2026 10:00:0" + QByteArray::number(k) + "  1.0 2.0 3.0";
}

// A cast of `total` datasets as our writer leaves it after `written` of them;
// `last` marks the end of the cast.
QByteArray writtenByUs(const QString &path, int written, int total)
{
    CastFile file;
    SensorNameMap names;
    LoadSensorNames(411, names);
    EXPECT_TRUE(file.create(path, Header));
    for (int k = 1; k <= written; ++k)
        EXPECT_TRUE(file.writeDataset(line(k), k == total));
    file.close();
    QFile read(path);
    EXPECT_TRUE(read.open(QIODevice::ReadOnly));
    return read.readAll();
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(CastFileCheck, TellsCompleteFromCutFilesOurWriterLeft)
{
    using State = CastOnDisk::State;
    QTemporaryDir dir;
    const QString path = dir.filePath("CAST0001.txt");
    EXPECT_EQ(checkCastFile(path, 3), (CastOnDisk {State::Missing, 0}));

    struct Case {
        int written;
        int total;
        CastOnDisk expected;
    };
    const Case cases[] = {
        {3, 3, {State::Complete, 3}},
        {1, 1, {State::Complete, 1}},
        {0, 3, {State::Partial, 0}}, // a bare header
        {1, 3, {State::Partial, 1}},
        {2, 3, {State::Partial, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.written << " of " << c.total);
        writtenByUs(path, c.written, c.total);
        EXPECT_EQ(checkCastFile(path, c.total), c.expected);
    }
    // A complete cast read against a probe that now reports more datasets
    // (the cast went on after the last readout) is partial.
    writtenByUs(path, 3, 3);
    EXPECT_EQ(checkCastFile(path, 5).state, State::Partial);
}

TEST(CastFileCheck, NeverCallsAFileOursToExtendWhenItIsNot)
{
    using State = CastOnDisk::State;
    QTemporaryDir dir;
    const QString path = dir.filePath("CAST0001.txt");
    struct Case {
        const char *name;
        QByteArray bytes;
        int total;
        State expected;
    };
    const Case cases[] = {
        {"someone's notes", "shopping list\r\nmilk", 1, State::Foreign},
        {"an empty file", "", 1, State::Foreign},
        {"header without line end", Header.left(Header.size() - 2), 1, State::Foreign},
        {"more lines than the cast", Header + line(1) + "\r\n" + line(2) + "\r\n" + line(3), 2, State::Foreign},
        {"an empty dataset line", Header + "\r\n" + line(2), 2, State::Foreign},
        {"a bare line feed inside", Header + line(1) + "\n" + line(2), 1, State::Foreign},
        {"a cut last line is not a dataset", Header + line(1) + "\r\n" + line(2).left(5), 3, State::Partial},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(path, c.bytes);
        EXPECT_EQ(checkCastFile(path, c.total).state, c.expected);
    }
}

TEST(CastListEntry, CastNumberAndDatasetCountAreItsSecondAndThirdWords)
{
    EXPECT_EQ(listedCastNumber("CS 12 1200 01/02/2026"), 12);
    EXPECT_EQ(listedDatasetCount("CS 12 1200 01/02/2026"), 1200);
    EXPECT_EQ(listedDatasetCount("CS  3   0"), 0);
    EXPECT_EQ(listedDatasetCount("CS 3"), std::nullopt);
    EXPECT_EQ(listedDatasetCount("CS 3 12x"), std::nullopt);
}

TEST(CastListEntry, MarksWhatTheFolderHoldsOfTheCast)
{
    QTemporaryDir dir;
    const QByteArray entry = "CS 2 3 01/02/2026 10:00:00";
    EXPECT_EQ(castOnDiskText(listedCastOnDisk(dir.path(), "CAST", 2, entry), entry), "");
    writtenByUs(dir.filePath("CAST0002.txt"), 1, 3);
    EXPECT_EQ(castOnDiskText(listedCastOnDisk(dir.path(), "CAST", 2, entry), entry),
              "partial on disk: 1 of 3 datasets");
    writtenByUs(dir.filePath("CAST0002.txt"), 3, 3);
    EXPECT_EQ(castOnDiskText(listedCastOnDisk(dir.path(), "CAST", 2, entry), entry), "on disk");
    EXPECT_EQ(castOnDiskText(listedCastOnDisk(dir.path(), "LAKE", 2, entry), entry), "") << "another prefix";
    EXPECT_EQ(listedCastOnDisk(QString(), "CAST", 2, entry).state, CastOnDisk::State::Missing)
        << "no folder chosen yet";
}
