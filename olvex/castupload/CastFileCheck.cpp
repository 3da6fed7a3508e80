/*
 * Judges what a cast file already in the target folder holds. It streams the file with QFile and
 * compares its CR LF-framed dataset lines with the count the probe's cast list gives. The
 * list-entry helpers pull that count and the cast number out of a listing line as words.
 * listedCastOnDisk builds the file's path from directory, prefix and number and runs the check,
 * and castOnDiskText turns the result into the mark shown after the entry; only Complete and
 * Partial results get a mark.
 */
#include "castupload/CastFileCheck.h"

#include "castupload/CastFile.h"
#include "castupload/ReplyWords.h"

#include <QFile>

namespace olvex::castupload {

CastOnDisk checkCastFile(const QString &path, int datasetsInCast)
{
    using State = CastOnDisk::State;
    QFile file(path);
    if (!file.exists())
        return {State::Missing, 0};
    if (!file.open(QIODevice::ReadOnly))
        return {State::Foreign, 0};
    const QByteArray header = file.readLine();
    // A header line that lacks its CR LF is Foreign, even when it starts with our header text.
    if (!header.startsWith(HeaderStart) || !header.endsWith("\r\n"))
        return {State::Foreign, 0};

    // Read line by line: a cast file can be far larger than is worth holding.
    int whole = 0;
    bool lastTerminated = true;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // Only the file's final line can lack CR LF, so an unterminated line ends the loop in
        // every branch below.
        lastTerminated = line.endsWith("\r\n");
        const qsizetype textLength = line.size() - (lastTerminated ? 2 : 0);
        // An empty line, or a stray CR or LF inside a line, cannot be one of the stored dataset
        // lines, so the file is not ours.
        if (textLength == 0 || line.left(textLength).contains('\n') || line.left(textLength).contains('\r'))
            return {State::Foreign, whole};
        // With 300 datasets in the cast, an unterminated line after 299 whole ones completes it;
        // after 150 it is Partial with 150; after 300 it is Foreign.
        if (lastTerminated)
            ++whole;
        else if (whole + 1 != datasetsInCast)
            return {whole + 1 > datasetsInCast ? State::Foreign : State::Partial, whole};
        else
            return {State::Complete, datasetsInCast};
        // More whole lines than the cast has means the file holds something else. With the count
        // unknown (-1), the first whole line already makes it Foreign.
        if (whole > datasetsInCast)
            return {State::Foreign, whole};
    }
    // Every line written so far ended with CR LF: the cast was cut after
    // `whole` datasets (none for a bare header).
    return {State::Partial, whole};
}

std::optional<int> listedDatasetCount(const QByteArray &listEntry)
{
    const std::vector<QByteArray> parts = words(listEntry);
    return parts.size() >= 3 ? wholeInteger(parts[2]) : std::nullopt;
}

std::optional<int> listedCastNumber(const QByteArray &listEntry)
{
    const std::vector<QByteArray> parts = words(listEntry);
    return parts.size() >= 2 ? wholeInteger(parts[1]) : std::nullopt;
}

CastOnDisk listedCastOnDisk(const QString &directory, const QString &prefix, int castNumber,
                            const QByteArray &listEntry)
{
    // Without a directory nothing is looked at, and the result is the default: Missing, 0
    // datasets.
    if (directory.isEmpty())
        return {};
    // An entry without a readable count passes -1, so only a bare header reads as Partial (0
    // datasets) and any dataset line makes the file Foreign.
    return checkCastFile(castFilePath(directory, prefix, castNumber), listedDatasetCount(listEntry).value_or(-1));
}

QString castOnDiskText(const CastOnDisk &onDisk, const QByteArray &listEntry)
{
    switch (onDisk.state) {
    case CastOnDisk::State::Complete:
        return QStringLiteral("on disk");
    case CastOnDisk::State::Partial:
        return QStringLiteral("partial on disk: %1 of %2 datasets")
            .arg(onDisk.datasets)
            .arg(listedDatasetCount(listEntry).value_or(0));
    case CastOnDisk::State::Missing:
    case CastOnDisk::State::Foreign:
        break;
    }
    return {};
}

} // namespace olvex::castupload
