#include "acquisition/ClockCommand.h"

#include <cstdio>

namespace olvex::acquisition {

namespace {

constexpr int HalfSecondMs = 500;

} // namespace

QByteArray timeSetCommand(QDate date, QTime time)
{
    // Integers only: snprintf's %d is untouched by the C library's locale.
    char line[64];
    const int length = std::snprintf(line, sizeof line, "TS %02d-%02d-%04d %02d:%02d:%02d\n", date.day(),
                                     date.month(), date.year(), time.hour(), time.minute(), time.second());
    return QByteArray(line, length);
}

probe::CommandComposer clockLine(QDate chosenDate, ClockTime which, QTime shown, LocalClock clock)
{
    if (which == ClockTime::AsShown)
        return [line = timeSetCommand(chosenDate, shown)] { return line; };
    const qint64 daysAhead = clock().date().daysTo(chosenDate);
    return [daysAhead, which, clock = std::move(clock)] {
        // The line carries whole seconds (the rest is dropped): the nearest
        // one keeps the probe within half a second of the PC rather than up
        // to a second behind.
        const QDateTime moment = clock().addMSecs(HalfSecondMs);
        const QTime time = which == ClockTime::UtcNow ? moment.toUTC().time() : moment.time();
        return timeSetCommand(moment.date().addDays(daysAhead), time);
    };
}

} // namespace olvex::acquisition
