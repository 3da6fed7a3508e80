#pragma once
// Column names of the probe's sensor ids, one built-in table per probe family.
//
// Names are 8-bit text (Windows-1252) and are used byte for byte, blanks
// included: they head the columns of the cast files.
#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <span>

namespace olvex::castupload {

// Sensor id -> column name.
using SensorNameMap = std::map<qint32, QByteArray>;

struct SensorRow {
    qint32 id;
    const char *name;
};

// The table of the 411/412/413 family (37 rows) and of the 420/427/428/430/431
// family (135 rows), in their stored order.
std::span<const SensorRow> firstSensorTable();
std::span<const SensorRow> secondSensorTable();

// The table serving `probeType`; empty for a type without one.
std::span<const SensorRow> sensorTableFor(int probeType);

// Shown when the probe type has no table.
inline constexpr char SensorTableMissingText[] = "Sensors ID logica code missing for current probe type";

// Replaces `names` with the table of `probeType` and returns true. For a type
// without a table returns false and leaves `names` as it was.
bool LoadSensorNames(int probeType, SensorNameMap &names);

// The name stored for `id`, or an empty name when `names` lacks it.
QByteArray sensorName(const SensorNameMap &names, qint32 id);

} // namespace olvex::castupload
