/*
 * Drives an AsciiSender against two kinds of far end: a pseudo-terminal whose received bytes are
 * compared with the file, and a simulated probe that can stop reading as a probe holding the line
 * does. Each test opens the fixture's ComPort on one of them, starts a transfer from a file in a
 * temporary directory and follows started, progress, waitingForProbe and finished through signal
 * spies. It then checks what arrived, bytesSent(), the wording of the finished message and who
 * holds the LinkOwner. Parameterised suites repeat the port-loss and link-holding checks for each
 * way a transfer can end.
 */
#include "transfer/AsciiSender.h"

#include "common/Timings.h"
#include "comms/LinkOwner.h"
#include "probesim/ProbeSimulator.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TestApplication.h"
#include "testsupport/WaitUntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace olvex;
using comms::ComPort;
using testsupport::PseudoTerminal;
using testsupport::waitUntil;
using transfer::AsciiSender;

namespace {

// `count` CR LF lines of `width` bytes each (line end included), with bytes
// above 0x7F in every line.
QByteArray textLines(int count, int width = 40)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        // For i = 7 the line begins "0007", a space, three bytes above 0x7F and a space, ten bytes
        // in all; from i = 10000 the number is wider, since rightJustified does not cut.
        QByteArray line = QByteArray::number(i).rightJustified(4, '0') + " \xe9\xb5\xff ";
        // leftJustified pads with 'x' to width − 2 without cutting, and CR LF brings the line to
        // width: 38 + 2 = 40 by default, so textLines(100, 1024) is exactly 102400 bytes.
        line = line.leftJustified(width - 2, 'x') + "\r\n";
        text += line;
    }
    return text;
}

class AsciiSenderTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any fixture builds its port, sender and timers.
    static void SetUpTestSuite() { testsupport::ensureApplication(); }

    QString writeFile(const QByteArray &contents, const QString &name = QStringLiteral("send.txt"))
    {
        // Files live in the fixture's temporary directory, which goes with the fixture; writing
        // the same name twice overwrites the first file.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when the function returns, so the contents are on disk before start()
        // reads them.
        file.write(contents);
        return path;
    }

    void openPort(qint32 baud)
    {
        comms::PortSettings settings;
        settings.devicePath = far.path();
        settings.baudRate = baud;
        settings.hardwareFlow = {};
        port.setSettings(settings);
        QString error;
        // An ASSERT in a helper ends only the helper; the calling test goes on and meets the
        // closed port in its own checks.
        ASSERT_TRUE(port.open(&error)) << error.toStdString();
    }

    // Starts sending `contents` and waits until the first line has gone out.
    void startAndWaitForFirstLine(const QByteArray &contents)
    {
        // The spy exists before start(), so the first progress, emitted later from the event loop,
        // cannot be missed by wait().
        QSignalSpy progress(&sender, &AsciiSender::progress);
        QString error;
        ASSERT_TRUE(sender.start(writeFile(contents), port, &error)) << error.toStdString();
        ASSERT_TRUE(progress.wait(5000));
    }

    // Members are destroyed in reverse order: the sender goes before the link owner it refers to,
    // and the port before the pseudo-terminal it is open on.
    QTemporaryDir dir;
    PseudoTerminal far;
    ComPort port;
    comms::LinkOwner linkOwner;
    AsciiSender sender {linkOwner};
};

} // namespace

