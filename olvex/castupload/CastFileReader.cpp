/*
 * Parses a cast file back into columns of numbers for plotting. readCast sends the first line
 * through headerColumnNames, which splits the fixed nine-character fields CastFile writes or else
 * takes the words after "Date" and "Time". Each further line then goes through a length-capped
 * readLine and parseDataset, which turns the date and time into UTC milliseconds and every other
 * field into a double. Unreadable lines and non-numeric values are counted and turned into user
 * notes by notesFor. readCastFile only opens the file and hands it on.
 */
#include "castupload/CastFileReader.h"

#include "castupload/CastFile.h"
#include "castupload/ReplyWords.h"
#include "castupload/SensorNames.h"
#include "common/Text.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace olvex::castupload {

namespace {

// Width of a header field; a name of this length or more fills its field and is written whole.
constexpr qsizetype NameWidth = 9;
constexpr qint64 MsecsPerDay = 24LL * 60 * 60 * 1000;
// The Julian day of 1970-01-01.
constexpr qint64 EpochJulianDay = 2440588;

// Strips any run of trailing CR and LF, so both CR LF and bare LF endings leave just the text.
QByteArray withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool isDigits(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The length of the longest catalogue name of nine characters or more that
// stands at `at`; 0 when none does.
qsizetype catalogueNameAt(const QByteArray &line, qsizetype at)
{
    qsizetype longest = 0;
    // Both sensor tables are searched and the longest match wins, so a long name that begins with
    // a shorter catalogue name is not cut short.
    for (const auto &table : {firstSensorTable(), secondSensorTable()}) {
        for (const SensorRow &row : table) {
            const qsizetype length = qsizetype(std::strlen(row.name));
            if (length >= NameWidth && length > longest && line.mid(at, length) == row.name)
                longest = length;
        }
    }
    return longest;
}

// Day, month and year in either order the probe may use: a four-digit first
// part is the year. Two-digit years are this century.
std::optional<QDate> parseDate(const QByteArray &text)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    // The position i == size closes the last part, so "31.12.23" and "2023-12-31" each give three
    // parts.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '-' || text[i] == '/' || text[i] == '.') {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3 || !isDigits(parts[0]) || !isDigits(parts[1]) || !isDigits(parts[2])
        || parts[0].size() > 4 || parts[1].size() > 2 || parts[2].size() > 4)
        return std::nullopt;
    // "2023-12-31" reads year 2023, day 31; "31/12/23" reads day 31 and year 23, which becomes
    // 2023 below.
    const bool yearFirst = parts[0].size() == 4;
    int year = (yearFirst ? parts[0] : parts[2]).toInt();
    const int month = parts[1].toInt();
    const int day = (yearFirst ? parts[2] : parts[0]).toInt();
    if (year < 100)
        year += 2000;
    const QDate date(year, month, day);
    // QDate refuses impossible dates such as 31.02.2023, and the whole dataset line is then not
    // read.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// Hours, minutes and seconds; the seconds may carry a fraction after '.' or ','.
std::optional<QTime> parseTime(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 3 || !isDigits(parts[0]) || !isDigits(parts[1]) || parts[0].size() > 2
        || parts[1].size() > 2)
        return std::nullopt;
    QByteArray seconds = parts[2];
    QByteArray fraction;
    // indexOf gives -1 for an absent mark, so the maximum picks whichever of '.' and ',' is
    // present.
    const qsizetype mark = std::max(seconds.indexOf('.'), seconds.indexOf(','));
    if (mark >= 0) {
        fraction = seconds.mid(mark + 1);
        seconds.truncate(mark);
        if (!isDigits(fraction))
            return std::nullopt;
    }
    if (!isDigits(seconds) || seconds.size() > 2)
        return std::nullopt;
    // The fraction is padded and cut to three digits of milliseconds: "7" gives 700, "05" gives
    // 50, "123456" gives 123.
    const int msecs = fraction.isEmpty() ? 0 : (fraction + "00").left(3).toInt();
    const QTime time(parts[0].toInt(), parts[1].toInt(), seconds.toInt(), msecs);
    // QTime refuses out-of-range parts such as 25:00:00 or 12:60:00.
    return time.isValid() ? std::optional(time) : std::nullopt;
}

