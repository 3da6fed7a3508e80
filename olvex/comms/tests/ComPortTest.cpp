/*
 * GoogleTest cases that drive ComPort against pseudo-terminals: port names, failed opens, bytes
 * both ways, hang-up, rejected settings, and a parameterised flow-control case that reads the
 * applied termios settings back from the pseudo-terminal. QSignalSpy and the port's signals need a
 * Qt application, which each suite ensures before its first test.
 */
#include "comms/ComPort.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "testsupport/TestApplication.h"

#include <gtest/gtest.h>

#include "testsupport/PseudoTerminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using olvex::comms::ComPort;
using Pty = olvex::testsupport::PseudoTerminal;

namespace {

struct ComPortTest : ::testing::Test {
    static void SetUpTestSuite() { olvex::testsupport::ensureApplication(); }
};

} // namespace

TEST_F(ComPortTest, NamesOfNumberedPortsAndDevices)
{
    ComPort port;
    // Port numbers count from 1 and the device index from 0: on non-Windows systems, number 3 maps
    // to /dev/ttyS2.
    port.setPortNumber(3);
    EXPECT_EQ(port.displayName(), "COM3");
#ifdef Q_OS_WIN
    EXPECT_EQ(port.systemName(), "COM3");
#else
    EXPECT_EQ(port.systemName(), "/dev/ttyS2");
#endif
    // A device path replaces the number for both the shown and the system name.
    port.setDevicePath("/dev/pts/7");
    EXPECT_EQ(port.displayName(), "/dev/pts/7");
    EXPECT_EQ(port.systemName(), "/dev/pts/7");
}

