#include "acquisition/ClockCommand.h"

#include <cstdio>

namespace olvex::acquisition {

QByteArray timeSetCommand(QDate date, QTime time)
{
    // Integers only: snprintf's %d is untouched by the C library's locale.
    char line[64];
    const int length = std::snprintf(line, sizeof line, "TS %02d-%02d-%04d %02d:%02d:%02d\n", date.day(),
                                     date.month(), date.year(), time.hour(), time.minute(), time.second());
    return QByteArray(line, length);
}

} // namespace olvex::acquisition
