/*
 * Writes cast text files and checks the probe's dataset replies. Free functions build the file's
 * name, caption and header from the cast number, prefix and sensor-list reply, and OpenCastFile
 * combines them, having CastFile create the file with its header. CastFile then takes one dataset
 * per call, each followed by CR LF except the last, which closes the file. Each failure stores the
 * QFile error text for errorString().
 */
#include "castupload/CastFile.h"

#include <QFileInfo>

#include <cstdio>
#include <limits>

namespace olvex::castupload {

namespace {

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The checksum field: blanks, then at least one digit, nothing else.
bool isChecksumField(const QByteArray &field)
{
    qsizetype i = 0;
    // Only leading blanks are skipped, and a field of blanks alone is refused, so "   " never
    // reads as checksum 0.
    while (i < field.size() && field[i] == ' ')
        ++i;
    if (i == field.size())
        return false;
    for (; i < field.size(); ++i) {
        if (!isDigit(field[i]))
            return false;
    }
    return true;
}

// "CD" and the five framing characters that follow it.
constexpr qsizetype FramingLength = 7;
constexpr qsizetype ChecksumLength = 3;

} // namespace

qint32 leadingInteger(const QByteArray &text)
{
    qsizetype i = 0;
    // For example, "  +42abc" reads as 42 and "abc" as 0.
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    qint64 value = 0;
    // Digits stop accumulating one past qint32's maximum, so the 64-bit value cannot overflow and
    // a negative clamp lands exactly on the qint32 minimum: "-99999999999" gives -2147483648,
    // while "99999999999" is cut to 2147483647 below.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        value = std::numeric_limits<qint32>::max();
    return qint32(value);
}

QByteArray castFileSuffix(int castNumber)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d.txt", castNumber);
    return QByteArray(buffer);
}

QString castFilePath(const QString &directory, const QString &prefix, int castNumber)
{
    return directory + QLatin1Char('/') + prefix + QString::fromLatin1(castFileSuffix(castNumber));
}

QString castFileCaption(const QString &prefix, int castNumber)
{
    return QStringLiteral("Upload Cast: ") + prefix + QString::fromLatin1(castFileSuffix(castNumber));
}

QByteArray castHeader(const QByteArray &sensorList, const SensorNameMap &names)
{
    QByteArray header(HeaderStart);
    for (const QByteArray &word : sensorList.split(' ')) {
        // Runs of blanks give empty words from split, and these add no column.
        if (word.isEmpty())
            continue;
        const QByteArray name = sensorName(names, leadingInteger(word));
        // Short names are padded on the left, so "Temp" becomes five blanks followed by "Temp";
        // longer names are kept whole and widen their column.
        if (name.size() < 9)
            header.append(9 - name.size(), ' ');
        header.append(name);
    }
    header.append("\r\n");
    return header;
}

DatasetLine ValidateDatasetLine(const QByteArray &line)
{
    // A line shorter than three characters gives position 0: the whole line becomes the checksum
    // field, and the line then fails the length test.
    const qsizetype checksumAt = qMax<qsizetype>(0, line.size() - ChecksumLength);
    const QByteArray field = line.mid(checksumAt);
    // "CD" is put back in front because the checksum covers it too.
    const QByteArray framed = QByteArray("CD") + line.left(checksumAt);
    unsigned char sum = 0;
    for (const char byte : framed)
        sum ^= static_cast<unsigned char>(byte);
    DatasetLine result;
    // Skips "CD" and the five framing characters; the text is cut even for an invalid line.
    result.text = framed.mid(FramingLength);
    // At least eight characters are needed: five framing bytes plus three checksum bytes, since
    // "CD" is not part of the line.
    result.valid = line.size() >= FramingLength - 2 + ChecksumLength && isChecksumField(field)
        && leadingInteger(field) == sum;
    return result;
}

CastFile::~CastFile()
{
    close();
}

bool CastFile::create(const QString &path, const QByteArray &header)
{
    close();
    error_.clear();
    file_.setFileName(path);
    // Only an ordinary file of ours is removed after a failed header, never
    // a device or whatever else the path names.
    const bool ordinaryFile = !QFileInfo::exists(path) || QFileInfo(path).isFile();
    // Unbuffered, so that a medium that fills up shows at the dataset that
    // did not fit, while the probe can still be stopped.
    if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail();
    if (!write(header) || !file_.flush()) {
        // The error is recorded while the file is still open, then the file is closed, so nothing
        // is left open.
        fail();
        file_.close();
        // A file without its header would pass for a cast with no datasets.
        if (ordinaryFile)
            QFile::remove(path);
        return false;
    }
    return true;
}

bool CastFile::resume(const QString &path, const QByteArray &header)
{
    close();
    error_.clear();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return fail();
    // The first header.size() bytes must equal the header exactly; the seek to the end then makes
    // the next write append after the datasets already there.
    if (file_.read(header.size()) != header || !file_.seek(file_.size())) {
        error_ = QStringLiteral("%1 does not begin with this cast's header").arg(path);
        file_.close();
        return false;
    }
    return true;
}

bool CastFile::writeDataset(const QByteArray &text, bool last)
{
    if (!file_.isOpen()) {
        error_ = QStringLiteral("The cast file is not open");
        return false;
    }
    // The last dataset gets no CR LF, and the result also reports whether the final flush worked.
    if (last)
        return write(text) && close();
    return write(text + QByteArrayLiteral("\r\n"));
}

bool CastFile::close()
{
    if (!file_.isOpen())
        return true;
    // A failed flush is recorded, and the file is closed either way, so the object is closed after
    // every call.
    const bool flushed = file_.flush();
    if (!flushed)
        fail();
    file_.close();
    return flushed;
}

bool CastFile::write(const QByteArray &bytes)
{
    if (file_.write(bytes) != bytes.size())
        return fail();
    return true;
}

bool CastFile::fail()
{
    error_ = file_.errorString();
    return false;
}

CastFileOpening OpenCastFile(CastFile &file, const QByteArray &sensorList, int castNumber,
                             const QString &directory, const QString &prefix, const SensorNameMap &names)
{
    CastFileOpening opening;
    opening.header = castHeader(sensorList, names);
    opening.path = castFilePath(directory, prefix, castNumber);
    opening.caption = castFileCaption(prefix, castNumber);
    // Any file still open from an earlier cast is closed first, even when no new file is created.
    file.close();
    // With an empty directory, the path, caption and header are still returned, but ok stays false
    // and no file is made.
    if (directory.isEmpty())
        return opening;
    opening.ok = file.create(opening.path, opening.header);
    return opening;
}

bool WriteDataset(CastFile &file, const QByteArray &text, bool last)
{
    return file.writeDataset(text, last);
}

} // namespace olvex::castupload
