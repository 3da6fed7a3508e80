// The telemetry window on the simulated probe, through the real port layer.
#include "telemetry/Telemetrytest.h"

#include "MessageStream.h"
#include "common/Timings.h"
#include "comms/ComPort.h"
#include "comms/PortAccess.h"
#include "probesim/ProbeSimulator.h"
#include "probesim/TelemetryProbe.h"
#include "telemetry/TelemetryReport.h"
#include "telemetry/TelemetrySession.h"
#include "testsupport/RecordingPortAccess.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestApplication.h"
#include "testsupport/WaitUntil.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace olvex::telemetry {
namespace {

// The technician's hands: every message is recorded, and the one whose text
// is `heldText` stays open for `heldMs` (real time), its own event loop
// running meanwhile, as a modal box does.
class SlowHands : public MessageSink {
public:
    explicit SlowHands(testsupport::ScriptedMessages &record) : record_(record) { }
    MessageAnswer show(const Message &message) override
    {
        const MessageAnswer answer = record_.show(message);
        if (message.text == heldText && heldMs > 0) {
            QEventLoop box;
            QTimer::singleShot(std::exchange(heldMs, 0), &box, &QEventLoop::quit);
            box.exec();
            closedAt = record_.texts().size();
        }
        return answer;
    }
    QString heldText;
    int heldMs = 0;
    std::size_t closedAt = 0; // messages recorded when the box closed

private:
    testsupport::ScriptedMessages &record_;
};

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
        window = std::make_unique<TTelemetry>(access, hands, dir.path());
        window->show();
    }

    bool enabled(const char *name)
    {
        return window->findChild<QPushButton *>(QLatin1String(name))->isEnabled();
    }
    void TearDown() override
    {
        if (window && !window->session().testRunning())
            window->hide();
    }

    void click(const char *name) { window->findChild<QPushButton *>(QLatin1String(name))->click(); }
    QString box(const char *name) { return window->findChild<QLineEdit *>(QLatin1String(name))->text(); }
    bool ticked(const char *name) { return window->findChild<QCheckBox *>(QLatin1String(name))->isChecked(); }
    QString answer()
    {
        return window->findChild<QStatusBar *>(QStringLiteral("StatusBarProbeAnswerMessage"))
            ->currentMessage();
    }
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
    SlowHands hands {messages};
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
    ASSERT_TRUE(testsupport::waitUntil([&] { return messages.texts().size() == 2; }, 2000));
    EXPECT_EQ(messages.texts(), (std::vector<QString> {"Abort test before exit", "Abort test before exit"}));
    ASSERT_TRUE(shown("Telemetry Transmission Test aborted"));
    EXPECT_EQ(sim.commandCount("STATUS"), 4u);
    EXPECT_EQ(messages.texts()[2], "Timeout error! Cmd[<DC4>]");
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
    // The VT answer is the probe's, not stream bytes that arrived before VT
    // was sent and happen to hold "ER".
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return answer() == "PROBE CMD[VT<LF>] PROBE ANSWER: ER 000"; }, 5000))
        << answer().toStdString();
    EXPECT_EQ(
        messages.texts(),
        (std::vector<QString> {"Telemetry Reception test aborted", "Telemetry Reception test aborted"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, TelemetryReception, ::testing::Values(5, 6),
                         [](const auto &testCase) { return "Format" + std::to_string(testCase.param); });

class PortVanishing : public TelemetryWindow {
protected:
    // The probe's device disappears once `ready` holds; the test ends at
    // once with one message, and stays ended: a loop still running would
    // send again, count and time out within a few (scaled) seconds.
    void vanishWhen(const std::function<bool()> &ready, const QString &aborted)
    {
        ASSERT_TRUE(testsupport::waitUntil(ready, 20000));
        sim.vanish();
        ASSERT_TRUE(shown(aborted, 3000));
        EXPECT_FALSE(window->session().testRunning());
        EXPECT_FALSE(window->session().binaryMode());
        const std::vector<QString> boxes = allBoxes();
        EXPECT_FALSE(enabled("ButtonStartTxTest") || enabled("ButtonStartRxTest"));
        click("ButtonStartTxTest");
        reopen();
        QTest::qWait(800); // eight ticks, more than one reply time-out
        EXPECT_TRUE(sim.receivedBytes().empty());
        EXPECT_EQ(allBoxes(), boxes);
        ASSERT_EQ(messages.texts(), std::vector<QString> {aborted});
        EXPECT_EQ(messages.shown().front().title, "Error");
        EXPECT_TRUE(window->findChild<QPushButton *>(QStringLiteral("ButtonStartTxTest"))->isEnabled());
        EXPECT_TRUE(window->findChild<QPushButton *>(QStringLiteral("ButtonStartRxTest"))->isEnabled());
        EXPECT_TRUE(
            window->findChild<QPushButton *>(QStringLiteral("ButtonTelemetryTestReport"))->isEnabled());
        click("ButtonQuitTelemetry");
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(access.terminal, (std::vector<bool> {false, true}));
        EXPECT_EQ(messages.texts().size(), 1u);
    }

    // The device comes back and the port is opened again, as the user would.
    void reopen()
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !access.port_.isOpen(); }, 3000));
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        sim.clearLog();
        access.port_.setDevicePath(QString::fromStdString(sim.devicePath()));
        QString portError;
        ASSERT_TRUE(access.port_.open(&portError)) << portError.toStdString();
    }

    std::vector<QString> allBoxes()
    {
        std::vector<QString> texts;
        for (const QLineEdit *edit : window->findChildren<QLineEdit *>())
            texts.push_back(edit->text());
        return texts;
    }
};