TEST_F(AsciiSenderTest, FarEndReceivesExactlyTheFileAndProgressEndsAtTheTotal)
{
    // Every kind of line end, bytes above 0x7F, a line longer than one piece
    // and no line end at the very end.
    const QByteArray contents = QByteArray("first \xe9\xfc\x80\xff\r\n") + "lf only\n" + "cr only\r"
        + QByteArray(700, '\xb0') + "\r\n" + "\r\n" + "tail without end";
    openPort(115200);
    QSignalSpy started(&sender, &AsciiSender::started);
    QSignalSpy progress(&sender, &AsciiSender::progress);
    QSignalSpy finished(&sender, &AsciiSender::finished);
    const QString path = writeFile(contents);

    QString error;
    ASSERT_TRUE(sender.start(path, port, &error)) << error.toStdString();
    EXPECT_TRUE(sender.isSending());
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started[0][0].toString(), path);
    EXPECT_EQ(started[0][1].toLongLong(), contents.size());
    // started() is emitted inside start(), yet no byte may have reached the far end by then.
    EXPECT_TRUE(far.received().isEmpty()) << "start() returns before sending";

    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished[0][0].toBool()) << finished[0][1].toString().toStdString();
    EXPECT_FALSE(sender.isSending());
    // finished() can come before the pseudo-terminal side has collected the last bytes, so the
    // comparison first waits for the full count.
    ASSERT_TRUE(waitUntil([&] { return far.received().size() >= contents.size(); }));
    EXPECT_EQ(far.received(), contents);

    ASSERT_FALSE(progress.isEmpty());
    qint64 previous = 0;
    // Each step must rise above the one before and carry the file size as total; the last must
    // equal it.
    for (const QList<QVariant> &step : progress) {
        EXPECT_GT(step[0].toLongLong(), previous);
        EXPECT_EQ(step[1].toLongLong(), contents.size());
        previous = step[0].toLongLong();
    }
    EXPECT_EQ(previous, contents.size());
    EXPECT_EQ(sender.bytesSent(), contents.size());
}

TEST_F(AsciiSenderTest, EmptyFileCompletesWithoutSendingAnything)
{
    openPort(115200);
    QSignalSpy finished(&sender, &AsciiSender::finished);
    // An empty file still ends with success, a total of 0 and nothing on the line.
    ASSERT_TRUE(sender.start(writeFile({}), port));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_EQ(sender.totalBytes(), 0);
    EXPECT_TRUE(far.received().isEmpty());
}

TEST_F(AsciiSenderTest, RefusesToStartWithAReasonAndSendsNothing)
{
    const QString readable = writeFile(textLines(3));
    QSignalSpy started(&sender, &AsciiSender::started);
    QString error;

    // Refusals in turn: closed port, unreadable file, running transfer; the last two use an open
    // port so the port is not their reason.
    EXPECT_FALSE(sender.start(readable, port, &error)) << "port still closed";
    EXPECT_FALSE(error.isEmpty());

    openPort(115200);
    error.clear();
    EXPECT_FALSE(sender.start(dir.filePath("missing.txt"), port, &error));
    EXPECT_TRUE(error.contains("missing.txt")) << error.toStdString();
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(sender.isSending());

    const QByteArray running = textLines(20);
    ASSERT_TRUE(sender.start(writeFile(running, "running.txt"), port));
    error.clear();
    EXPECT_FALSE(sender.start(readable, port, &error)) << "a transfer is running";
    EXPECT_FALSE(error.isEmpty());

    // Created after the refused start, this spy can only catch the running transfer's own
    // finished().
    QSignalSpy finished(&sender, &AsciiSender::finished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished[0][0].toBool()) << "the refused start leaves the running transfer alone";
    ASSERT_TRUE(waitUntil([&] { return far.received().size() >= running.size(); }));
    // The far end gets the running file alone, nothing of the refused one.
    EXPECT_EQ(far.received(), running);
}

TEST_F(AsciiSenderTest, CancelStopsBeforeTheNextLineAndSaysSo)
{
    const QByteArray contents = textLines(200);
    openPort(115200);
    startAndWaitForFirstLine(contents);
    QSignalSpy progress(&sender, &AsciiSender::progress);
    QSignalSpy finished(&sender, &AsciiSender::finished);

    // finished() is counted right after, with no event loop run: it must already have been emitted
    // inside cancel().
    sender.cancel();
    ASSERT_EQ(finished.count(), 1) << "reported before cancel() returns";
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(finished[0][1].toString().contains("cancel")) << finished[0][1].toString().toStdString();
    EXPECT_FALSE(sender.isSending());

    const qint64 sent = sender.bytesSent();
    EXPECT_LT(sent, contents.size());
    ASSERT_TRUE(waitUntil([&] { return far.received().size() >= sent; }));
    // After the counted bytes have arrived, another 300 ms lets any byte handed out after the
    // cancel show up.
    QTest::qWait(300);
    EXPECT_EQ(far.received(), contents.left(sent)) << "nothing goes out after the cancel";
    // No event loop ran between this spy's creation and cancel(), so an empty spy means no
    // progress at all after the cancel.
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(finished.count(), 1);
}

