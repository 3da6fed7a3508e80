#pragma once
// The cast text file: a header line of column names, then the cast's dataset
// lines byte for byte as the probe sent them, without framing or checksum.
// Lines end with CR LF, except that a complete cast ends without one.
#include "castupload/SensorNames.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace olvex::castupload {

// Shown when a cast file cannot be created.
inline constexpr char CreationFailedText[] = "Creation file failed!";

// The first 20 characters of every header.
inline constexpr char HeaderStart[] = "      Date       Time";

// Reads a decimal integer the way the probe's numbers are read: leading white
// space skipped, an optional sign, digits up to the first other character.
// No digits gives 0; a value beyond 32 bits is clamped. Locale-independent.
qint32 leadingInteger(const QByteArray &text);

// The cast number as "%04d.txt": at least four digits, zero-padded.
QByteArray castFileSuffix(int castNumber);

// `directory` + "/" + `prefix` + castFileSuffix(). The separator is always
// inserted; the prefix is kept whole, an extension included.
QString castFilePath(const QString &directory, const QString &prefix, int castNumber);

// The upload window's caption while the cast is written:
// "Upload Cast: " + prefix + castFileSuffix().
QString castFileCaption(const QString &prefix, int castNumber);

// The header line for the sensor-list reply (the text between "SS" and CR LF):
// HeaderStart, then per blank-separated word the name of the id it reads as,
// right-aligned in 9 characters (longer names whole, unknown ids 9 blanks),
// then CR LF. A reply of any length is used whole.
QByteArray castHeader(const QByteArray &sensorList, const SensorNameMap &names);

struct DatasetLine {
    bool valid = false;
    QByteArray text; // the dataset text, cut whether valid or not
};

// Checks one dataset reply: the text between "CD" and the line feed, its
// first carriage return already removed. The last three characters are the
// checksum in decimal (leading blanks or zeros), the exclusive or of every
// byte from the "C" of "CD" up to the checksum; the five characters after
// "CD" are framing. A line too short to hold framing and checksum, or whose
// checksum field is not blanks followed by digits, is never valid.
DatasetLine ValidateDatasetLine(const QByteArray &line);

// One cast file, open for the length of one cast transfer. Every write goes
// straight to the system and is checked: a false answer means bytes did not reach the file (disk full,
// medium removed), and errorString() says why. The file is closed by its
// owner, or by the destructor, as it stands.
class CastFile {
public:
    CastFile() = default;
    ~CastFile();
    CastFile(const CastFile &) = delete;
    CastFile &operator=(const CastFile &) = delete;

    // Creates the file at `path`, replacing any older one, and writes
    // `header`. False, with nothing left open, when either fails; a file
    // whose header could not be written is removed.
    bool create(const QString &path, const QByteArray &header);

    // Opens the file at `path` to go on after the whole datasets it holds,
    // when it begins with `header` (the cast still has the same sensors).
    // False, with nothing left open, otherwise.
    bool resume(const QString &path, const QByteArray &header);

    // Writes `text`, then either closes the file (`last`) or writes CR LF.
    // False when the file is not open or a byte could not be written; the
    // file then stays open for close().
    bool writeDataset(const QByteArray &text, bool last);

    // Closes the file as it stands. False when buffered bytes could not be
    // written. Harmless when closed.
    bool close();

    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    QString errorString() const { return error_; }

private:
    bool write(const QByteArray &bytes);
    bool fail();

    QFile file_;
    QString error_;
};

struct CastFileOpening {
    bool ok = false;
    QString path;
    QString caption;
    QByteArray header;
};

// Builds the header from the sensor-list reply, creates the file of cast
// `castNumber` in `directory` with `prefix` and writes the header. On failure
// `file` stays closed, file.errorString() says why, and the caller shows
// CreationFailedText. An empty directory is refused rather than read as the
// file-system root.
CastFileOpening OpenCastFile(CastFile &file, const QByteArray &sensorList, int castNumber,
                             const QString &directory, const QString &prefix, const SensorNameMap &names);

// Writes one accepted dataset (see CastFile::writeDataset).
bool WriteDataset(CastFile &file, const QByteArray &text, bool last);

} // namespace olvex::castupload