TEST_F(PortVanishing, DuringATransmissionTest)
{
    start();
    click("ButtonStartTxTest");
    vanishWhen([&] { return sim.commandCount("SN") == 1; }, "Telemetry Transmission Test aborted");
}

TEST_F(PortVanishing, DuringAReceptionTest)
{
    start();
    click("ButtonStartRxTest");
    vanishWhen([&] { return box("EditDecodedMsg").toInt() >= 10; }, "Telemetry Reception test aborted");
    EXPECT_EQ(sim.commandCount("SO"), 0u);
}

// After "Stop Rx Test" the window still takes the probe off line: a
// vanishing port then ends that exchange without a word, and nothing of it
// reaches the port once it is opened again.
class PortVanishingAfterStop : public PortVanishing {
protected:
    void stopThenVanish(const std::function<bool()> &ready)
    {
        start();
        sim.silence("VT");
        click("ButtonStartRxTest");
        ASSERT_TRUE(testsupport::waitUntil([&] { return box("EditDecodedMsg").toInt() >= 10; }, 20000));
        click("ButtonStopRxTest");
        ASSERT_TRUE(testsupport::waitUntil(ready, 5000));
        sim.vanish();
        reopen();
        QTest::qWait(1200); // more than two reply time-outs
        EXPECT_TRUE(sim.receivedBytes().empty());
        EXPECT_EQ(
            messages.texts(),
            (std::vector<QString> {"Telemetry Reception test aborted", "Telemetry Reception test aborted"}));
        click("ButtonQuitTelemetry");
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(access.terminal, (std::vector<bool> {false, true}));
    }
};

TEST_F(PortVanishingAfterStop, BeforeTheProbeIsTakenOffLine)
{
    stopThenVanish([] { return true; });
}

TEST_F(PortVanishingAfterStop, WhileTheLastCommandWaitsForItsReply)
{
    stopThenVanish([&] { return sim.commandCount("VT") == 1; });
}

