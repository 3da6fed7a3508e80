/*
 * Tests readCast, which turns the bytes of a cast file into a CastTable of UTC times, named value
 * columns, depth column indices and notes, or into an error when nothing can be plotted. Most
 * fixtures are written by the real writer (OpenCastFile, WriteDataset), so the reader is checked
 * against the headers that the sensor tables actually produce. The read helper feeds the bytes
 * through a QBuffer. The tests cover name lookup, date forms, lines left out with a note, and
 * files refused as a whole.
 */
#include "castupload/CastFile.h"
#include "castupload/CastFileReader.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace olvex::castupload;

namespace {

// Builds expected times in UTC, so they do not depend on the machine's zone. The reader's times
// must equal these, so it takes the file's clock times as UTC.
qint64 msecs(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC).toMSecsSinceEpoch();
}

// A dataset text as the probe lays it out: date, time, then each value in
// nine characters with three decimals, with a point or a comma.
QByteArray datasetText(const QByteArray &dateTime, const std::vector<double> &values, char decimal = '.')
{
    QByteArray text = dateTime;
    for (const double value : values) {
        char field[32];
        std::snprintf(field, sizeof field, " %8.3f", value);
        text += QByteArray(field).replace('.', decimal);
    }
    return text;
}

// A cast file written by our own writer: the header for `sensors` under the
// table of `probeType`, then the datasets. `complete` ends it as a finished
// upload does (no line end after the last dataset), else as Stop leaves it.
QByteArray writtenCast(int probeType, const QByteArray &sensors, const std::vector<QByteArray> &datasets,
                       bool complete = true)
{
    // The temporary directory is removed when this function returns, but the bytes are read back
    // before that, so the returned copy outlives the file. Every fixture is cast 1 under prefix
    // CAST.
    QTemporaryDir dir;
    SensorNameMap names;
    LoadSensorNames(probeType, names);
    CastFile file;
    const CastFileOpening opening = OpenCastFile(file, sensors, 1, dir.path(), QStringLiteral("CAST"), names);
    EXPECT_TRUE(opening.ok);
    for (std::size_t i = 0; i < datasets.size(); ++i)
        EXPECT_TRUE(WriteDataset(file, datasets[i], complete && i + 1 == datasets.size()));
    file.close();
    QFile written(opening.path);
    EXPECT_TRUE(written.open(QIODevice::ReadOnly));
    return written.readAll();
}

// Takes the bytes by value because QBuffer needs a non-const QByteArray pointer; the buffer reads
// this local copy.
CastReading read(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readCast(buffer);
}

QStringList columnNames(const CastTable &table)
{
    QStringList names;
    for (const CastColumn &column : table.columns)
        names.append(column.name);
    return names;
}

// The third dataset carries a negative first value, so the sign survives the fixed-width layout.
const std::vector<QByteArray> threeDatasets = {
    datasetText("02-01-2024 08:00:00", {1.5, 14.25, 38.125}),
    datasetText("02-01-2024 08:00:01", {2.5, 14.5, 38.25}),
    datasetText("02-01-2024 08:00:02", {-3.5, 14.75, 38.5}),
};

} // namespace