// A sensor value with a decimal point or a decimal comma; NaN for anything
// that is not a finite number.
double parseValue(QByteArray text)
{
    text.replace(',', '.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Unparsable text and infinities both become NaN; readCast counts each as a gap.
    return ok && std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
}

// One parsed line: its UTC milliseconds and one value per header column.
struct Dataset {
    qint64 time = 0;
    std::vector<double> values;
};

std::optional<Dataset> parseDataset(const QByteArray &line, std::size_t columnCount)
{
    const std::vector<QByteArray> fields = words(line);
    // A line must hold exactly a date, a time and one field per header column; any other count
    // rejects it.
    if (std::size_t(fields.size()) != columnCount + 2)
        return std::nullopt;
    const std::optional<QDate> date = parseDate(fields[0]);
    const std::optional<QTime> time = parseTime(fields[1]);
    if (!date || !time)
        return std::nullopt;
    Dataset dataset;
    // Days since 1970-01-01 times 86,400,000 ms, plus the time of day, with no time zone applied:
    // 1970-01-02 00:00:01.000 gives 86,401,000.
    dataset.time = (date->toJulianDay() - EpochJulianDay) * MsecsPerDay + time->msecsSinceStartOfDay();
    dataset.values.reserve(columnCount);
    for (std::size_t i = 2; i < fields.size(); ++i)
        dataset.values.push_back(parseValue(fields[i]));
    return dataset;
}

// Reads one line of at most MaxLineLength bytes besides its line end; a
// longer line is consumed whole and answered as empty optional.
std::optional<QByteArray> readLine(QIODevice &device)
{
    // Asked for n bytes, readLine() gives at most n - 1.
    constexpr qint64 Limit = MaxLineLength + 3;
    // Up to MaxLineLength + 2 bytes come back, enough for a full-length line and its CR LF in one
    // piece.
    QByteArray line = device.readLine(Limit);
    // A line that ended, or the device's last line, is whole; it is kept only if its text without
    // the line end fits MaxLineLength.
    if (line.endsWith('\n') || device.atEnd())
        return withoutLineEnd(line).size() <= MaxLineLength ? std::optional(line) : std::nullopt;
    // Otherwise the rest of the long line is read and dropped up to its LF, so the next call
    // starts on the following line.
    while (!device.atEnd() && !device.readLine(Limit).endsWith('\n')) {
    }
    return std::nullopt;
}

QStringList notesFor(const std::vector<qint64> &unreadLines, qint64 lastLine, std::size_t gaps)
{
    QStringList notes;
    std::vector<qint64> others = unreadLines;
    // A failing final line gets its own note; the other unread lines are summed up by their count
    // and the first of them.
    if (!others.empty() && others.back() == lastLine) {
        others.pop_back();
        notes.append(QStringLiteral("The last line (line %1) is incomplete and was left out.").arg(lastLine));
    }
    if (others.size() == 1)
        notes.append(QStringLiteral("Line %1 could not be read and was left out.").arg(others.front()));
    else if (others.size() > 1)
        notes.append(QStringLiteral("%1 lines could not be read and were left out, the first of them line %2.")
                         .arg(others.size())
                         .arg(others.front()));
    if (gaps == 1)
        notes.append(QStringLiteral("One value is not a number and is left out of the plot."));
    else if (gaps > 1)
        notes.append(QStringLiteral("%1 values are not numbers and are left out of the plot.").arg(gaps));
    return notes;
}

CastReading failure(const QString &error)
{
    return CastReading {std::nullopt, error};
}

} // namespace

std::optional<std::vector<QByteArray>> headerColumnNames(const QByteArray &rawLine)
{
    const QByteArray line = withoutLineEnd(rawLine);
    std::vector<QByteArray> names;
    // Without HeaderStart there are no fixed widths to go by.
    if (!line.startsWith(HeaderStart)) {
        // Not laid out by CastFile: take the words after "Date" and "Time".
        const std::vector<QByteArray> all = words(line);
        if (all.size() < 2 || all[0] != "Date" || all[1] != "Time")
            return std::nullopt;
        names.assign(all.begin() + 2, all.end());
        return names;
    }
    qsizetype at = qsizetype(std::strlen(HeaderStart));
    while (at < line.size()) {
        // By default a field is nine characters wide with its name right-aligned, which is the
        // case whenever it starts on a blank.
        qsizetype length = NameWidth;
        // A non-blank first character means the name fills its field or runs past it.
        if (line[at] != ' ') {
            // A name of nine characters or more, written whole.
            length = catalogueNameAt(line, at);
            // A name the catalogue lacks runs to the next blank or to the line's end.
            if (length == 0) {
                const qsizetype blank = line.indexOf(' ', at);
                length = (blank < 0 ? line.size() : blank) - at;
            }
        }
        QByteArray field = line.mid(at, length);
        // The alignment blanks are dropped; a field of nine blanks gives an empty name, which
        // readCast shows as "Column N".
        qsizetype leading = 0;
        while (leading < field.size() && field[leading] == ' ')
            ++leading;
        names.push_back(field.mid(leading));
        at += length;
    }
    return names;
}