enum class PortLoss { ClosedByUser, DeviceGone };

// Runs the port-loss check once for each PortLoss value.
class AsciiSenderPortLossTest : public AsciiSenderTest, public ::testing::WithParamInterface<PortLoss> { };

TEST_P(AsciiSenderPortLossTest, EndsTheTransferAtOnceWithTheReason)
{
    const QByteArray contents = textLines(200);
    openPort(115200);
    startAndWaitForFirstLine(contents);
    QSignalSpy finished(&sender, &AsciiSender::finished);

    // Closing our own side and the far end hanging up must each end the transfer, with a different
    // reason in the message.
    if (GetParam() == PortLoss::ClosedByUser)
        port.close();
    else
        far.hangUp();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); })) << "the transfer must not hang";
    EXPECT_FALSE(finished[0][0].toBool());
    const QString message = finished[0][1].toString();
    EXPECT_TRUE(message.contains(GetParam() == PortLoss::ClosedByUser ? "closed" : "went away"))
        << message.toStdString();
    EXPECT_FALSE(sender.isSending());
    EXPECT_LT(sender.bytesSent(), contents.size());
}

INSTANTIATE_TEST_SUITE_P(Ways, AsciiSenderPortLossTest,
                         ::testing::Values(PortLoss::ClosedByUser, PortLoss::DeviceGone),
                         [](const auto &testCase) {
                             // Names the instances after their case instead of a number.
                             return testCase.param == PortLoss::ClosedByUser ? "ClosedByUser" : "DeviceGone";
                         });

// The link is the transfer's from start() to finished(), whichever way it
// ends: a listener of finished() may start the next conversation at once.
enum class Ending { Completed, Cancelled, ClosedByUser, DeviceGone };

class AsciiSenderLinkTest : public AsciiSenderTest, public ::testing::WithParamInterface<Ending> { };

TEST_P(AsciiSenderLinkTest, HoldsTheLinkUntilItsEnd)
{
    // Three lines finish quickly on their own; two hundred keep the transfer running long enough
    // to end it the other ways.
    const QByteArray contents = textLines(GetParam() == Ending::Completed ? 3 : 200);
    openPort(115200);
    std::vector<comms::Conversation> holderAtFinish;
    // A same-thread connection, so the holder is read during the finished() emission itself.
    QObject::connect(&sender, &AsciiSender::finished, &sender,
                     [&] { holderAtFinish.push_back(linkOwner.holder()); });
    startAndWaitForFirstLine(contents);
    EXPECT_EQ(linkOwner.holder(), comms::Conversation::FileTransfer);

    switch (GetParam()) {
    case Ending::Completed:
        break;
    case Ending::Cancelled:
        sender.cancel();
        break;
    case Ending::ClosedByUser:
        port.close();
        break;
    case Ending::DeviceGone:
        far.hangUp();
        break;
    }
    ASSERT_TRUE(waitUntil([&] { return !holderAtFinish.empty(); }));
    // Exactly one entry, None: finished() came once, and only after the link had been given back.
    EXPECT_EQ(holderAtFinish, std::vector<comms::Conversation> {comms::Conversation::None});
    EXPECT_FALSE(linkOwner.isHeld());
}

INSTANTIATE_TEST_SUITE_P(Ways, AsciiSenderLinkTest,
                         ::testing::Values(Ending::Completed, Ending::Cancelled, Ending::ClosedByUser,
                                           Ending::DeviceGone));

TEST_F(AsciiSenderTest, RefusedWhileAnotherConversationHoldsTheLinkBeforeReadingTheFile)
{
    openPort(115200);
    // Another conversation takes the link before the sender tries.
    ASSERT_TRUE(linkOwner.tryTake(comms::Conversation::ProbeJob));
    QSignalSpy started(&sender, &AsciiSender::started);
    QString error;
    // A missing file shows that nothing was read: its error would name it.
    EXPECT_FALSE(sender.start(dir.filePath("missing.txt"), port, &error));
    EXPECT_EQ(error, comms::LinkOwner::busyText());
    // A readable file is refused the same way, with the same busy text.
    EXPECT_FALSE(sender.start(writeFile(textLines(3)), port, &error));
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(linkOwner.holder(), comms::Conversation::ProbeJob) << "the refusal leaves the holder alone";
    // Gives a transfer that started against the rule time to put bytes on the line.
    QTest::qWait(200);
    EXPECT_TRUE(far.received().isEmpty());

    // With the link free, the missing file is now the reason for refusal, and the link must be
    // left free.
    linkOwner.giveBack(comms::Conversation::ProbeJob);
    EXPECT_FALSE(sender.start(dir.filePath("missing.txt"), port, &error));
    EXPECT_FALSE(linkOwner.isHeld()) << "a file that cannot be read gives the link back";
}