// The decoder's state after a block depends only on the bytes in the ring
// and where the blocks end, and the block matcher hands over exactly one
// message length at a time, each decoded before the next one is stored. So
// the window's counters are predicted exactly by the bytes it stored, handed
// to a decoder of their own in the same blocks.
RxCounters replayInBlocks(const RxDecoder &window)
{
    RxDecoder replay;
    replay.startTest();
    replay.setMessageFormat(window.format(), window.messageLength());
    replay.startBinaryPhase();
    const int length = window.messageLength();
    const auto *ring = reinterpret_cast<const char *>(window.ring().data());
    for (int at = 0; at + length <= window.writeIndex(); at += length) {
        replay.blockReceived(ring + at, length);
        test::decodeUntilIdle(replay);
    }
    return replay.counters();
}

// The same bytes in one delivery, as if the link had delivered them at once.
RxCounters decodeInOneDelivery(const RxDecoder &window)
{
    RxDecoder once;
    once.startTest();
    once.setMessageFormat(window.format(), window.messageLength());
    once.startBinaryPhase();
    once.blockReceived(reinterpret_cast<const char *>(window.ring().data()), window.writeIndex());
    test::decodeUntilIdle(once);
    return once.counters();
}

// Sizes of the messages the probe streams, in order.
std::vector<int> messageSizes(const probesim::TelemetryConfig &config, int length, int count)
{
    std::vector<int> sizes;
    for (int n = 1; n <= count; ++n)
        sizes.push_back(config.dropByteEvery > 0 && n % config.dropByteEvery == 0 ? length - 1 : length);
    return sizes;
}

class TelemetryFaults : public TelemetryWindow {
protected:
    // Runs a reception test until `decoded` messages are decoded and stops it.
    void receive(const probesim::TelemetryConfig &faults, int decoded,
                 const std::function<void()> &beforeStop = {})
    {
        config = faults;
        start(faults);
        click("ButtonStartRxTest");
        ASSERT_TRUE(testsupport::waitUntil([&] { return box("EditDecodedMsg").toInt() >= decoded; }, 20000));
        if (beforeStop)
            beforeStop();
        click("ButtonStopRxTest");
        ASSERT_TRUE(testsupport::waitUntil([&] { return sim.commandCount("VT") == 1; }, 5000));
    }

    // Every byte the probe streamed up to the window's write position reached
    // the ring, in order, and the counters are those the stored bytes predict.
    void expectStoredAsStreamed()
    {
        const RxDecoder &rx = window->session().rx();
        const int length = rx.messageLength();
        std::string sent;
        for (const probesim::TimedByte &b : sim.sentBytes())
            sent += char(b.value);
        const std::string lastCa = "CA 4 0 1 9 0\r\n\r\nER 000\r\n"; // then the stream
        const std::size_t stream = sent.find(lastCa);
        ASSERT_NE(stream, std::string::npos);
        ASSERT_EQ(rx.writeIndex() % length, 0);
        ASSERT_LT(rx.writeIndex(), RingSize);
        const std::string stored(reinterpret_cast<const char *>(rx.ring().data()),
                                 std::size_t(rx.writeIndex()));
        EXPECT_EQ(stored, sent.substr(stream + lastCa.size(), stored.size()));

        const RxCounters &c = rx.counters();
        const RxCounters r = replayInBlocks(rx);
        EXPECT_EQ(c.bytes, rx.writeIndex());
        EXPECT_EQ(c.messages, rx.writeIndex() / length);
        EXPECT_EQ(c.decoded, r.decoded);
        EXPECT_EQ(c.checksumErrors, r.checksumErrors);
        EXPECT_EQ(c.syncErrors, r.syncErrors);
        EXPECT_EQ(c.timeouts, r.timeouts);
        EXPECT_EQ(c.messageTimeStamp, r.messageTimeStamp);
    }

    // Messages wholly in the ring, and the last one's end.
    std::pair<int, int> wholeMessages()
    {
        const RxDecoder &rx = window->session().rx();
        int whole = 0;
        int end = 0;
        for (const int size : messageSizes(config, rx.messageLength(), 2000)) {
            if (end + size > rx.writeIndex())
                break;
            end += size;
            ++whole;
        }
        return {whole, end};
    }