TEST_F(ComPortTest, OpeningAMissingDeviceFailsWithAReasonAndStaysClosed)
{
    ComPort port;
    port.setDevicePath("/dev/olvex-no-such-port");
    QString error;
    EXPECT_FALSE(port.open(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(port.isOpen());
}

TEST_F(ComPortTest, CarriesBytesBothWaysOnAPseudoTerminal)
{
    Pty pty;
    ComPort port;
    port.setDevicePath(pty.path());
    port.setBaudRate(9600);
    ASSERT_TRUE(port.open());
    QSignalSpy received(&port, &ComPort::dataReceived);
    pty.write("FR 9.0\r\n");
    QByteArray got;
    // The eight bytes may arrive in several dataReceived chunks. Each round waits up to 100 ms and
    // rebuilds `got` from every captured signal, for at most 50 rounds, stopping at 8 bytes.
    for (int i = 0; i < 50 && got.size() < 8; ++i) {
        received.wait(100);
        got.clear();
        for (const auto &args : received)
            got += args[0].toByteArray();
    }
    EXPECT_EQ(got, "FR 9.0\r\n");
    // Bytes outside printable ASCII must reach the other end unchanged.
    EXPECT_TRUE(port.write("VT\n\x14\xB0"));
    QTRY_COMPARE_WITH_TIMEOUT(pty.received(), QByteArray("VT\n\x14\xB0"), 5000);
    // Checks that a refused modem-line request leaves the port open and reports no line status.
    EXPECT_FALSE(port.setDtr(true)) << "a pseudo-terminal has no DTR line";
    EXPECT_TRUE(port.isOpen()) << "a failed modem-line request is not a port failure";
    EXPECT_FALSE(port.lineStatus().available);
}

TEST_F(ComPortTest, VanishingDeviceClosesThePortAndSaysSoOnce)
{
    Pty pty;
    ComPort port;
    port.setDevicePath(pty.path());
    ASSERT_TRUE(port.open());
    QSignalSpy vanished(&port, &ComPort::vanished);
    QSignalSpy closed(&port, &ComPort::closed);
    pty.hangUp();
    EXPECT_TRUE(vanished.wait(3000));
    // Waits a little longer so that a second vanished() or closed() would be counted before
    // checking for exactly one.
    QTest::qWait(100);
    EXPECT_EQ(vanished.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.write("x"));
}

TEST_F(ComPortTest, SettingsThePortCannotApplyMakeOpenFailAndLeaveItClosed)
{
    // Each case spoils one field of otherwise working settings.
    struct Case {
        const char *label;
        void (*spoil)(olvex::comms::PortSettings &);
    };
    const Case cases[] = {
        {"negative baud rate", [](olvex::comms::PortSettings &s) { s.baudRate = -5; }},
        {"zero baud rate", [](olvex::comms::PortSettings &s) { s.baudRate = 0; }},
        {"four data bits", [](olvex::comms::PortSettings &s) { s.dataBits = 4; }},
        {"three stop bits", [](olvex::comms::PortSettings &s) { s.stopBits = 3; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Pty pty;
        ComPort port;
        olvex::comms::PortSettings settings;
        settings.devicePath = pty.path();
        settings.baudRate = 9600;
        // The port was open at a usable speed before: the old speed must not stay.
        port.setSettings(settings);
        ASSERT_TRUE(port.open());
        port.close();
        c.spoil(settings);
        port.setSettings(settings);
        // The spy is created after the first good open, so it counts only opened() signals from
        // the failing open.
        QSignalSpy opened(&port, &ComPort::opened);
        QString error;
        EXPECT_FALSE(port.open(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(opened.count(), 0);
        EXPECT_FALSE(port.write("x"));
    }

    // An open port refuses such a change and keeps what it runs with.
    Pty pty;
    ComPort port;
    port.setDevicePath(pty.path());
    port.setBaudRate(9600);
    ASSERT_TRUE(port.open());
    // A bad value on an open port is refused and leaves the running baud rate in place.
    EXPECT_FALSE(port.setBaudRate(-5));
    EXPECT_EQ(port.settings().baudRate, 9600);
    EXPECT_TRUE(port.isOpen());
}

namespace {

// Whether a pseudo-terminal of this system keeps CRTSCTS when asked to; the
// flow-control checks below tell "not applied" from "this line cannot".
bool pseudoTerminalsKeepRtsCts()
{
    Pty pty;
    // Opens the pseudo-terminal a second time, without making it the controlling terminal. A
    // failed open counts as not keeping the flag.
    const int fd = ::open(pty.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    termios settings {};
    ::tcgetattr(fd, &settings);
    settings.c_cflag |= CRTSCTS;
    ::tcsetattr(fd, TCSANOW, &settings);
    ::tcgetattr(fd, &settings);
    ::close(fd);
    // The flag read back after setting it shows whether this system's pseudo-terminals keep it.
    return (settings.c_cflag & CRTSCTS) != 0;
}

struct FlowCase {
    const char *label;
    olvex::comms::HardwareFlow hardware;
    olvex::comms::SoftwareFlow software;
};

// Lets GoogleTest print a case by its label rather than by its raw bytes.
void PrintTo(const FlowCase &c, std::ostream *out)
{
    *out << c.label;
}

class ComPortFlowTest : public ComPortTest, public ::testing::WithParamInterface<FlowCase> { };

} // namespace

TEST_P(ComPortFlowTest, AppliesTheChosenFlowControlAndReportsOnlyWhatIsInEffect)
{
    using olvex::comms::SoftwareFlow;
    const FlowCase &c = GetParam();
    Pty pty;
    ComPort port;
    olvex::comms::PortSettings settings;
    settings.devicePath = pty.path();
    settings.hardwareFlow = c.hardware;
    settings.softwareFlow = c.software;
    // These are the customary XON and XOFF codes; the test checks that they land in VSTART and
    // VSTOP.
    settings.xonChar = 0x11;
    settings.xoffChar = 0x13;
    port.setSettings(settings);
    // The spy exists before open(), because the notice is emitted while opening.
    QSignalSpy limited(&port, &ComPort::flowControlLimited);
    ASSERT_TRUE(port.open());

    const termios applied = pty.lineSettings();
    const bool rtsCtsPossible = pseudoTerminalsKeepRtsCts();
    const bool rtsCtsApplied = (applied.c_cflag & CRTSCTS) != 0;
    // RTS/CTS is expected only when it was chosen and the pseudo-terminal can keep it.
    EXPECT_EQ(rtsCtsApplied, c.hardware.rtsCts && rtsCtsPossible);
    const bool transmit = c.software == SoftwareFlow::Transmit || c.software == SoftwareFlow::Both;
    const bool receive = c.software == SoftwareFlow::Receive || c.software == SoftwareFlow::Both;
    EXPECT_EQ((applied.c_iflag & IXON) != 0, transmit);
    EXPECT_EQ((applied.c_iflag & IXOFF) != 0, receive);
    if (transmit || receive) {
        EXPECT_EQ(applied.c_cc[VSTART], 0x11);
        EXPECT_EQ(applied.c_cc[VSTOP], 0x13);
    }
    // DTR/DSR has no handshake of its own in termios: never reported as applied.
    EXPECT_EQ(port.flowState(), (rtsCtsApplied || transmit || receive) ? 1 : 0);

    // What cannot be honoured is said once, with the choice named.
    const bool honoured = !c.hardware.dtrDsr && (!c.hardware.rtsCts || rtsCtsPossible);
    EXPECT_EQ(port.flowControlNotice().isEmpty(), honoured) << port.flowControlNotice().toStdString();
    if (c.hardware.dtrDsr) {
        EXPECT_TRUE(port.flowControlNotice().contains("DTR/DSR"));
    }
    // ASSERT rather than EXPECT, because limited[0] is read just below.
    ASSERT_EQ(limited.count(), honoured ? 0 : 1);
    if (!honoured) {
        EXPECT_EQ(limited[0][0].toString(), port.flowControlNotice());
    }
    port.close();
    EXPECT_EQ(port.flowState(), 0) << "nothing is in effect on a closed port";
    // A reopen with the same settings must not repeat the notice.
    ASSERT_TRUE(port.open());
    EXPECT_EQ(limited.count(), honoured ? 0 : 1) << "not again at every reopen";
}

// The braces give the two hardware choices in the order that the labels name them. The last
// argument names each instance after its label.
INSTANTIATE_TEST_SUITE_P(
    Choices, ComPortFlowTest,
    ::testing::Values(FlowCase {"None", {}, olvex::comms::SoftwareFlow::None},
                      FlowCase {"RtsCts", {false, true}, olvex::comms::SoftwareFlow::None},
                      FlowCase {"DtrDsr", {true, false}, olvex::comms::SoftwareFlow::None},
                      FlowCase {"DtrDsrAndRtsCts", {true, true}, olvex::comms::SoftwareFlow::None},
                      FlowCase {"RtsCtsAndSoftwareBoth", {false, true}, olvex::comms::SoftwareFlow::Both},
                      FlowCase {"SoftwareReceive", {}, olvex::comms::SoftwareFlow::Receive},
                      FlowCase {"SoftwareTransmit", {}, olvex::comms::SoftwareFlow::Transmit}),
    [](const auto &testCase) { return std::string(testCase.param.label); });
