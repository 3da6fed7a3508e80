// The assembled program on the probe simulator: the windows guard each other
// while a conversation with the probe holds the link.
#include "MainFormFixture.h"

#include "common/Timings.h"
#include "portui/ProtocolStatusWindow.h"
#include "probe/CodeReference.h"
#include "probe/car0.h"
#include "shell/Program.h"

#include <probesim/FirmwareUpgrade.h>

#include <QPushButton>

using namespace olvex;

namespace {

// An S-record file of `records` data lines and an end record.
QByteArray firmwareImage(int records)
{
    // The header record comes first, then one data line per record, then the end record, each
    // ending in CR LF. Each data line carries the same 16 bytes at address i*16, written as four
    // uppercase hex digits; for example, record 10 gets "00A0".
    QByteArray image = "S00600004844521B\r\n";
    for (int i = 0; i < records; ++i)
        image += "S113" + QByteArray::number(i * 16, 16).toUpper().rightJustified(4, '0')
            + "00112233445566778899AABBCCDDEEFF5A\r\n";
    return image + "S9030000FC\r\n";
}

// Each test builds the whole program on the fixture's probe simulator, with shortened timings and
// a firmware-upgrade behaviour installed. offerUpgrade must run before prepareAndReachTheFileStep,
// because the Upgrade1 preparation reads the reference line and the image from dir. form() and
// hint() are valid only once program has been assembled.
class AssembledProgram : public olvex::shelltest::MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // Scales the program's timers down so that reply countdowns and waits fit the test
        // time-outs. TearDown puts the scale back to 1.0 so that later tests see real timings.
        timing::setTestScale(0.08);
        // The returned handle stays shared with the simulator, so the tests can read the upgrade
        // stage and what the probe received.
        upgrade = probesim::FirmwareUpgrade::install(simulator);
    }
    void TearDown() override { timing::setTestScale(1.0); }

    // A reference line offering the complete code of `image` to the
    // simulator's probe (a 427 with firmware 9.0).
    void offerUpgrade(const QByteArray &image)
    {
        testsupport::writeFile(dir.filePath("fw427.s19"), image);
        // The codes come from the same bytes written to fw427.s19, so the line offered matches the
        // file. The tests later compare the hint's labels with what the simulator summarizes on
        // receipt.
        const probesim::SrecordSummary codes = probesim::summarizeSrecords(image.toStdString());
        const QByteArray xorCode = QByteArray::number(codes.xorOfBytes);
        const QByteArray records = QByteArray::number(qulonglong(codes.records));
        const QByteArray bytes = QByteArray::number(qulonglong(codes.bytes));
        // The version, file name and the three codes appear twice in the line. "KLMNRAX427" is the
        // same text that prepareAndReachTheFileStep types in the terminal.
        testsupport::writeFile(dir.filePath(probe::CodeReferenceFileName),
                               probe::composeReferenceLine({"427", "8.0", "fw427.s19", "9.5", xorCode,
                                                            records, bytes, "KLMNRAX427", "fc", "9.5",
                                                            "fw427.s19", xorCode, records, bytes, "fc"})
                                   + "\r\n");
    }

    shell::TOlvexMainForm &form() { return *program.mainForm; }
    probe::TCaronte &hint() { return *program.windows.upgradeHint; }

    // Looks up a child by object name, so a renamed widget fails the lookup instead of silently
    // testing something else.
    template <typename W> static W &child(const QObject &parent, const char *name)
    {
        return testsupport::namedChild<W>(parent, QLatin1String(name));
    }

    void typeInTerminal(const QString &text)
    {
        QTest::keyClicks(&form().terminalView(), text);
        QTest::keyClick(&form().terminalView(), Qt::Key_Return);
    }

    bool waitForJobEnd()
    {
        // Polls while processing events, up to 20 s, until no job runs. It returns false on
        // time-out so callers can ASSERT on it.
        return QTest::qWaitFor([&] { return !form().isJobRunning(); }, 20000);
    }

    bool waitForStage(probesim::FirmwareUpgrade::Stage stage)
    {
        // Polls the simulator's upgrade stage for up to 5 s, processing events so that the program
        // and the simulator keep talking.
        return QTest::qWaitFor([&] { return upgrade->stage() == stage; }, 5000);
    }

    QByteArray probeReceived() const
    {
        // Keeps only the byte values in arrival order and drops their timestamps, so the result
        // compares directly with an image.
        QByteArray bytes;
        for (const probesim::TimedByte &b : simulator.receivedBytes())
            bytes.append(char(b.value));
        return bytes;
    }

    // Identifies the probe, prepares the upgrade and takes the probe to the
    // S-record prompt as the user would, typing in the terminal.
    void prepareAndReachTheFileStep()
    {
        // Passing --device with the simulator's path makes the program open the simulator's port.
        // The data directory is dir, where offerUpgrade wrote its files.
        program = shell::assembleProgram(
            {"olvex", "--device", simulatorPath()}, currentProbe,
            {messages, files, olvex::files::DataLocations::inOneDirectory(dir.path())});
        action(form(), "Detect1")->trigger();
        ASSERT_TRUE(waitForJobEnd());
        action(form(), "Upgrade1")->trigger();
        ASSERT_TRUE(waitForJobEnd());
        // The message count is printed on failure, since a refused preparation reports through
        // messages instead of showing the hint.
        ASSERT_TRUE(hint().isVisible()) << messages.texts().size();
        typeInTerminal("KLMNRAX427");
        typeInTerminal("up");
        // The transfer can only start once the simulator waits for S-records.
        ASSERT_TRUE(waitForStage(probesim::FirmwareUpgrade::Stage::Receiving));
        // The short pause lets the prompt traffic settle. Clearing the log and the messages
        // afterwards means later checks see only what the transfer sends and says.
        QTest::qWait(100);
        simulator.clearLog();
        messages.clear();
    }

    void pressHintSend()
    {
        // The answer is queued before the click because Send first asks for a confirmation, the
        // question checked in the first test.
        messages.answer(MessageAnswer::Yes);
        child<QPushButton>(hint(), "Button1").click();
    }

    std::shared_ptr<probesim::FirmwareUpgrade> upgrade;
    shell::AssembledProgram program;
};

} // namespace