    const RxCounters &counters() { return window->session().rx().counters(); }

    probesim::TelemetryConfig config;
};

TEST_F(TelemetryFaults, CorruptedChecks)
{
    probesim::TelemetryConfig faults;
    faults.corruptEvery = 10;
    receive(faults, 45);
    expectStoredAsStreamed();
    // Each corrupted message is one check error where it starts; the slide
    // over its bytes (a channel byte that looks like the expected number
    // fails its check as well) ends in one sync error once the next message
    // is whole, and the search finds that message at once.
    const auto [whole, end] = wholeMessages();
    const int corrupted = whole / 10;
    const RxCounters &c = counters();
    EXPECT_EQ(c.decoded, whole - corrupted);
    EXPECT_EQ(c.syncErrors, corrupted - (whole % 10 == 0 ? 1 : 0));
    EXPECT_GE(c.checksumErrors, corrupted);
    EXPECT_EQ(c.timeouts, 0);
}

TEST_F(TelemetryFaults, SequenceGap)
{
    probesim::TelemetryConfig faults;
    faults.sequenceGapAt = 20;
    receive(faults, 30);
    expectStoredAsStreamed();
    // Message 21 comes with a number one too high. The slide that starts on
    // it reaches its sync error only when message 22 is whole, and the search
    // starts one byte into message 21: message 21 is lost, 22 is decoded.
    const auto [whole, end] = wholeMessages();
    ASSERT_GE(whole, 22);
    const RxCounters &c = counters();
    EXPECT_EQ(c.decoded, whole - 1);
    EXPECT_EQ(c.syncErrors, 1);
    EXPECT_LT(c.checksumErrors, window->session().rx().messageLength())
        << "only bytes of message 21 can be taken for a start";
    EXPECT_EQ(c.timeouts, 0);
}

TEST_F(TelemetryFaults, FirstMessageIsNot47)
{
    probesim::TelemetryConfig faults;
    faults.firstSequence = 120;
    // A tick after the first decoded message, for the quality figure.
    receive(faults, 2, [&] {
        const int elapsed = box("EditRxElapsedTime").toInt();
        ASSERT_TRUE(testsupport::waitUntil([&] { return box("EditRxElapsedTime").toInt() > elapsed; }, 5000));
    });
    expectStoredAsStreamed();
    // Nothing is decoded before the 56th message (120 ... 127, 0 ... 46 come
    // first); the misses before the first decoded message are cleared.
    const auto [whole, end] = wholeMessages();
    const RxCounters &c = counters();
    EXPECT_EQ(c.decoded, whole - 55);
    EXPECT_EQ(c.syncErrors, 0);
    EXPECT_EQ(c.checksumErrors, 0);
    EXPECT_EQ(c.timeouts, 0);
    EXPECT_EQ(c.quality, 100);
}

TEST_F(TelemetryFaults, DroppedBytes)
{
    probesim::TelemetryConfig faults;
    faults.dropByteEvery = 10;
    faults.format = 5;
    receive(faults, 45);
    expectStoredAsStreamed();
    // A short message fails its check (its last byte is the next message's
    // first); the slide reaches its sync error one byte after the next
    // message is whole, so the search always finds that message: one message
    // lost per dropped byte. Only the last short message may still wait for
    // that byte when the test stops.
    const auto [whole, end] = wholeMessages();
    const int shortOnes = whole / 10;
    // The message after the last short one is whole but nothing follows it.
    const bool successorWaits = whole == shortOnes * 10 + 1 && window->session().rx().writeIndex() == end;
    const bool lastShortOpen = whole == shortOnes * 10 || successorWaits;
    const RxCounters &c = counters();
    EXPECT_EQ(c.decoded, whole - shortOnes - (successorWaits ? 1 : 0));
    EXPECT_EQ(c.syncErrors, shortOnes - (lastShortOpen ? 1 : 0));
    EXPECT_GE(c.checksumErrors, shortOnes);
    EXPECT_EQ(c.timeouts, 0);
}

