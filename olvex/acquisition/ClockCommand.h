#pragma once
// The probe clock command.
#include <QByteArray>
#include <QDate>
#include <QTime>

namespace olvex::acquisition {

// "TS dd-mm-yyyy hh:mm:ss\n" for `date` at `time` (seconds; milliseconds are
// dropped). The separators are fixed and the digits are ASCII whatever the
// user's locale: the probe reads this layout only.
QByteArray timeSetCommand(QDate date, QTime time);

} // namespace olvex::acquisition
