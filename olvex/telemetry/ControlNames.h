#pragma once
// Probe texts as the telemetry window shows them: its boxes and answer line
// would draw a control byte as an empty box or break the line at it, so each
// one is shown by its name in angle brackets ("<DC4>", "<LF>"). Files keep
// the bytes.
#include <QByteArray>
#include <QString>

namespace olvex::telemetry {

QString withControlNames(const QByteArray &cp1252);

} // namespace olvex::telemetry
