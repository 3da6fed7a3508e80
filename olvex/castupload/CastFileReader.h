#pragma once
// Reads a cast file back for plotting: the header written by CastFile, then
// the probe's dataset lines, each a date, a time and one number per sensor,
// separated by blanks. The reader takes what the probe writes as it comes:
// a decimal point or a decimal comma, a date as day-month-year or
// year-month-day with '-', '/' or '.' between, seconds with or without a
// fraction.
//
// Lines that cannot be read are left out and reported in notes; a last line
// cut short (a file copied while an upload was still writing it) is the usual
// case. Widget-free; the plot window shows what it answers.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

class QIODevice;

namespace olvex::castupload {

struct CastColumn {
    QString name;               // the header's name; "Column N" where the header has none
    std::vector<double> values; // one per dataset; NaN where the value was not a number
};

struct CastTable {
    // Milliseconds since 1970-01-01T00:00:00 of each dataset's date and time,
    // taken as UTC so that no daylight-saving shift bends the time axis.
    std::vector<qint64> times;
    std::vector<CastColumn> columns; // the sensor columns, in file order
    // Indices into `columns` of the columns a profile can be drawn against:
    // depth first, then pressure.
    std::vector<std::size_t> depthColumns;
    QStringList notes; // what was left out, for the user
};

struct CastReading {
    std::optional<CastTable> table; // empty when the file cannot be plotted
    QString error;                  // why, when `table` is empty
};

// Reads the header line and the dataset lines from `device`, which must be
// open for reading. Lines longer than MaxLineLength are not datasets and are
// skipped. Fails when the first line is not a cast header or no dataset line
// can be read.
CastReading readCast(QIODevice &device);

// readCast() on the file at `path`; fails with the system's reason when the
// file cannot be opened.
CastReading readCastFile(const QString &path);

// The longest line taken as a dataset; a cast of a few hundred sensors fits.
inline constexpr qsizetype MaxLineLength = 64 * 1024;

// The column names of a header line as CastFile writes it: each name
// right-aligned in nine characters, a longer name written whole. Names of the
// sensor catalogue that are nine characters or more are recognised where they
// stand next to each other. Empty names (ids the catalogue lacks) stay empty.
// Empty optional when the line does not start with "Date" and "Time".
std::optional<std::vector<QByteArray>> headerColumnNames(const QByteArray &line);

} // namespace olvex::castupload
