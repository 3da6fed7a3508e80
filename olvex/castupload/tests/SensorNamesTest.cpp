/*
 * Tests the two built-in sensor tables of id and name rows, and LoadSensorNames, which picks one
 * table by probe type and fills a SensorNameMap from it. The checks cover which ids each table
 * holds, the exact name bytes including inner spacing and an 8-bit degree byte, where the two
 * tables agree, and which names are wider than the nine-character header column. Types 411 to 413
 * pick the 37-row table and 420, 427, 428, 430 and 431 pick the 135-row one, while any other type
 * fails and leaves the map as it was.
 */
#include "castupload/SensorNames.h"

#include <gtest/gtest.h>

#include <set>

using namespace olvex::castupload;

namespace {

std::set<qint32> idsOf(std::span<const SensorRow> table)
{
    std::set<qint32> ids;
    for (const SensorRow &row : table)
        ids.insert(row.id);
    return ids;
}

std::set<QByteArray> namesLongerThanNine(std::span<const SensorRow> table)
{
    std::set<QByteArray> names;
    for (const SensorRow &row : table) {
        // qstrlen counts bytes up to the terminating NUL, so the one 0xB0 byte in a name counts
        // once.
        if (qstrlen(row.name) > 9)
            names.insert(row.name);
    }
    return names;
}

SensorNameMap loaded(int probeType)
{
    SensorNameMap names;
    EXPECT_TRUE(LoadSensorNames(probeType, names));
    return names;
}

} // namespace

TEST(SensorTables, IdsAreDistinctAndCoverTheStatedRanges)
{
    std::set<qint32> first;
    for (qint32 id = 0; id <= 35; ++id)
        first.insert(id);
    first.insert(89);
    // The first table covers ids 0 to 35 plus 89, 37 in all. Because the table size equals the set
    // size, no id appears twice.
    EXPECT_EQ(firstSensorTable().size(), 37u);
    EXPECT_EQ(idsOf(firstSensorTable()), first);

    std::set<qint32> second;
    for (qint32 id = 0; id <= 113; ++id)
        second.insert(id);
    for (qint32 id = 201; id <= 216; ++id)
        second.insert(id);
    for (qint32 id = 235; id <= 239; ++id)
        second.insert(id);
    // 114 + 16 + 5 = 135 distinct ids, so the second table has no duplicates either.
    EXPECT_EQ(secondSensorTable().size(), 135u);
    EXPECT_EQ(idsOf(secondSensorTable()), second);
}

TEST(SensorTables, NamesAreExactBytes)
{
    const SensorNameMap first = loaded(411);
    const SensorNameMap second = loaded(427);

    // The explicit length stops the hex escape from swallowing the following C, which would make
    // it a different code.
    EXPECT_EQ(second.at(80), QByteArray("Cond-25\xB0", 8) + "C");
    EXPECT_EQ(second.at(80).size(), 9);
    EXPECT_EQ(second.at(111), "Cl  (mV)");
    for (qint32 id : {10, 26, 27})
        EXPECT_TRUE(second.at(id).endsWith(" (mV)") && !second.at(id).endsWith("  (mV)")) << id;
    EXPECT_EQ(second.at(103), "H2S (mV)");
    EXPECT_EQ(first.at(26), "Ca (mV)");
    EXPECT_EQ(first.at(27), "Cu (mV)");
    EXPECT_EQ(first.at(28), "Br (mV)");
    // In the first table only ids 26 to 28 contain blanks.
    for (const auto &[id, name] : first) {
        if (id < 26 || id > 28) {
            EXPECT_FALSE(name.contains(' ')) << id;
        }
    }
    EXPECT_EQ(first.at(11), "Chl(a)");
    EXPECT_EQ(first.at(34), "Chl(a)");
    EXPECT_EQ(first.at(24), "Turb");
    EXPECT_EQ(first.at(35), "Turb");
    EXPECT_EQ(second.at(11), "CHL");
    EXPECT_EQ(second.at(25), "PAR");
    EXPECT_EQ(first.at(15), "PAR");
    EXPECT_EQ(second.at(239), "O2-Raw");
}

TEST(SensorTables, SharedAndDifferingIdsBetweenTheTables)
{
    const SensorNameMap first = loaded(413);
    const SensorNameMap second = loaded(431);
    // Every id of the first table outside this set must carry a different name in the second;
    // second.at also requires each first-table id to exist there.
    const std::set<qint32> same {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 21, 22, 23, 24, 26, 27, 29, 89};
    for (const auto &[id, name] : first) {
        if (same.contains(id))
            EXPECT_EQ(name, second.at(id)) << id;
        else
            EXPECT_NE(name, second.at(id)) << id;
    }
}

TEST(SensorTables, NamesWiderThanTheColumn)
{
    EXPECT_EQ(namesLongerThanNine(firstSensorTable()), std::set<QByteArray> {"Cond-Fresh"});
    std::set<QByteArray> second {"Cond-Fresh", "Compass(Sin)", "Compass(Cos)",
                                 "Phy-Ethrin", "Phy-Cyanin",   "Fluorescin"};
    // Ids 30 to 36 take "OCR-200_" and 37 to 43 take "OCI-200_", each with the seven suffixes in
    // order. For example, id 37 gives index (37 - 30) % 7 = 0, so its name is "OCI-200_412".
    for (qint32 id = 30; id <= 43; ++id)
        second.insert(
            QByteArray(id <= 36 ? "OCR-200_" : "OCI-200_")
            + QByteArray(std::array {"412", "443", "490", "510", "555", "670", "683"}[(id - 30) % 7]));
    EXPECT_EQ(namesLongerThanNine(secondSensorTable()), second);
}

TEST(LoadSensorNames, PicksTheTableByProbeType)
{
    struct Case {
        int probeType;
        std::size_t rows;
    };
    for (const Case c :
         {Case {411, 37}, {412, 37}, {413, 37}, {420, 135}, {427, 135}, {428, 135}, {430, 135}, {431, 135}}) {
        // The stale entry must be gone after loading, so the map's size equals the table's row
        // count.
        SensorNameMap names {{999, "stale"}};
        EXPECT_TRUE(LoadSensorNames(c.probeType, names)) << c.probeType;
        EXPECT_EQ(names.size(), c.rows) << c.probeType;
    }
    // Id 36 is absent from the first table, so sensorName gives an empty array.
    EXPECT_EQ(sensorName(loaded(413), 36), QByteArray());
    EXPECT_EQ(sensorName(loaded(427), 36), "OCR-200_683");
    EXPECT_EQ(sensorName(loaded(411), 89), "Cond-Fresh");
    EXPECT_EQ(sensorName(loaded(420), 89), "Cond-Fresh");
}

TEST(LoadSensorNames, UnknownTypeKeepsThePreviousNames)
{
    SensorNameMap names = loaded(420);
    // Unrecognised types, a negative one included, return false and leave the loaded names
    // untouched.
    for (int type : {0, 410, 414, 429, 432, -427}) {
        EXPECT_FALSE(LoadSensorNames(type, names)) << type;
        EXPECT_EQ(names.size(), 135u);
        EXPECT_EQ(names.at(11), "CHL");
    }
}
