/*
 * Tests PortReopener, which watches a ComPort and emits waitingStarted when the open port
 * vanishes. It then looks for the device at a timed interval, reopens the port with its old
 * settings and emits returned. A probe simulator behind a symbolic link in a temporary directory
 * plays the device. The fixture opens the port on it, can pull the device and plug it back in, and
 * checks the link with a "VT" prompt. Optional DevicePresence and LinkOwner arguments make
 * reopening wait until the device is listed and no conversation holds the link.
 */
#include "comms/PortReopener.h"

#include "common/Timings.h"
#include "comms/LinkOwner.h"
#include "testsupport/TestApplication.h"
#include "testsupport/WaitUntil.h"

#include <probesim/ProbeSimulator.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace olvex;
using comms::ComPort;
using comms::PortReopener;
using testsupport::waitUntil;

namespace {

// Device presence the test decides; the real device may be back or not.
struct FakePresence : comms::DevicePresence {
    // Counts every call so tests can wait for a number of looks, and reports presence only for the
    // expected path, and only while present is set.
    bool isPresent(const QString &systemName) const override
    {
        ++looks;
        return present && systemName == expected;
    }
    QString expected;
    bool present = false;
    mutable int looks = 0;
};

// A port on the simulator reached through a symbolic link that the
// simulator removes when the device vanishes and re-creates when it returns.
class PortReopenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureApplication();
        // TearDown sets the scale back to 1.0 so later tests run with normal timings.
        timing::setTestScale(0.05); // looks every 25 ms
        ASSERT_TRUE(dir.isValid());
        probesim::Config config;
        config.linkPath = linkPath().toStdString();
        simulator = std::make_unique<probesim::ProbeSimulator>(config);
        std::string error;
        ASSERT_TRUE(simulator->start(&error)) << error;
        // The fake answers true only for this path, which is also the path the port opens.
        presence.expected = linkPath();
        comms::PortSettings settings;
        settings.devicePath = linkPath();
        settings.baudRate = 38400;
        settings.stopBits = 2;
        port.setSettings(settings);
        QString reason;
        ASSERT_TRUE(port.open(&reason)) << reason.toStdString();
    }
    void TearDown() override { timing::setTestScale(1.0); }

    QString linkPath() const { return dir.filePath("probe"); }

    // The device goes away; the port has seen it once this returns.
    void pullDevice()
    {
        QSignalSpy vanished(&port, &ComPort::vanished);
        simulator->vanish();
        // Waits for the port's own vanished signal so that the reopener has seen the loss before
        // the test goes on.
        ASSERT_TRUE(vanished.wait(3000));
    }

    void plugDeviceBackIn()
    {
        std::string error;
        ASSERT_TRUE(simulator->start(&error)) << error;
        // Clears the simulator's record of received bytes so a test can check that reopening wrote
        // nothing.
        simulator->clearLog();
    }

    // Reply to "VT" through the port: the link to the probe works.
    QByteArray askForPrompt()
    {
        QByteArray got;
        const auto connection =
            QObject::connect(&port, &ComPort::dataReceived, [&got](const QByteArray &bytes) { got += bytes; });
        EXPECT_TRUE(port.write("VT\n"));
        // The probe's reply ends with the "cmd>" prompt; the connection is removed afterwards so
        // later data does not reach the lambda, which captures a local.
        waitUntil([&got] { return got.endsWith("cmd>"); }, 3000);
        QObject::disconnect(connection);
        return got;
    }

    QTemporaryDir dir;
    std::unique_ptr<probesim::ProbeSimulator> simulator;
    ComPort port;
    FakePresence presence;
};

} // namespace

TEST_F(PortReopenerTest, ReopensWithTheSameSettingsWhenTheDeviceReturnsUnderItsPathAndWritesNothing)
{
    PortReopener reopener(port);
    QSignalSpy started(&reopener, &PortReopener::waitingStarted);
    QSignalSpy returned(&reopener, &PortReopener::returned);
    const comms::PortSettings before = port.settings();
    pullDevice();
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started[0][0].toString(), linkPath());
    EXPECT_TRUE(reopener.isWaiting());

    QTest::qWait(200); // several looks find no device
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(returned.count(), 0);

    plugDeviceBackIn();
    ASSERT_TRUE(returned.wait(3000));
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(reopener.isWaiting());
    // The port reopened with the settings it had before the loss, not defaults.
    EXPECT_EQ(port.settings(), before);
    QTest::qWait(200);
    EXPECT_TRUE(simulator->receivedBytes().empty()) << "reopening writes nothing";
    // The exact reply shows that the reopened port reaches the probe.
    EXPECT_EQ(askForPrompt(), "\r\ncmd>");

    // A second loss is watched for as the first.
    pullDevice();
    plugDeviceBackIn();
    EXPECT_TRUE(returned.wait(3000));
    EXPECT_EQ(started.count(), 2);
}

