/*
 * Tests the status-light panel against a LineStatusMonitor watching a port opened on a
 * pseudo-terminal. Each test drives the monitor in one of two ways: by emitting its linesChanged
 * signal directly, or by real traffic through the port and the pseudo-terminal's far end. It then
 * reads back which named lights are lit and what accessible names they report. litLights turns the
 * panel state into a space-separated string in panel order, so expected outcomes compare as plain
 * text.
 */
#include "portui/StatusLights.h"

#include "common/Timings.h"
#include "portui/StatusLight.h"
#include "testsupport/Accessibility.h"
#include "testsupport/NamedChild.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TestApplication.h"
#include "testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace olvex;
using comms::LineStatus;
using comms::LineStatusMonitor;
using portui::StatusLight;
using portui::StatusLights;
using testsupport::waitUntil;

namespace {

// Object names in panel order; litLights strips the shared prefix and walks this list, so this
// order fixes the order of every expected string.
const QStringList AllLights = {"ApdStatusLightDSR", "ApdStatusLightTX", "ApdStatusLightRX",
                               "ApdStatusLightCTS", "ApdStatusLightDCD"};

class StatusLightsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::ensureApplication(); }

    // ASSERT_TRUE stops the test here if the pseudo-terminal's path cannot be opened, so no test
    // runs against a closed port.
    void SetUp() override
    {
        port.setDevicePath(far.path());
        QString error;
        ASSERT_TRUE(port.open(&error)) << error.toStdString();
        lights.attach(monitor);
    }

    StatusLight &light(const QString &name) const
    {
        return testsupport::namedChild<StatusLight>(lights, name);
    }

    // Which lights are lit, as "DSR TX ..." in panel order.
    QString litLights() const
    {
        QStringList lit;
        for (const QString &name : AllLights) {
            if (light(name).isLit())
                lit.append(name.mid(QStringLiteral("ApdStatusLight").size()));
        }
        return lit.join(' ');
    }

    testsupport::PseudoTerminal far;
    comms::ComPort port;
    // Members are built in declaration order, so the port exists before the monitor is built from
    // it, and they are destroyed in reverse.
    LineStatusMonitor monitor {port};
    StatusLights lights;
};

} // namespace

TEST_F(StatusLightsTest, FiveNamedLightsWithCaptionsFitTheToolbar)
{
    EXPECT_EQ(lights.width(), 232);
    for (const QString &name : AllLights) {
        SCOPED_TRACE(name.toStdString());
        const QString caption = name.mid(QStringLiteral("ApdStatusLight").size());
        EXPECT_EQ(testsupport::accessibleName(&light(name)), caption + " off");
        EXPECT_FALSE(light(name).accessibleDescription().isEmpty());
    }
    EXPECT_TRUE(light("ApdStatusLightDSR").font().bold());
    EXPECT_FALSE(light("ApdStatusLightCTS").font().bold());
}

TEST_F(StatusLightsTest, ModemLightsShowEachLineOnlyWhenTheStatusIsAvailable)
{
    struct Case {
        LineStatus status;
        QString lit;
    };
    // Fields are available, dsr, cts, dcd. With available false, nothing lights even though all
    // three lines are set. TX and RX never appear because no data moves.
    const std::vector<Case> cases = {
        {{true, true, false, false}, "DSR"}, {{true, false, true, false}, "CTS"},
        {{true, false, false, true}, "DCD"}, {{true, true, true, true}, "DSR CTS DCD"},
        {{false, true, true, true}, ""},     {{true, false, false, false}, ""},
    };
    monitor.setMonitoring(true);
    for (const Case &c : cases) {
        emit monitor.linesChanged(c.status);
        EXPECT_EQ(litLights(), c.lit) << c.status.available << c.status.dsr << c.status.cts << c.status.dcd;
    }
    // The lit state also changes the accessible name from "DSR off" to "DSR on".
    emit monitor.linesChanged({true, true, false, false});
    EXPECT_EQ(testsupport::accessibleName(&light("ApdStatusLightDSR")), "DSR on");
}

TEST_F(StatusLightsTest, OnAPseudoTerminalModemLightsStayDarkAndTrafficFlashes)
{
    monitor.setMonitoring(true);
    // Waiting three poll intervals lets the monitor read the pseudo-terminal's actual line state
    // more than once before the check.
    QTest::qWait(3 * int(timing::LineStatusPoll.count()));
    EXPECT_EQ(litLights(), "") << "a pseudo-terminal has no modem lines";

    // Checked from inside the notification, so a slow machine cannot let the
    // flash end before the test looks.
    bool txLitOnSend = false;
    bool rxLitOnReceive = false;
    QObject::connect(&monitor, &LineStatusMonitor::sent,
                     [&] { txLitOnSend = light("ApdStatusLightTX").isLit(); });
    QObject::connect(&monitor, &LineStatusMonitor::received,
                     [&] { rxLitOnReceive = light("ApdStatusLightRX").isLit(); });

    // The TX check expects the light to be lit by the time write returns, inside the sent
    // notification.
    ASSERT_TRUE(port.write("x"));
    EXPECT_TRUE(txLitOnSend);
    EXPECT_TRUE(waitUntil([&] { return !light("ApdStatusLightTX").isLit(); })) << "the flash ends";

    // Data written at the far end arrives through the event loop, so both the RX flag and the
    // flash's end are waited for.
    far.write("y");
    EXPECT_TRUE(waitUntil([&] { return rxLitOnReceive; }));
    EXPECT_TRUE(waitUntil([&] { return !light("ApdStatusLightRX").isLit(); }));
    EXPECT_EQ(litLights(), "");
}

TEST_F(StatusLightsTest, SwitchingMonitoringOffDarkensEveryLightAtOnce)
{
    monitor.setMonitoring(true);
    emit monitor.linesChanged({true, true, true, true});
    ASSERT_TRUE(port.write("x"));
    // RX stays dark because nothing was received; the four forced and flashed lights are all lit
    // before monitoring stops.
    ASSERT_EQ(litLights(), "DSR TX CTS DCD");

    monitor.setMonitoring(false);
    // Checked without waiting, so the TX flash must be cut short rather than left to run out.
    EXPECT_EQ(litLights(), "");
    EXPECT_EQ(testsupport::accessibleName(&light("ApdStatusLightTX")), "TX off");
}
