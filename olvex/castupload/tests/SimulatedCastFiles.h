#pragma once
// What the cast files written from the simulated probe hold, for tests that
// upload its casts and compare the files with it.
#include "probesim/CastMemory.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace olvex::castupload::testing {

// The sensors of the simulated casts, and the header our writer gives them.
inline const std::vector<int> Sensors {0, 1, 2};
inline const QByteArray Header = "      Date       Time     Pres     Temp     Cond\r\n";

// Dataset `ordinal` of `cast` as the simulated probe sends it (no line end).
inline QByteArray datasetLine(int cast, int ordinal)
{
    return QByteArray::fromStdString(probesim::CastMemory::datasetText(cast, ordinal, Sensors));
}

// The file of a whole cast: the header, then the datasets, each but the
// last ended by CR LF.
inline QByteArray wholeCast(int cast, int datasets)
{
    QByteArray bytes = Header;
    for (int k = 1; k <= datasets; ++k) {
        bytes += datasetLine(cast, k);
        if (k < datasets)
            bytes += "\r\n";
    }
    return bytes;
}

// The file's bytes, or "<missing>" when there is none to read.
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace olvex::castupload::testing