TEST_F(AsciiSenderTest, LinesTakeAtLeastTheirWireTimePlusTheLineDelay)
{
    constexpr int lineCount = 6;
    constexpr int width = 60;
    const QByteArray contents = textLines(lineCount, width);
    openPort(9600);
    QSignalSpy finished(&sender, &AsciiSender::finished);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(sender.start(writeFile(contents), port));
    ASSERT_TRUE(finished.wait(20000));
    const qint64 elapsed = clock.elapsed();

    // 8N1: ten bits a character.
    const qint64 wireMillis = qint64(contents.size()) * 10 * 1000 / 9600;
    // Six lines of 60 bytes are 360 bytes: 360 × 10 × 1000 / 9600 = 375 ms of wire time, plus one
    // scaled line delay per line, measured from before start().
    const qint64 lower = wireMillis + lineCount * timing::scaled(timing::AsciiLineDelay).count();
    // Only a lower bound: scheduling can add time but never take it away.
    EXPECT_GE(elapsed, lower);
}

namespace {

// Sending to the simulated probe, which can stop reading as a probe holding
// the handshake does.
class AsciiSenderStallTest : public AsciiSenderTest {
protected:
    // A fresh simulated probe for every test, started before any port is opened on its device.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(probe.start(&error)) << error;
    }

    void openProbePort(qint32 baud)
    {
        comms::PortSettings settings;
        settings.devicePath = QString::fromStdString(probe.devicePath());
        settings.baudRate = baud;
        settings.hardwareFlow = {};
        port.setSettings(settings);
        QString error;
        ASSERT_TRUE(port.open(&error)) << error.toStdString();
    }

    QByteArray probeReceived() const
    {
        // Keeps only the byte values, dropping the times they arrived.
        QByteArray bytes;
        for (const probesim::TimedByte &b : probe.receivedBytes())
            bytes.append(char(b.value));
        return bytes;
    }

    // Waits until the sender has gone as far as the full line lets it.
    void waitForTheLineToFill()
    {
        // −1 forces a first look; the loop ends once bytesSent() has stood still across a 500 ms
        // wait.
        qint64 before = -1;
        while (sender.bytesSent() != before) {
            before = sender.bytesSent();
            QTest::qWait(500);
        }
    }

    probesim::ProbeSimulator probe;
};

} // namespace

TEST_F(AsciiSenderStallTest, ProbeReadingNothingForFiveSecondsSeesNoCompleteAndThenGetsTheWholeFile)
{
    // 100 kB at 115200 baud; long lines keep the line delays short beside the wire time.
    const QByteArray contents = textLines(100, 1024);
    // At ten bits a byte, 115200 baud carries 11520 bytes a second, so the file's 102400 bytes
    // need about 8.9 s of wire time.
    ASSERT_EQ(contents.size(), 102400);
    probe.stopReading();
    openProbePort(115200);
    QSignalSpy finished(&sender, &AsciiSender::finished);
    ASSERT_TRUE(sender.start(writeFile(contents), port));

    QElapsedTimer stall;
    stall.start();
    // Checked every 100 ms: at no point of the stall may the transfer finish or count the whole
    // file as sent.
    while (stall.elapsed() < 5000) {
        QTest::qWait(100);
        ASSERT_TRUE(finished.isEmpty())
            << "finished while the probe read nothing, after " << stall.elapsed() << " ms";
        ASSERT_LT(sender.bytesSent(), contents.size());
    }
    EXPECT_TRUE(probeReceived().isEmpty());
    EXPECT_TRUE(sender.isWaitingForProbe()) << "the stall outlasts the notice time";

    probe.resumeReading();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished[0][0].toBool()) << finished[0][1].toString().toStdString();
    // The exact success wording, with the byte count.
    EXPECT_EQ(finished[0][1].toString(), "Transfer complete: 102400 bytes sent");
    ASSERT_TRUE(waitUntil([&] { return probe.receivedBytes().size() >= size_t(contents.size()); }));
    EXPECT_EQ(probeReceived(), contents);
}