TEST_F(TelemetryFaults, PendingSearchLosesOneMoreMessageThanOneDelivery)
{
    probesim::TelemetryConfig faults;
    faults.corruptEvery = 10;
    faults.dropByteEvery = 11;
    receive(faults, 30);
    expectStoredAsStreamed();
    // Message 10 is corrupted and 11 is short: when the slide over 10 ends,
    // message 12 is not yet whole, so the search stays pending; the next
    // pass finds 12 and steps one byte past it (12 is lost), the pass after
    // counts one more sync error and finds 13. With all bytes at once the
    // search finds 12 straight away.
    const auto [whole, end] = wholeMessages();
    ASSERT_GE(whole, 14);
    ASSERT_LT(whole, 99) << "messages 99 and 100 would make a second pending search";
    const RxCounters &c = counters();
    const RxCounters once = decodeInOneDelivery(window->session().rx());
    EXPECT_EQ(c.decoded, once.decoded - 1);
    EXPECT_EQ(c.syncErrors, once.syncErrors + 1);
}

TEST_F(TelemetryFaults, SilentLinkShowsNoData)
{
    probesim::TelemetryConfig faults;
    faults.silentLink = true;
    start(faults);
    click("ButtonStartRxTest");
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return answer() == "PROBE CMD[OL] PROBE ANSWER: Binary RealTime Data Format 6"; }, 20000));
    // The first no-data check comes three seconds into the binary phase; a
    // link that delivers nothing produces no time-out.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return answer() == "PROBE CMD[OL] PROBE ANSWER: No Data"; }, 2000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return box("EditRxElapsedTime").toInt() >= 5; }, 2000));
    EXPECT_EQ(box("EditRxNRxMsg"), "0");
    EXPECT_EQ(box("EditDecodedMsg"), "0");
    EXPECT_EQ(box("EditRxNRxError"), "0");
    EXPECT_EQ(box("EditRxTransferRate"), "0");
    EXPECT_EQ(box("EditRxPercentage"), "0");
    EXPECT_TRUE(messages.texts().empty());
    click("ButtonStopRxTest");
    ASSERT_TRUE(testsupport::waitUntil([&] { return sim.commandCount("VT") == 1; }, 5000));
    EXPECT_EQ(
        messages.texts(),
        (std::vector<QString> {"Telemetry Reception test aborted", "Telemetry Reception test aborted"}));
}

// A box left open mid-test holds nothing back: the test runs on inside the
// box's own event loop.
TEST_F(TelemetryFaults, ReceptionLosesNothingWhileABoxStaysOpenTenSeconds)
{
    hands.heldText = "Abort test before exit";
    hands.heldMs = 1000; // ten scaled seconds
    receive({}, 10, [&] {
        const int before = box("EditDecodedMsg").toInt();
        click("ButtonQuitTelemetry");
        ASSERT_TRUE(testsupport::waitUntil([&] { return hands.heldMs == 0 && hands.closedAt > 0; }, 5000));
        EXPECT_GE(box("EditDecodedMsg").toInt(), before + 50) << "decoding went on behind the box";
    });
    // Every message the probe streamed up to the write position was stored
    // and decoded, without a single error.
    expectStoredAsStreamed();
    const auto [whole, end] = wholeMessages();
    EXPECT_EQ(counters().decoded, whole);
    EXPECT_EQ(counters().timeouts + counters().syncErrors + counters().checksumErrors, 0);
}

