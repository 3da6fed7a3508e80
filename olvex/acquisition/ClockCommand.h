#pragma once
// The probe clock command.
#include "probe/JobCommand.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

namespace olvex::acquisition {

// "TS dd-mm-yyyy hh:mm:ss\n" for `date` at `time` (seconds; milliseconds are
// dropped). The separators are fixed and the digits are ASCII whatever the
// user's locale: the probe reads this layout only.
QByteArray timeSetCommand(QDate date, QTime time);

// The PC's local date and time now; tests put a fixed moment in its place.
// Called on a probe job's thread too, so it must be safe there.
using LocalClock = std::function<QDateTime()>;

// The time of day a clock line carries.
enum class ClockTime {
    LocalNow, // the PC's local time when the line is written
    UtcNow,   // the PC's UTC time when the line is written
    AsShown,  // a time the user typed, as it is
};

// The clock line as a job's Command, composed when the job writes it: the
// probe is set to the moment of writing (to the nearest second), not to the
// moment of the click some steps earlier. The date is the one the user
// chose; should the local date change between `clicked` and the writing, it
// moves on with it. `shown` is used for AsShown only.
probe::CommandComposer clockLine(QDate chosenDate, ClockTime which, QTime shown, LocalClock clock);

} // namespace olvex::acquisition
