/*
 * Checks how settings are read from and written to an Olvex.ini file in a fresh temporary
 * directory, and how the two flow-control keys map onto a port's handshake. Reading always starts
 * from the fixture's `current` settings, so every key the file lacks, or that the command line
 * already gave, keeps its value. Writing goes through an IniFile that is then saved and read back
 * as raw bytes.
 */
#include "shell/OlvexSettings.h"

#include "shell/IniFile.h"
#include "testsupport/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvex::shell {
namespace {

// Each test gets its own QTemporaryDir, so files written by one test never reach another.
class OlvexSettingsFile : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("Olvex.ini"); }
    // Writes `contents` as the whole file, then reads it over `current`, passing the command-line
    // choices on.
    SettingsReading read(const QByteArray &contents, CommandLineChoices given = {})
    {
        testsupport::writeFile(path(), contents);
        return readSettings(IniFile(path()), current, given);
    }

    QTemporaryDir dir;
    // The baseline that reading starts from; the first test expects its font name, colour
    // 0xFFFFFF, size 11, rate 9600 and flow-control keys 1 and 0 back unchanged from an empty
    // file.
    OlvexSettings current {"Lucida Console", 0xFFFFFF, 0, 11, 9600, 1, {}, 1, 0};
};

TEST_F(OlvexSettingsFile, AnEmptyFileKeepsTheTerminalAndGivesTheDesignedHandshake)
{
    const SettingsReading reading = read("");
    ASSERT_FALSE(reading.error);
    EXPECT_EQ(reading.settings.fontName, "Lucida Console");
    EXPECT_EQ(reading.settings.fontColor, 0xFFFFFFu);
    EXPECT_EQ(reading.settings.fontSize, 11);
    EXPECT_EQ(reading.settings.baudRate, 9600);
    EXPECT_EQ(reading.settings.portFlowControl, 1);
    EXPECT_EQ(reading.settings.portSwControl, 0);
}

// With both command-line choices set, the file's rate 300, port 5 and device are ignored and the
// current 57600, port 1 and /dev/ttyUSB0 remain.
TEST_F(OlvexSettingsFile, KeysTheCommandLineGaveAreNotRead)
{
    current.baudRate = 57600;
    current.devicePath = "/dev/ttyUSB0";
    const SettingsReading reading =
        read("[ComPort]\r\nBaudrate=300\r\nPortNumber=5\r\nDevice=/dev/other\r\n", {true, true});
    EXPECT_EQ(reading.settings.baudRate, 57600);
    EXPECT_EQ(reading.settings.portNumber, 1);
    EXPECT_EQ(reading.settings.devicePath, "/dev/ttyUSB0");
}

// The colour value is not a number, so reading fails after the name: Courier is taken, but size 20
// and rate 300 from later lines are not.
TEST_F(OlvexSettingsFile, AFontColourThatIsNoColourStopsAfterTheFontName)
{
    const SettingsReading reading =
        read("[TerminalFont]\r\nName=Courier\r\nColor=blue-ish\r\nSize=20\r\n[ComPort]\r\nBaudrate=300\r\n");
    ASSERT_TRUE(reading.error);
    EXPECT_EQ(reading.settings.fontName, "Courier");
    EXPECT_EQ(reading.settings.fontSize, 11) << "nothing after the colour is read";
    EXPECT_EQ(reading.settings.baudRate, 9600);
}

// FromFile keeps the file's PortNumber=5 and leaves the run's device out of it; Current writes the
// device actually used.
TEST_F(OlvexSettingsFile, APortGivenForOneRunLeavesTheFilesPortAlone)
{
    testsupport::writeFile(path(), "[ComPort]\r\nPortNumber=5\r\nDevice=\r\n");
    OlvexSettings used = current;
    used.portNumber = 1;
    used.devicePath = "/tmp/olvex-probe.x";
    // A fresh IniFile reads the file as it stands, so only the port keys can differ after saving.
    IniFile ini(path());
    writeSettings(ini, used, PortToSave::FromFile);
    ASSERT_TRUE(ini.save());
    const QByteArray written = testsupport::readFile(path());
    EXPECT_TRUE(written.contains("PortNumber=5\r\n")) << written.toStdString();
    EXPECT_FALSE(written.contains("olvex-probe")) << written.toStdString();

    // Read again after the first save, so the device written here replaces the empty one.
    IniFile chosen(path());
    writeSettings(chosen, used, PortToSave::Current);
    ASSERT_TRUE(chosen.save());
    EXPECT_TRUE(testsupport::readFile(path()).contains("Device=/tmp/olvex-probe.x\r\n"));
}

// A missing key means on; only an explicit 0 turns it off, and writing false stores it as 0.
TEST_F(OlvexSettingsFile, ReopeningOnReturnIsOnUnlessTheFileSwitchesItOff)
{
    EXPECT_TRUE(read("").settings.reopenOnReturn);
    EXPECT_TRUE(read("[ComPort]\r\nReopenOnReturn=1\r\n").settings.reopenOnReturn);
    EXPECT_FALSE(read("[ComPort]\r\nReopenOnReturn=0\r\n").settings.reopenOnReturn);

    OlvexSettings off = current;
    off.reopenOnReturn = false;
    IniFile ini(path());
    writeSettings(ini, off, PortToSave::Current);
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(testsupport::readFile(path()).contains("ReopenOnReturn=0\r\n"));
    EXPECT_FALSE(readSettings(IniFile(path()), current, {}).settings.reopenOnReturn);
}

// One table row: the two file keys and the hardware and software flow they are expected to
// produce.
struct FlowCase {
    const char *name;
    int flowControl;
    int swControl;
    comms::HardwareFlow hardware;
    comms::SoftwareFlow software;
};

class FlowKeys : public ::testing::TestWithParam<FlowCase> { };

TEST_P(FlowKeys, ChooseThePortsHandshake)
{
    const FlowCase &c = GetParam();
    // Both hardware lines on and software flow on transmit, so each row shows which part the keys
    // replace and which they leave alone.
    comms::PortSettings start;
    start.hardwareFlow = {true, true};
    start.softwareFlow = comms::SoftwareFlow::Transmit;
    const comms::PortSettings port = withFlowControl(start, c.flowControl, c.swControl);
    EXPECT_EQ(port.hardwareFlow, c.hardware);
    EXPECT_EQ(port.softwareFlow, c.software);
}

// Rows: flow key 0 clears everything whatever the software key; 1 with software 0 sets hardware
// {false, true} and keeps software; software 3 gives Both, 1 gives Receive; the unknown 9 keeps
// Transmit. Each instance is named by its row's name.
INSTANTIATE_TEST_SUITE_P(
    Table, FlowKeys,
    ::testing::Values(FlowCase {"OffWithSoftwareThree", 0, 3, {}, comms::SoftwareFlow::None},
                      FlowCase {"RtsCtsKeepsSoftware", 1, 0, {false, true}, comms::SoftwareFlow::Transmit},
                      FlowCase {"SoftwareBoth", 1, 3, {}, comms::SoftwareFlow::Both},
                      FlowCase {"SoftwareReceive", 7, 1, {}, comms::SoftwareFlow::Receive},
                      FlowCase {"UnknownSoftwareKeepsIt", 1, 9, {}, comms::SoftwareFlow::Transmit}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace olvex::shell