// While the transfer holds the link, every action, the hint's button, the terminal and a direct
// launch must stay off the wire. Releasing the link must then restore them.
TEST_F(AssembledProgram, DuringAFirmwareTransferNothingElseTalksToTheProbe)
{
    const QByteArray image = firmwareImage(60);
    offerUpgrade(image);
    prepareAndReachTheFileStep();
    pressHintSend();
    ASSERT_EQ(messages.texts(), std::vector<QString> {"Did you completed successfully steps 1 and 2?"});
    messages.clear();
    auto &status = child<portui::ProtocolStatusWindow>(form(), "ApdProtocolStatus1");
    ASSERT_TRUE(status.isVisible());

    // A field technician presses what is at hand meanwhile.
    const char *commands[] = {"Detect1",     "ToolButton1",        "Upgrade1",      "ToolButton2",
                              "Set_Time",    "ToolButton_TimeSet", "Sendtextfile1", "Stop_Cast",
                              "ReadCast",    "Telemetrytest1",     "Remotecast1",   "Open1",
                              "ToolButton3", "Properties1"};
    // Each action is checked disabled and then triggered anyway. Any bytes a trigger slipped
    // through would break the byte-for-byte check below.
    for (const char *name : commands) {
        EXPECT_FALSE(action(form(), name)->isEnabled()) << name;
        action(form(), name)->trigger();
    }
    EXPECT_FALSE(child<QPushButton>(hint(), "Button1").isEnabled());
    EXPECT_FALSE(child<QLabel>(form(), "StatusPanelLink").text().isEmpty());
    typeInTerminal("FR");
    QTest::keyClick(&form().terminalView(), Qt::Key_T, Qt::ControlModifier);
    // What still reaches a launcher (another window's Send) is refused.
    form().jobLauncher().launch(probe::ProbeJob::Identify);
    // Exactly one message: the triggered actions and the terminal input above produced no message
    // of their own.
    EXPECT_EQ(messages.texts(), std::vector<QString> {comms::LinkOwner::busyText()});

    ASSERT_TRUE(waitForStage(probesim::FirmwareUpgrade::Stage::UpgradeCommand));
    // The link is released once the transfer finishes; the result label is read only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form().portAccess().linkOwner().isHeld(); }, 10000));
    EXPECT_EQ(child<QLabel>(status, "ProtocolResult").text(),
              QString("Transfer complete: %1 bytes sent").arg(image.size()));
    QTest::qWait(100);
    // The terminal input "FR" and Ctrl+T typed above must not appear here either.
    EXPECT_EQ(probeReceived(), image) << "the probe receives the file byte for byte, and nothing else";
    const probesim::SrecordSummary received = upgrade->received();
    EXPECT_EQ(child<QLabel>(hint(), "LabelXor").text(), QString::number(received.xorOfBytes));
    EXPECT_EQ(child<QLabel>(hint(), "LabelSrecord").text(), QString::number(received.records));

    // The link given back restores what the job logic had asked for.
    for (const char *name : {"Detect1", "Upgrade1", "Set_Time", "Sendtextfile1", "ToolButton3"})
        EXPECT_TRUE(action(form(), name)->isEnabled()) << name;
    EXPECT_TRUE(child<QPushButton>(hint(), "Button1").isEnabled());
    EXPECT_TRUE(child<QLabel>(form(), "StatusPanelLink").text().isEmpty());
    // Still the single busy message, so giving the link back adds no message of its own.
    EXPECT_EQ(messages.texts(), std::vector<QString> {comms::LinkOwner::busyText()});
}