TEST_F(AsciiSenderStallTest, CompletesOnlyOnceTheProbeHasTakenEverything)
{
    // Far more than the pseudo-terminal holds, and a wire time far shorter
    // than the stall.
    const QByteArray contents = textLines(40, 1024);
    probe.stopReading();
    openProbePort(921600);
    QSignalSpy finished(&sender, &AsciiSender::finished);
    ASSERT_TRUE(sender.start(writeFile(contents), port));
    // Though the wire time of every byte has long passed, nothing may complete while the probe
    // reads nothing.
    QTest::qWait(4000);
    EXPECT_TRUE(finished.isEmpty()) << "reported at " << sender.bytesSent() << " bytes";
    EXPECT_TRUE(sender.isSending());

    probe.resumeReading();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000));
    EXPECT_TRUE(finished[0][0].toBool());
    ASSERT_TRUE(waitUntil([&] { return probe.receivedBytes().size() >= size_t(contents.size()); }));
    EXPECT_EQ(probeReceived(), contents);
}

TEST_F(AsciiSenderStallTest, ClosingThePortDuringAStallReportsTheBytesThatReallyLeft)
{
    const QByteArray contents = textLines(100, 1024);
    probe.stopReading();
    openProbePort(921600);
    QSignalSpy finished(&sender, &AsciiSender::finished);
    ASSERT_TRUE(sender.start(writeFile(contents), port));
    // The port is closed only once the sender has counted all that the held line lets through.
    waitForTheLineToFill();
    ASSERT_TRUE(finished.isEmpty());

    port.close();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_FALSE(finished[0][0].toBool());
    const qint64 sent = sender.bytesSent();
    const QString message = finished[0][1].toString();
    // The message must carry the same count that bytesSent() reports afterwards.
    EXPECT_TRUE(message.contains(QString("closed: %1 of 102400 bytes sent").arg(sent)))
        << message.toStdString();

    probe.resumeReading();
    // Not asserted, so a shortfall shows up in the comparison below with both counts in its
    // output.
    waitUntil([&] { return probe.receivedBytes().size() >= size_t(sent); });
    QTest::qWait(300);
    EXPECT_EQ(probeReceived(), contents.left(sent))
        << "counted " << sent << ", received " << probeReceived().size();
}

TEST_F(AsciiSenderStallTest, AHeldLineIsReportedAndCancelDropsWhatTheProbeHasNotTaken)
{
    // Scales the timings down tenfold so the held-line notice comes within the five-second wait;
    // set back to 1.0 right after cancel().
    timing::setTestScale(0.1);
    const QByteArray contents = textLines(60, 1024);
    probe.stopReading();
    openProbePort(921600);
    QSignalSpy waiting(&sender, &AsciiSender::waitingForProbe);
    QSignalSpy finished(&sender, &AsciiSender::finished);
    ASSERT_TRUE(sender.start(writeFile(contents), port));
    ASSERT_TRUE(waiting.wait(5000)) << "no notice of the held line";
    EXPECT_TRUE(waiting[0][0].toBool());
    EXPECT_TRUE(sender.isWaitingForProbe());
    EXPECT_TRUE(sender.isSending());

    sender.cancel();
    timing::setTestScale(1.0);
    // finished() was emitted inside cancel(), before any event loop ran.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
    const qint64 sent = sender.bytesSent();
    EXPECT_LT(sent, contents.size());
    EXPECT_TRUE(finished[0][1].toString().contains(
        QString("cancelled by the user: %1 of %2 bytes sent").arg(sent).arg(contents.size())))
        << finished[0][1].toString().toStdString();

    // What still waited for the probe does not reach it later. (A pseudo-
    // terminal counts its own buffer as sent and drops part of it.)
    probe.resumeReading();
    QTest::qWait(1000);
    const QByteArray received = probeReceived();
    // The probe may get fewer bytes than were counted but never more, and only a prefix of the
    // file.
    EXPECT_LE(received.size(), sent);
    EXPECT_EQ(received, contents.left(received.size()));
}