TEST(CastFileReader, ReadsWhatOurWriterWrites)
{
    struct Case {
        const char *what;
        QByteArray file;
    };
    const std::vector<QByteArray> commaDatasets = {
        datasetText("02-01-2024 08:00:00", {1.5, 14.25, 38.125}, ','),
        datasetText("02-01-2024 08:00:01", {2.5, 14.5, 38.25}, ','),
        datasetText("02-01-2024 08:00:02", {-3.5, 14.75, 38.5}, ','),
    };
    // All three forms must yield the same table. The Stop form's CR LF after the last dataset must
    // not count as an extra empty line.
    const Case cases[] = {
        {"complete, decimal point", writtenCast(411, "0 1 2", threeDatasets)},
        {"left by Stop, ends with a line end", writtenCast(411, "0 1 2", threeDatasets, false)},
        {"decimal comma", writtenCast(411, "0 1 2", commaDatasets)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CastReading reading = read(c.file);
        ASSERT_TRUE(reading.table) << reading.error.toStdString();
        const CastTable &table = *reading.table;
        EXPECT_EQ(columnNames(table), QStringList({"Pres", "Temp", "Cond"}));
        // "02-01-2024" is read day first, as 2 January.
        EXPECT_EQ(table.times, std::vector<qint64>({msecs(2024, 1, 2, 8, 0, 0), msecs(2024, 1, 2, 8, 0, 1),
                                                    msecs(2024, 1, 2, 8, 0, 2)}));
        EXPECT_EQ(table.columns[0].values, std::vector<double>({1.5, 2.5, -3.5}));
        EXPECT_EQ(table.columns[2].values, std::vector<double>({38.125, 38.25, 38.5}));
        // The first column, sensor 0, is the only depth column here.
        EXPECT_EQ(table.depthColumns, std::vector<std::size_t>({0}));
        EXPECT_TRUE(table.notes.isEmpty()) << table.notes.join(' ').toStdString();
    }
}

TEST(CastFileReader, NamesComeFromTheCatalogueHeader)
{
    struct Case {
        int probeType;
        QByteArray sensors;
        QStringList names;
        std::vector<std::size_t> depthColumns;
    };
    // An id missing from the table leaves nine blanks in the header, and the reader names that
    // column by its one-based position. In the 420 case, "Depth(m)" at index 2 is listed before
    // "Pres" at index 0. In the 411 case, id 36 is not in the first table, so the first column is
    // "Column 1".
    const Case cases[] = {
        // Long names stand next to each other without a blank; names with
        // blanks inside; the degree sign is one Windows-1252 byte.
        {427,
         "89 80 30 31 111 10",
         {"Cond-Fresh", QStringLiteral("Cond-25\u00B0C"), "OCR-200_412", "OCR-200_443", "Cl  (mV)", "CO2 (mV)"},
         {}},
        // An id the table lacks has no name; depth goes before pressure.
        {420, "0 999 20", {"Pres", "Column 2", "Depth(m)"}, {2, 0}},
        {411, "36 34 89", {"Column 1", "Chl(a)", "Cond-Fresh"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sensors.toStdString());
        // Each dataset carries exactly one value per expected name, so the column count matches
        // the header.
        const std::size_t count = std::size_t(c.names.size());
        const std::vector<QByteArray> datasets = {
            datasetText("02-01-2024 08:00:00", std::vector<double>(count, 1.0)),
            datasetText("02-01-2024 08:00:01", std::vector<double>(count, 2.0)),
        };
        const CastReading reading = read(writtenCast(c.probeType, c.sensors, datasets));
        ASSERT_TRUE(reading.table) << reading.error.toStdString();
        EXPECT_EQ(columnNames(*reading.table), c.names);
        EXPECT_EQ(reading.table->depthColumns, c.depthColumns);
        // Checking the final column shows that names with blanks inside or without blanks between
        // them did not shift the values.
        EXPECT_EQ(reading.table->columns.back().values, std::vector<double>({1.0, 2.0}));
    }
}

TEST(CastFileReader, DateAndTimeForms)
{
    struct Case {
        QByteArray dateTime;
        qint64 expected;
    };
    // The forms are: day-month-year with dashes; year first with a fractional second; a two-digit
    // year with slashes and a comma fraction, where ",25" gives 250 ms; and dots with a one-digit
    // hour. Both 29 February cases need the leap year to be accepted.
    const Case cases[] = {
        {"31-12-2023 23:59:59", msecs(2023, 12, 31, 23, 59, 59)},
        {"2024-02-29 00:00:00.5", msecs(2024, 2, 29, 0, 0, 0, 500)},
        {"29/02/24 12:30:05,25", msecs(2024, 2, 29, 12, 30, 5, 250)},
        {"01.03.2024 7:05:09", msecs(2024, 3, 1, 7, 5, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dateTime.toStdString());
        const CastReading reading = read(writtenCast(411, "1", {datasetText(c.dateTime, {4.0})}));
        ASSERT_TRUE(reading.table) << reading.error.toStdString();
        EXPECT_EQ(reading.table->times, std::vector<qint64>({c.expected}));
    }
}

TEST(CastFileReader, LeavesOutWhatItCannotReadWithANote)
{
    const QByteArray stopped = writtenCast(411, "0 1 2", threeDatasets, false);
    struct Case {
        const char *what;
        QByteArray file;
        std::size_t datasets;
        QString note;
    };
    const Case cases[] = {
        {"last line cut before its last column", stopped + "02-01-2024 08:00:03    4.500   15.000", 3,
         "The last line (line 5) is incomplete and was left out."},
        // Still three numbers, but the last one is cut: "38" of "38.750".
        {"last line cut inside its last value", stopped + datasetText("02-01-2024 08:00:03", {4.5, 15, 38.75}).chopped(4),
         3, "The last line (line 5) is incomplete and was left out."},
        {"a damaged line inside the file",
         writtenCast(411, "0 1 2", {threeDatasets[0], "02-01-2024 08:00:01 garbage", threeDatasets[2]}), 2,
         "Line 3 could not be read and was left out."},
        {"impossible dates and times",
         writtenCast(411, "0 1 2",
                     {datasetText("30-02-2024 08:00:00", {1, 2, 3}), datasetText("02-01-2024 24:00:00", {1, 2, 3}),
                      threeDatasets[2]}),
         1, "2 lines could not be read and were left out, the first of them line 2."},
        {"a line far longer than any dataset", stopped + QByteArray(MaxLineLength * 2, '7') + "\r\n" + threeDatasets[0],
         4, "Line 5 could not be read and was left out."},
        {"a value that is not a number",
         writtenCast(411, "0 1 2", {threeDatasets[0], "02-01-2024 08:00:01     ----   14.500   38.250"}), 2,
         "One value is not a number and is left out of the plot."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CastReading reading = read(c.file);
        ASSERT_TRUE(reading.table) << reading.error.toStdString();
        EXPECT_EQ(reading.table->times.size(), c.datasets);
        for (const CastColumn &column : reading.table->columns)
            EXPECT_EQ(column.values.size(), c.datasets);
        // Each case yields exactly one note.
        EXPECT_EQ(reading.table->notes, QStringList(c.note));
    }
    // The unreadable value is a gap, not a zero.
    const CastReading gap = read(cases[5].file);
    EXPECT_TRUE(std::isnan(gap.table->columns[0].values[1]));
    EXPECT_EQ(gap.table->columns[1].values[1], 14.5);
}

TEST(CastFileReader, RefusesFilesItCannotPlot)
{
    struct Case {
        const char *what;
        QByteArray file;
        QString error;
    };
    // The "no sensors" header has only Date and Time, and its dataset holds only a date and time.
    // In the mismatch case the header names two sensors while every line carries three values.
    const Case cases[] = {
        {"empty", "", "The file is empty."},
        {"not a cast file", "hello\r\nworld\r\n", "The first line is not the column header of a cast file."},
        {"binary", QByteArray("\x00\xff\x13\x37", 4), "The first line is not the column header of a cast file."},
        {"header alone (Stop before the first dataset)", writtenCast(411, "0 1 2", {}, false),
         "The cast file holds no datasets."},
        {"no sensors", writtenCast(411, "", {"02-01-2024 08:00:00"}), "The cast file has no sensor columns."},
        {"columns do not match the header", writtenCast(411, "0 1", threeDatasets),
         "No dataset line of the file matches the 2 columns of its header."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CastReading reading = read(c.file);
        EXPECT_FALSE(reading.table);
        EXPECT_EQ(reading.error, c.error);
    }
    // Only the start of the message is fixed; the rest depends on what the opening reports.
    const CastReading missing = readCastFile(QStringLiteral("/nonexistent/CAST0001.txt"));
    EXPECT_FALSE(missing.table);
    EXPECT_TRUE(missing.error.startsWith("The file /nonexistent/CAST0001.txt cannot be opened"));
}

TEST(CastFileReader, HeaderNotLaidOutByOurWriter)
{
    // A header retyped with other spacing still names its columns by words.
    const CastReading reading = read("Date Time Pres Temp\r\n" + datasetText("02-01-2024 08:00:00", {1, 2}));
    ASSERT_TRUE(reading.table) << reading.error.toStdString();
    EXPECT_EQ(columnNames(*reading.table), QStringList({"Pres", "Temp"}));
}
