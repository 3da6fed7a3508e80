/*
 * Runs a real AsciiSender over a ComPort opened on a pseudo-terminal and checks what the status
 * window shows at the start, during the transfer, after Cancel, while flow control holds the line,
 * and when the port closes. SetUp opens the port on the pseudo-terminal's path with hardware flow
 * off. startSending writes a temporary file of fixed-length lines and starts the sender on it. The
 * members are built in declaration order, so the sender exists before the window that watches it,
 * and the window is destroyed before it.
 */
#include "portui/ProtocolStatusWindow.h"

#include "common/Timings.h"
#include "comms/LinkOwner.h"
#include "testsupport/Accessibility.h"
#include "testsupport/NamedChild.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TestApplication.h"
#include "testsupport/WaitUntil.h"
#include "transfer/AsciiSender.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace olvex;
using portui::ProtocolStatusWindow;
using testsupport::waitUntil;
using transfer::AsciiSender;

namespace {

class ProtocolStatusWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::ensureApplication(); }

    void SetUp() override
    {
        comms::PortSettings settings;
        settings.devicePath = far.path();
        settings.hardwareFlow = {};
        port.setSettings(settings);
        QString error;
        ASSERT_TRUE(port.open(&error)) << error.toStdString();
    }

    void startSending(int lineCount)
    {
        const QString path = dir.filePath("probe-setup.txt");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each line is "SET LINE " (9 bytes), 30 digits and CR LF, 41 bytes in all, so 3 lines
        // make the 123 bytes the first test expects.
        for (int i = 0; i < lineCount; ++i)
            file.write("SET LINE " + QByteArray::number(i).rightJustified(30, '0') + "\r\n");
        file.close();
        QString error;
        ASSERT_TRUE(sender.start(path, port, &error)) << error.toStdString();
    }

    template <typename W> W *field(const char *name) const
    {
        return &testsupport::namedChild<W>(window, QString::fromLatin1(name));
    }

    QString text(const char *name) const { return field<QLineEdit>(name)->text(); }

    QTemporaryDir dir;
    testsupport::PseudoTerminal far;
    comms::ComPort port;
    comms::LinkOwner linkOwner;
    // The sender is built on linkOwner, and the window takes the sender, so both must be declared
    // after the objects they refer to.
    AsciiSender sender {linkOwner};
    ProtocolStatusWindow window {sender};
};

} // namespace

TEST_F(ProtocolStatusWindowTest, AppearsCentredWhenSendingStartsAndStaysToReportTheEnd)
{
    EXPECT_FALSE(window.isVisible());
    QSignalSpy finished(&sender, &AsciiSender::finished);
    startSending(3);

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Protocol Status");
    const QPoint desktopCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // A two-pixel allowance covers rounding when the window is centred on the screen's available
    // area.
    EXPECT_LE((window.frameGeometry().center() - desktopCentre).manhattanLength(), 2);
    EXPECT_EQ(text("ProtocolFileName"), "probe-setup.txt");
    // Zero bytes are shown because onStarted refreshes before any data has left the port.
    EXPECT_EQ(text("ProtocolBytes"), "0 of 123");
    EXPECT_TRUE(field<QPushButton>("ButtonCancel")->isVisible());
    EXPECT_FALSE(field<QPushButton>("ButtonClose")->isVisible());

    ASSERT_TRUE(finished.wait(10000));
    // The count is final only because onFinished refreshes once more after stopping the timer.
    EXPECT_EQ(text("ProtocolBytes"), "123 of 123") << "refreshed once more at the end";
    EXPECT_EQ(text("ProtocolPercent"), "100%");
    EXPECT_EQ(field<QProgressBar>("ProtocolProgress")->value(), 100);
    EXPECT_EQ(field<QLabel>("ProtocolResult")->text(), finished[0][1].toString());
    EXPECT_TRUE(window.isVisible()) << "the user closes it";
    EXPECT_FALSE(field<QPushButton>("ButtonCancel")->isVisible());

    field<QPushButton>("ButtonClose")->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ProtocolStatusWindowTest, ShowsProgressWhileSendingAndCancelStopsTheTransfer)
{
    startSending(400);
    const auto sentShown = [&] { return text("ProtocolBytes").section(' ', 0, 0).toLongLong(); };
    // Only the timer's refresh can raise the shown count during the transfer; 400 lines, 16400
    // bytes, are meant to outlast this wait.
    ASSERT_TRUE(waitUntil([&] { return sentShown() > 0; })) << "the periodic refresh shows progress";
    ASSERT_TRUE(sender.isSending()) << "the file is long enough to be still going";
    EXPECT_LT(sentShown(), sender.totalBytes());

    field<QPushButton>("ButtonCancel")->click();
    // These checks run right after the click, so cancel has to stop the sender and emit finished
    // before click returns.
    EXPECT_FALSE(sender.isSending());
    EXPECT_TRUE(field<QLabel>("ProtocolResult")->text().contains("cancel"));
    EXPECT_NE(text("ProtocolPercent"), "100%");
    // After the final refresh, the shown count matches the sender's own.
    EXPECT_EQ(sentShown(), sender.bytesSent());
    EXPECT_TRUE(field<QPushButton>("ButtonClose")->isVisible());
}

TEST_F(ProtocolStatusWindowTest, FieldsAreNamedByTheirLabels)
{
    startSending(1);
    testsupport::expectFieldsNamedByTheirLabels(
        window, {"ProtocolFileName", "ProtocolBytes", "ProtocolPercent", "ProtocolProgress"});
    EXPECT_EQ(testsupport::accessibleName(field<QPushButton>("ButtonCancel")), "Cancel");
}

TEST_F(ProtocolStatusWindowTest, SaysWhenTheProbeHoldsTheLineAndReportsTheTrueCountWhenThePortCloses)
{
    // Scaled timings let the waiting notice appear within the 8 second wait; the scale is put back
    // before the assertion, so a failure cannot leave it scaled.
    timing::setTestScale(0.1);
    // Well beyond what the pseudo-terminal holds for a far end that reads nothing.
    far.stopReading();
    port.close();
    comms::PortSettings settings = port.settings();
    settings.baudRate = 921600;
    port.setSettings(settings);
    ASSERT_TRUE(port.open());
    // 1000 lines come to 41000 bytes.
    startSending(1000);
    const QString waiting = "Sending... waiting for the probe: flow control holds the line";
    const bool noticed = waitUntil([&] { return field<QLabel>("ProtocolResult")->text() == waiting; }, 8000);
    timing::setTestScale(1.0);
    ASSERT_TRUE(noticed) << field<QLabel>("ProtocolResult")->text().toStdString();
    EXPECT_TRUE(field<QPushButton>("ButtonCancel")->isVisible()) << "the user can give up";
    EXPECT_NE(text("ProtocolPercent"), "100%");

    // As the main window does at exit: flush, then close.
    port.flush();
    port.close();
    // Closing ends the transfer at once, so the count read here is final and must match both the
    // message and the field.
    const qint64 sent = sender.bytesSent();
    EXPECT_FALSE(sender.isSending());
    EXPECT_LT(sent, sender.totalBytes());
    EXPECT_EQ(field<QLabel>("ProtocolResult")->text(),
              QString("Transfer of probe-setup.txt stopped, the port was closed: %1 of %2 bytes sent")
                  .arg(sent)
                  .arg(sender.totalBytes()));
    EXPECT_EQ(text("ProtocolBytes"), QString("%1 of %2").arg(sent).arg(sender.totalBytes()));
    EXPECT_TRUE(field<QPushButton>("ButtonClose")->isVisible());
}