TEST_F(TelemetryWindow, TransmissionWithABoxOpenTwelveSecondsEndsAtFullQuality)
{
    start();
    hands.heldText = "Abort test before exit";
    hands.heldMs = 1200;
    click("ButtonStartTxTest");
    ASSERT_TRUE(testsupport::waitUntil([&] { return sim.commandCount("PI") == 1; }, 5000));
    click("ButtonQuitTelemetry");
    ASSERT_TRUE(shown("Telemetry Transmission Test Completed", 30000));
    EXPECT_EQ(box("EditTxRxError"), "0");
    EXPECT_EQ(box("EditPercentageTxRx"), "100");
    EXPECT_EQ(box("EditTxNTxMessage"), "14");
}

// Stop against a silent probe: the command under way is not sent again and
// no time-out box follows the aborted message.
TEST_F(TelemetryWindow, StopAgainstASilentProbeThenSilence)
{
    start();
    sim.setSilent(true);
    click("ButtonStartTxTest");
    QTest::qWait(250);
    click("ButtonStopTxTest");
    ASSERT_TRUE(testsupport::waitUntil([&] { return messages.texts().size() == 2; }, 3000));
    sim.clearLog();
    QTest::qWait(2000); // twenty scaled seconds
    EXPECT_TRUE(sim.receivedBytes().empty());
    EXPECT_EQ(messages.texts(),
              (std::vector<QString> {"Telemetry Transmission Test aborted",
                                     "Telemetry Transmission Test aborted"}));
}

TEST_F(TelemetryWindow, AReportWriteThatFailsThenSucceedsListsEveryAnswer)
{
    start();
    click("ButtonStartTxTest");
    ASSERT_TRUE(shown("Telemetry Transmission Test Completed"));
    const QString path = dir.filePath(QLatin1String(ReportFileName));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(ReportFileName)));
    click("ButtonTelemetryTestReport");
    ASSERT_TRUE(QDir(dir.path()).rmdir(QLatin1String(ReportFileName)));
    click("ButtonTelemetryTestReport");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray report = file.readAll();
    EXPECT_TRUE(report.contains("LOGGED MESSAGEs {14}")) << report.toStdString();
    EXPECT_EQ(report.count("PROBE CMD["), 14);
}

// Replies 6 s late: the late answer to "DF 06" is taken for the answer to
// "DF 05", and the test ends with that command's time-out message.
TEST_F(TelemetryWindow, ReceptionOnALinkWithLateRepliesEndsWithAMessage)
{
    start();
    sim.setReplyDelay(std::chrono::milliseconds(600)); // six scaled seconds
    click("ButtonStartRxTest");
    ASSERT_TRUE(shown("Telemetry Reception test aborted", 2500)); // 25 scaled seconds
    EXPECT_EQ(messages.texts().front(), "Timeout error! Cmd[DF 05<LF>]");
}

// The window holds the probe link from showing to closing.
TEST_F(TelemetryWindow, HoldsTheLinkWhileShownAndIsRefusedWhileAnotherHoldsIt)
{
    start();
    EXPECT_EQ(access.linkOwner_.holder(), comms::Conversation::TelemetryTest);
    click("ButtonStartTxTest");
    ASSERT_TRUE(shown("Telemetry Transmission Test Completed"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(access.linkOwner_.isHeld());

    // Shown again while another conversation talks to the probe: refused
    // before anything reaches the port or the terminal.
    ASSERT_TRUE(access.linkOwner_.tryTake(comms::Conversation::ProbeJob));
    sim.clearLog();
    messages.clear();
    access.terminal.clear();
    window->show();
    ASSERT_TRUE(shown(comms::LinkOwner::busyText(), 2000));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(access.terminal.empty());
    EXPECT_EQ(access.linkOwner_.holder(), comms::Conversation::ProbeJob);
    access.linkOwner_.giveBack(comms::Conversation::ProbeJob);
    window->show();
    EXPECT_EQ(access.linkOwner_.holder(), comms::Conversation::TelemetryTest);
    click("ButtonQuitTelemetry");
    EXPECT_FALSE(access.linkOwner_.isHeld());
}

} // namespace
} // namespace olvex::telemetry
