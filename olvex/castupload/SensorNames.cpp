/*
 * Maps the probe's sensor ids to cast-file column names. There are two fixed tables, and the probe
 * type chooses between them. LoadSensorNames copies the chosen table into a SensorNameMap, and
 * sensorName looks ids up in that map, giving an empty name for ids it lacks. The tables are
 * constexpr arrays, and the spans handed out point straight into them.
 */
#include "castupload/SensorNames.h"

#include <array>

namespace olvex::castupload {

namespace {

// The ids run 0 to 35, then jump to 89. Several names appear twice under different ids ("Chl(a)"
// at 11 and 34, "Turb" at 24 and 35). The map is keyed by id, so both entries are kept.
constexpr std::array<SensorRow, 37> FirstTable {{
    {0, "Pres"},        {1, "Temp"},      {2, "Cond"},     {3, "Cond20"},   {4, "Sal"},      {5, "O2ppm"},
    {6, "O2%"},         {7, "pH"},        {8, "Eh"},       {9, "O2mg/Kg"},  {10, "CO2"},     {11, "Chl(a)"},
    {12, "Tr%"},        {13, "Flu.(mV)"}, {14, "Itemp"},   {15, "PAR"},     {16, "SoundV"},  {17, "Depth(m)"},
    {18, "Cond25"},     {19, "IOD.(mV)"}, {20, "Cl(mV)"},  {21, "NO3(mV)"}, {22, "SigmaT"},  {23, "NH4(mV)"},
    {24, "Turb"},       {25, "H2S(mV)"},  {26, "Ca (mV)"}, {27, "Cu (mV)"}, {28, "Br (mV)"}, {29, "TDS"},
    {30, "PhycEth"},    {31, "PhycCya"},  {32, "Fluorsc"}, {33, "Rhodam"},  {34, "Chl(a)"},  {35, "Turb"},
    {89, "Cond-Fresh"},
}};

// The ids run 0 to 113, then sit in sparse blocks from 201 upwards. Ids between blocks, such as
// 150, have no name.
constexpr std::array<SensorRow, 135> SecondTable {{
    {0, "Pres"},
    {1, "Temp"},
    {2, "Cond"},
    {3, "Cond20"},
    {4, "Sal"},
    {5, "O2ppm"},
    {6, "O2%"},
    {7, "pH"},
    {8, "Eh"},
    {9, "O2mg/Kg"},
    {10, "CO2 (mV)"},
    {11, "CHL"},
    {12, "Tr%"},
    {13, "TiltX"},
    {14, "TiltY"},
    {15, "Compass"},
    {16, "SoundV"},
    {17, "V-Vel"},
    {18, "H-Vel"},
    {19, "H-Dir"},
    {20, "Depth(m)"},
    {21, "NO3(mV)"},
    {22, "SigmaT"},
    {23, "NH4(mV)"},
    {24, "Turb"},
    {25, "PAR"},
    {26, "Ca (mV)"},
    {27, "Cu (mV)"},
    {28, "A-Traka"},
    {29, "TDS"},
    {30, "OCR-200_412"},
    {31, "OCR-200_443"},
    {32, "OCR-200_490"},
    {33, "OCR-200_510"},
    {34, "OCR-200_555"},
    {35, "OCR-200_670"},
    {36, "OCR-200_683"},
    {37, "OCI-200_412"},
    {38, "OCI-200_443"},
    {39, "OCI-200_490"},
    {40, "OCI-200_510"},
    {41, "OCI-200_555"},
    {42, "OCI-200_670"},
    {43, "OCI-200_683"},
    {44, "Theta"},
    {45, "EH+25"},
    {46, "EH+15"},
    {47, "EH-0"},
    {48, "EH-5"},
    {49, "EH-10"},
    {50, "EH-15"},
    {51, "EH-20"},
    {52, "EH-25"},
    {53, "EH-35"},
    {54, "EH-45"},
    {55, "EH-55"},
    {56, "EH-65"},
    {57, "EH-85"},
    {58, "EH-105"},
    {59, "EH-125"},
    {60, "EH-145"},
    {61, "EH-165"},
    {62, "EH-190"},
    {63, "EH-215"},
    {64, "EH-240"},
    {65, "Tilt-X"},
    {66, "Tilt-Y"},
    {67, "I.Temp"},
    {68, "Bottle"},
    {69, "Vref-AC"},
    {70, "Barom"},
    {71, "Vbatt"},
    {72, "Long"},
    {73, "Lat"},
    {74, "uMulinet"},
    {75, "GammaC"},
    {76, "pH-Sed"},
    {77, "pH-Diff"},
    {78, "UcmStat"},
    {79, "eH-H"},
    // The degree sign is the single Windows-1252 byte 0xB0.
    {80,
     "Cond-25\xB0"
     "C"},
    {81, "SoundV"},
    {82, "Temp#2"},
    {83, "Cond#2"},
    {84, "Sal#2"},
    {85, "Pres-Up"},
    {86, "Pres-Dw"},
    {87, "Altim"},
    {88, "O2%#2"},
    {89, "Cond-Fresh"},
    {90, "Wind-dir"},
    {91, "Wind-Spe"},
    {92, "Air-Temp"},
    {93, "Barom-2"},
    {94, "Compass(Sin)"},
    {95, "Compass(Cos)"},
    {96, "Cond#3"},
    {97, "Sal#3"},
    {98, "SeaLevel"},
    {99, "QSP200L"},
    {100, "Monitor"},
    {101, "Scatt"},
    {102, "Tr%"},
    {103, "H2S (mV)"},
    {104, "Offset"},
    {105, "Free"},
    {106, "OPT-O2%"},
    {107, "OPT-O2ppm"},
    {108, "OPT-Temp"},
    {109, "Flu.(mV)"},
    {110, "IOD.(mV)"},
    {111, "Cl  (mV)"},
    {112, "Rhodamine"},
    {113, "ECO-Flu"},
    {201, "Analog#01"},
    {202, "Analog#02"},
    {203, "Analog#03"},
    {204, "Analog#04"},
    {205, "Analog#05"},
    {206, "Analog#06"},
    {207, "Analog#07"},
    {208, "Analog#08"},
    {209, "Analog#09"},
    {210, "Analog#10"},
    {211, "Analog#11"},
    {212, "Phy-Ethrin"},
    {213, "Phy-Cyanin"},
    {214, "Fluorescin"},
    {215, "Chl(a)"},
    {216, "Turbidity"},
    {235, "Rho-Auto"},
    {236, "Chl-Auto"},
    {237, "Turb-Auto"},
    {238, "pH-Raw"},
    {239, "O2-Raw"},
}};

} // namespace

std::span<const SensorRow> firstSensorTable()
{
    return FirstTable;
}

std::span<const SensorRow> secondSensorTable()
{
    return SecondTable;
}

// Only these eight probe types have a table. Any other type, for example 429, gets an empty span,
// and LoadSensorNames treats that as failure.
std::span<const SensorRow> sensorTableFor(int probeType)
{
    switch (probeType) {
    case 411:
    case 412:
    case 413:
        return FirstTable;
    case 420:
    case 427:
    case 428:
    case 430:
    case 431:
        return SecondTable;
    default:
        return {};
    }
}

bool LoadSensorNames(int probeType, SensorNameMap &names)
{
    const std::span<const SensorRow> table = sensorTableFor(probeType);
    if (table.empty())
        return false;
    // The map is cleared only once a table has been found. That order is what leaves the caller's
    // earlier names untouched when the probe type is unknown.
    names.clear();
    // An id already present keeps its first name.
    for (const SensorRow &row : table)
        names.try_emplace(row.id, QByteArray(row.name));
    return true;
}

QByteArray sensorName(const SensorNameMap &names, qint32 id)
{
    // find is used rather than operator[], so a miss adds nothing to the map. It returns a null
    // QByteArray, as for id 150 with the second table.
    const auto found = names.find(id);
    return found == names.end() ? QByteArray() : found->second;
}

} // namespace olvex::castupload