TEST_F(PortReopenerTest, ReopensOnlyOnceTheDeviceIsPresentAndNoConversationHoldsTheLink)
{
    comms::LinkOwner owner;
    ASSERT_TRUE(owner.tryTake(comms::Conversation::CastUpload));
    // The lease is taken before the reopener exists, as an upload in progress would hold it when
    // the device is lost.
    PortReopener reopener(port, &presence, &owner);
    QSignalSpy returned(&reopener, &PortReopener::returned);
    pullDevice();
    plugDeviceBackIn();

    // The device node is there, but the machine does not list it yet.
    ASSERT_TRUE(waitUntil([this] { return presence.looks >= 3; }));
    EXPECT_FALSE(port.isOpen());

    // Listed, but the upload the loss ended still holds the link.
    presence.present = true;
    // Counting from the looks made so far, three more looks with the device listed must still not
    // reopen while the upload holds the link.
    const int looks = presence.looks;
    ASSERT_TRUE(waitUntil([&] { return presence.looks >= looks + 3; }));
    EXPECT_FALSE(port.isOpen());

    // Giving the link back is the last condition; the next look can reopen.
    owner.giveBack(comms::Conversation::CastUpload);
    ASSERT_TRUE(returned.wait(3000));
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(simulator->receivedBytes().empty());
}

TEST_F(PortReopenerTest, AWatchEndsWithoutReopeningWhenTheUserTakesThePortBack)
{
    struct Case {
        const char *name;
        std::function<void(PortReopener &, ComPort &)> act;
        bool portOpenAfter;
    };
    // Each act runs after the device is back but before it is listed, so only the act decides
    // whether the watch ends; the device is then listed to show that no reopen follows.
    const Case cases[] = {
        {"cancelled", [](PortReopener &r, ComPort &) { r.cancel(); }, false},
        {"option switched off", [](PortReopener &r, ComPort &) { r.setEnabled(false); }, false},
        {"settings changed", [](PortReopener &, ComPort &p) { p.setBaudRate(9600); }, false},
        {"opened by hand", [](PortReopener &, ComPort &p) { EXPECT_TRUE(p.open()); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the "opened by hand" case leaves the port open. The other cases leave it closed, so
        // it is opened again here so the next loss can be seen.
        if (!port.isOpen()) {
            ASSERT_TRUE(port.open());
        }
        PortReopener reopener(port, &presence);
        QSignalSpy ended(&reopener, &PortReopener::waitingEnded);
        QSignalSpy returned(&reopener, &PortReopener::returned);
        pullDevice();
        plugDeviceBackIn();
        c.act(reopener, port);
        presence.present = true;
        ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }, 3000));
        // Waits a little longer so that a late returned signal or a second waitingEnded would
        // still be counted.
        QTest::qWait(150);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(returned.count(), 0);
        EXPECT_FALSE(reopener.isWaiting());
        EXPECT_EQ(port.isOpen(), c.portOpenAfter);
        presence.present = false;
        // Settings naming only the link undo the 9600 baud of the "settings changed" case before
        // the next case opens the port.
        comms::PortSettings settings;
        settings.devicePath = linkPath();
        port.setSettings(settings);
    }
}

TEST_F(PortReopenerTest, NoWatchWhenSwitchedOffAndAClosingByHandIsNoLoss)
{
    PortReopener reopener(port);
    QSignalSpy started(&reopener, &PortReopener::waitingStarted);
    // The port is closed by hand while the option is still on, and that must not count as a loss.
    // Then the device is pulled with the option off, and that must not start a watch either.
    port.close();
    reopener.setEnabled(false);
    ASSERT_TRUE(port.open());
    pullDevice();
    plugDeviceBackIn();
    QTest::qWait(200);
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(PortReopenerTest, WaitingForTheReturnEndsAtTheDeadlineOrWhenThePortIsBack)
{
    PortReopener reopener(port);
    // With the port open, waitForReturn returns true at once even with a zero deadline.
    EXPECT_TRUE(reopener.waitForReturn(QDeadlineTimer(0))) << "open already";
    pullDevice();
    EXPECT_FALSE(reopener.waitForReturn(QDeadlineTimer(150)));
    EXPECT_TRUE(reopener.isWaiting()) << "the deadline ends the wait, not the watch";

    // The device is plugged back in from the event loop while waitForReturn blocks, so the single
    // shot fires only if the wait keeps processing events.
    QTimer::singleShot(100, [this] { plugDeviceBackIn(); });
    EXPECT_TRUE(reopener.waitForReturn(QDeadlineTimer(3000)));
    EXPECT_TRUE(port.isOpen());

    pullDevice();
    reopener.cancel();
    EXPECT_FALSE(reopener.waitForReturn(QDeadlineTimer(3000))) << "nothing to wait for";
}
