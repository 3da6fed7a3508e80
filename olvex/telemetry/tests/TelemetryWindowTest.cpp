// The telemetry window on the simulated probe, through the real port layer.
#include "telemetry/Telemetrytest.h"

#include "common/Timings.h"
#include "comms/ComPort.h"
#include "comms/PortAccess.h"
#include "probesim/ProbeSimulator.h"
#include "probesim/TelemetryProbe.h"
#include "telemetry/TelemetrySession.h"
#include "testsupport/RecordingPortAccess.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestApplication.h"
#include "testsupport/WaitUntil.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace olvex::telemetry {
namespace {

// Time runs ten times faster; the probe streams 100 messages per (real)
// second, that is 10 per scaled tick.
class TelemetryWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::ensureApplication();
        timing::setTestScale(0.1);
    }
    static void TearDownTestSuite() { timing::setTestScale(1.0); }

    void start(probesim::TelemetryConfig config = {})
    {
        config.ratePerSecond = 100;
        probe = std::make_unique<probesim::TelemetryProbe>(config);
        probe->install(sim);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        access.port_.setDevicePath(QString::fromStdString(sim.devicePath()));
        access.port_.setHardwareFlow({false, false});
        access.port_.setSoftwareFlow(comms::SoftwareFlow::Both);
        QString portError;
        ASSERT_TRUE(access.port_.open(&portError)) << portError.toStdString();
        window = std::make_unique<TTelemetry>(access, messages, dir.path());
        window->show();
    }
    void TearDown() override
    {
        if (window && !window->session().testRunning())
            window->hide();
    }

    void click(const char *name) { window->findChild<QPushButton *>(QLatin1String(name))->click(); }
    QString box(const char *name) { return window->findChild<QLineEdit *>(QLatin1String(name))->text(); }
    bool ticked(const char *name) { return window->findChild<QCheckBox *>(QLatin1String(name))->isChecked(); }
    bool shown(const QString &text, int timeoutMs = 20000)
    {
        return testsupport::waitUntil(
            [&] {
                const auto texts = messages.texts();
                return std::find(texts.begin(), texts.end(), text) != texts.end();
            },
            timeoutMs);
    }

    QTemporaryDir dir;
    probesim::ProbeSimulator sim;
    std::unique_ptr<probesim::TelemetryProbe> probe;
    testsupport::RecordingPortAccess access;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<TTelemetry> window;
};

TEST_F(TelemetryWindow, CompleteTransmissionTest)
{
    start();
    EXPECT_EQ(access.port_.settings().softwareFlow, comms::SoftwareFlow::None);
    EXPECT_EQ(access.terminal, std::vector<bool> {false});
    click("ButtonStartTxTest");
    ASSERT_TRUE(shown("Telemetry Transmission Test Completed"));
    EXPECT_TRUE(ticked("EditTxIdentified") && ticked("EditTxCalibrations") && ticked("EditTxStatus"));
    EXPECT_EQ(box("EditTxNTxMessage"), "14"); // 11 commands, two channels, VT
    EXPECT_EQ(box("EditTxRxMessage"), "14");
    EXPECT_EQ(box("EditTxRxError"), "0");
    EXPECT_EQ(box("EditPercentageTxRx"), "100");
    EXPECT_EQ(sim.commandCount("CA"), 2u);
    EXPECT_EQ(sim.commands()[11].text, "CA 17"); // the last channel first
    click("ButtonQuitTelemetry");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(access.terminal, (std::vector<bool> {false, true}));
}

TEST_F(TelemetryWindow, OneLateReply)
{
    probesim::TelemetryConfig config;
    config.channels = {5};
    config.sizes = {20};
    start(config);
    sim.silence("VN", 1);
    click("ButtonStartTxTest");
    ASSERT_TRUE(shown("Telemetry Transmission Test Completed"));
    EXPECT_EQ(box("EditTxNTxMessage"), "14");
    EXPECT_EQ(box("EditTxRxMessage"), "13");
    EXPECT_EQ(box("EditTxRxError"), "1");
    EXPECT_EQ(box("EditPercentageTxRx"), "92");
}

TEST_F(TelemetryWindow, SilentProbeAndLeavingRefusedMeanwhile)
{
    start();
    sim.setSilent(true);
    click("ButtonStartTxTest");
    click("ButtonQuitTelemetry");
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(messages.texts(), (std::vector<QString> {"Abort test before exit", "Abort test before exit"}));
    ASSERT_TRUE(shown("Telemetry Transmission Test aborted"));
    EXPECT_EQ(sim.commandCount("STATUS"), 4u);
    EXPECT_EQ(messages.texts()[2], "Timeout error! Cmd[\x14]");
    EXPECT_EQ(box("EditTxRxError"), "4");
    EXPECT_EQ(box("EditPercentageTxRx"), "0");
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(access.terminal, (std::vector<bool> {false, true}));
}

class TelemetryReception : public TelemetryWindow, public ::testing::WithParamInterface<int> { };

TEST_P(TelemetryReception, TenMessagesPerTickWithoutLoss)
{
    probesim::TelemetryConfig config;
    config.format = GetParam();
    start(config);
    click("ButtonStartRxTest");
    ASSERT_TRUE(testsupport::waitUntil([&] { return box("EditDecodedMsg").toInt() >= 40; }, 20000));
    EXPECT_EQ(window->session().binaryFormat(), GetParam());
    EXPECT_EQ(box("EditRxMsgLenght"), "20");
    // The rate per tick is checked on scripted ticks: here the tick runs on
    // a scaled clock that a loaded machine stretches.
    EXPECT_EQ(box("EditRxPercentage"), "100");
    EXPECT_EQ(box("EditChkError"), "0");
    EXPECT_EQ(box("EditRxNSyncError"), "0");
    click("ButtonStopRxTest");
    ASSERT_TRUE(testsupport::waitUntil([&] { return sim.commandCount("VT") == 1; }, 5000));
    EXPECT_EQ(sim.commandCount("SO"), 1u);
    EXPECT_EQ(
        messages.texts(),
        (std::vector<QString> {"Telemetry Reception test aborted", "Telemetry Reception test aborted"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, TelemetryReception, ::testing::Values(5, 6),
                         [](const auto &testCase) { return "Format" + std::to_string(testCase.param); });

TEST_F(TelemetryWindow, CorruptedChecksAreCountedAndResynchronised)
{
    probesim::TelemetryConfig config;
    config.corruptEvery = 10;
    start(config);
    click("ButtonStartRxTest");
    ASSERT_TRUE(testsupport::waitUntil([&] { return box("EditDecodedMsg").toInt() >= 45; }, 20000));
    click("ButtonStopRxTest");
    const RxCounters &c = window->session().rx().counters();
    // Every tenth message fails its check; the decoder slides over it (a
    // channel byte that looks like the expected number fails its check too),
    // counts one sync error, or two when the search ran before the next
    // message was whole, and the search finds the next message.
    EXPECT_GE(c.syncErrors, 3);
    EXPECT_GE(c.checksumErrors, c.syncErrors / 2);
    EXPECT_GE(c.decoded, c.messages - 2 * c.syncErrors - 1);
    EXPECT_LT(c.quality, 100);
}

} // namespace
} // namespace olvex::telemetry