CastReading readCast(QIODevice &device)
{
    // An overlong first line comes back as an empty optional and fails below as not a header; an
    // empty read means there was nothing to read.
    const std::optional<QByteArray> headerLine = readLine(device);
    if (headerLine && headerLine->isEmpty())
        return failure(QStringLiteral("The file is empty."));
    const auto names = headerLine ? headerColumnNames(*headerLine) : std::nullopt;
    if (!names)
        return failure(QStringLiteral("The first line is not the column header of a cast file."));
    if (names->empty())
        return failure(QStringLiteral("The cast file has no sensor columns."));

    CastTable table;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const QByteArray &name = (*names)[i];
        // Names are CP-1252 bytes; an empty one becomes "Column N", with N counted from 1.
        table.columns.push_back({name.isEmpty() ? QStringLiteral("Column %1").arg(i + 1) : text::fromCp1252(name),
                                 {}});
    }
    std::vector<qint64> unreadLines;
    std::size_t gaps = 0;
    qint64 lineNumber = 1;
    bool anyDataLine = false;
    qsizetype previousLength = 0;
    while (!device.atEnd()) {
        ++lineNumber;
        const std::optional<QByteArray> line = readLine(device);
        const QByteArray content = line ? withoutLineEnd(*line) : QByteArray();
        // Lines of blanks only are skipped quietly and are not counted as dataset lines.
        if (line && text::trimmed(content).isEmpty())
            continue;
        // Overlong lines set this too, so a file of only such lines fails for matching no header
        // rather than for holding no datasets.
        anyDataLine = true;
        // The probe lays its columns out at fixed widths, so a last line
        // without a line end that is shorter than the one before was cut
        // inside a value, which may still read as a (wrong) number.
        const bool cutShort = device.atEnd() && line && content.size() == line->size()
            && content.size() < previousLength;
        // Equal sizes of content and line mean the last line has no line end; such a line is
        // dropped when shorter than the last line read, say 40 bytes after 52.
        const std::optional<Dataset> dataset =
            line && !cutShort ? parseDataset(content, names->size()) : std::nullopt;
        if (!dataset) {
            unreadLines.push_back(lineNumber);
            continue;
        }
        // Only lines that parsed set the length the cut check compares with.
        previousLength = content.size();
        table.times.push_back(dataset->time);
        // values has one entry per header column, as table.columns does, so the index stays in
        // range.
        for (std::size_t i = 0; i < dataset->values.size(); ++i) {
            table.columns[i].values.push_back(dataset->values[i]);
            gaps += std::isnan(dataset->values[i]) ? 1 : 0;
        }
    }
    if (!anyDataLine)
        return failure(QStringLiteral("The cast file holds no datasets."));
    if (table.times.empty())
        return failure(QStringLiteral("No dataset line of the file matches the %1 columns of its header.")
                           .arg(names->size()));

    // Depth columns come before pressure columns, whatever their order in the header.
    for (const char *depthName : {"Depth(m)", "Pres"}) {
        for (std::size_t i = 0; i < names->size(); ++i) {
            if ((*names)[i] == depthName)
                table.depthColumns.push_back(i);
        }
    }
    // lineNumber is now the last line read, so a failing final line is the one reported as
    // incomplete.
    table.notes = notesFor(unreadLines, lineNumber, gaps);
    return CastReading {std::move(table), {}};
}

CastReading readCastFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("The file %1 cannot be opened: %2").arg(path, file.errorString()));
    return readCast(file);
}

} // namespace olvex::castupload