TEST_F(AssembledProgram, APortLostDuringATransferEndsItAndIsSaidOnce)
{
    // With 400 records the transfer is still running when the port vanishes after the first 500
    // bytes.
    offerUpgrade(firmwareImage(400));
    prepareAndReachTheFileStep();
    pressHintSend();
    messages.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probeReceived().size() > 500; }, 5000));
    QSignalSpy written(&form().port(), &comms::ComPort::dataSent);

    simulator.vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown().empty(); }, 5000));
    // Writes made before the loss was noticed are dropped, so the spy counts only what comes after
    // the message.
    written.clear();
    // Longer than every reply countdown of the jobs at this time scale.
    QTest::qWait(3000);
    const std::vector<QString> texts = messages.texts();
    // A single message must combine the port loss and the stopped transfer. A later time-out from
    // a job's countdown would make a second one.
    ASSERT_EQ(texts.size(), 1u) << "said once, and no time-out box afterwards";
    EXPECT_TRUE(texts[0].contains("is no longer available")) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("Transfer of fw427.s19 stopped, the port went away"))
        << texts[0].toStdString();
    EXPECT_TRUE(written.isEmpty()) << "nothing is written after the loss";
    EXPECT_FALSE(form().portAccess().linkOwner().isHeld());
    EXPECT_EQ(panel(form(), "StatusPanelOpen"), "Port Close");
}

// The status window stays clear of the hint's codes, which the user checks
// against the probe's report while the file goes out.
TEST_F(AssembledProgram, TheTransferStatusLeavesTheHintsCodesInSight)
{
    offerUpgrade(firmwareImage(60));
    prepareAndReachTheFileStep();
    pressHintSend();
    auto &status = child<portui::ProtocolStatusWindow>(form(), "ApdProtocolStatus1");
    ASSERT_TRUE(status.isVisible());
    for (const char *name : {"LabelXor", "LabelSrecord", "LabelNumOfBytes"}) {
        const QLabel &code = child<QLabel>(hint(), name);
        // The label's rectangle is mapped to screen coordinates so it can be compared with the
        // status window's frame geometry.
        const QRect onScreen(code.mapToGlobal(QPoint(0, 0)), code.size());
        EXPECT_FALSE(status.frameGeometry().intersects(onScreen)) << name;
    }
}

// A later preparation that finds nothing to send (no line for this probe)
// leaves no hint of the earlier one that could send its file.
TEST_F(AssembledProgram, ALaterPreparationOfAnyOutcomeHidesTheOldHint)
{
    // A three-record image keeps the first preparation short. The reference line written next
    // names only a 411, so looking up the 427 finds nothing.
    offerUpgrade(firmwareImage(3));
    prepareAndReachTheFileStep();
    testsupport::writeFile(dir.filePath(probe::CodeReferenceFileName),
                           probe::composeReferenceLine({"411", "8.0", "a411.s19", "9.5", "1", "1", "1", "PW",
                                                        "fc", "9.5", "a411.s19", "1", "1", "1", "fc"})
                               + "\r\n");
    action(form(), "Upgrade1")->trigger();
    // Checked before the job ends: the hint is hidden at the start of preparation, not only after
    // its outcome.
    EXPECT_FALSE(hint().isVisible()) << "hidden as soon as the new preparation starts";
    ASSERT_TRUE(waitForJobEnd());
    EXPECT_FALSE(messages.shown().empty()) << "the lookup's failure is said";
    EXPECT_FALSE(hint().isVisible());
}
