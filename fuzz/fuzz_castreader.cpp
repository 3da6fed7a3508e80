// The cast file reader. Any bytes: a table, when there is one, holds one
// value per dataset in every column and points at columns that exist. The
// input read as a sensor list: the header our writer makes of it gives back
// the names it was made of.
#include "FuzzCheck.h"

#include "castupload/CastFile.h"
#include "castupload/CastFileReader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

using namespace olvex::castupload;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    const CastReading reading = readCast(buffer);
    FUZZ_CHECK(reading.table.has_value() == reading.error.isEmpty());
    if (reading.table) {
        const CastTable &table = *reading.table;
        FUZZ_CHECK(!table.times.empty() && !table.columns.empty());
        for (const CastColumn &column : table.columns)
            FUZZ_CHECK(column.values.size() == table.times.size() && !column.name.isEmpty());
        for (const std::size_t depth : table.depthColumns)
            FUZZ_CHECK(depth < table.columns.size());
    }

    SensorNameMap names;
    LoadSensorNames(size > 0 && data[0] % 2 ? 411 : 427, names);
    const QByteArray sensorList = input.left(255).replace('\r', ' ').replace('\n', ' ');
    std::vector<QByteArray> expected;
    for (const QByteArray &word : sensorList.split(' ')) {
        if (!word.isEmpty())
            expected.push_back(sensorName(names, leadingInteger(word)));
    }
    const auto parsed = headerColumnNames(castHeader(sensorList, names));
    FUZZ_CHECK(parsed.has_value() && *parsed == expected);
    return 0;
}
