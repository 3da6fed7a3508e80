// The probe launchers of the main window and the jobs they start, on the simulator.
#include "MainFormFixture.h"

#include "common/Timings.h"
#include "shell/StandByPanel.h"

using namespace olvex;

namespace {

// Triggered actions start jobs that keep running after the trigger returns, so tests wait on
// `isJobRunning`.
class MainFormJobs : public olvex::shelltest::MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // Shrinks the program's timings so jobs end quickly. TearDown puts the scale back to 1.0
        // so it does not carry into later tests.
        timing::setTestScale(0.08);
    }
    void TearDown() override { timing::setTestScale(1.0); }

    static QString probePanel(shell::TOlvexMainForm &form)
    {
        // The probe panel is a StandByPanel rather than a QLabel, so the fixture's panel helper
        // cannot read it.
        return testsupport::namedChild<shell::StandByPanel>(form, "StatusPanelProbe").text();
    }

    static bool waitForJobEnd(shell::TOlvexMainForm &form)
    {
        // Keeps processing events until no job runs, for up to 20 s. It returns false on timeout,
        // so callers can ASSERT on it.
        return QTest::qWaitFor([&] { return !form.isJobRunning(); }, 20000);
    }
};

} // namespace

TEST_F(MainFormJobs, IdentifyFillsTheStatusBarAndCaption)
{
    // Set before the form exists, so the identification reply carries this serial into the
    // caption.
    simulator.setSerial("10234");
    auto form = createOnSimulator();
    action(*form, "ToolButton1")->trigger();
    // The job is still running when trigger returns, so the disabled state can be checked while it
    // runs.
    EXPECT_TRUE(form->isJobRunning());
    // The stand-by text is polled because the running job sets it some time after the start.
    QTRY_COMPARE_WITH_TIMEOUT(probePanel(*form), QString("Please stand by"), 5000);
    EXPECT_FALSE(action(*form, "Detect1")->isEnabled());
    EXPECT_FALSE(action(*form, "ToolButton3")->isEnabled());
    EXPECT_FALSE(form->terminalView().isEnabled());

    action(*form, "Detect1")->trigger(); // a disabled command does nothing
    ASSERT_TRUE(waitForJobEnd(*form));
    EXPECT_EQ(probePanel(*form), "LK 427Qx - FW version 9.0 - Product code  427Qx - Hw revision 8.0");
    EXPECT_EQ(form->windowTitle(), "LUMEN KAROS 4xx Olvex - Probe Serial Number: 10234");
    EXPECT_EQ(currentProbe.Identified(), 1);
    for (const char *name : {"Upgrade1", "ToolButton2", "ReadCast", "Detect1", "ToolButton3", "Set_Time"})
        EXPECT_TRUE(action(*form, name)->isEnabled()) << name;
    EXPECT_TRUE(form->terminalView().isEnabled());
    // The log lands in the temporary directory because all data locations point there.
    EXPECT_TRUE(QFile::exists(dir.filePath("detect.log")));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(MainFormJobs, ASecondJobIsRefusedWhileOneRuns)
{
    auto form = createOnSimulator();
    currentProbe.SetCommand("TS 1\n");
    form->launchSendCommand();
    ASSERT_TRUE(form->isJobRunning());
    // The second launch happens while the first is still running and must only show the busy
    // message.
    form->launchSendCommand();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "The probe is busy with another operation. Please wait until it has finished.");
    ASSERT_TRUE(waitForJobEnd(*form));
    // A count of one proves the refused launch sent nothing to the probe.
    EXPECT_EQ(simulator.commandCount("TS"), 1u);
    // No identification took place, so the caption carries no serial number.
    EXPECT_EQ(form->windowTitle(), "LUMEN KAROS 4xx Olvex");
    EXPECT_FALSE(action(*form, "Upgrade1")->isEnabled()) << "job 30 leaves a disabled Upgrade disabled";
}

TEST_F(MainFormJobs, LauncherGuards)
{
    auto form = createOnSimulator();
    // With the port closed, each launcher refuses with a message before any job starts.
    form->port().close();
    for (const char *name : {"ToolButton1", "Detect1", "Telemetrytest1"}) {
        // Cleared on each pass so each action's message is compared on its own.
        messages.clear();
        action(*form, name)->trigger();
        EXPECT_EQ(messages.texts(), std::vector<QString> {"Please open port first"}) << name;
    }

    messages.clear();
    // The next question box is scripted to get No.
    messages.answer(MessageAnswer::No);
    action(*form, "Stop_Cast")->trigger();
    EXPECT_EQ(messages.texts(), std::vector<QString> {"OK to stop cast?"}) << "No ends it there";
    EXPECT_EQ(messages.shown()[0].title, "Confirm");
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Question);

    messages.clear();
    messages.answer(MessageAnswer::Yes);
    action(*form, "Stop_Cast")->trigger();
    // Yes passes the confirmation, and the closed port is then reported as a second message.
    EXPECT_EQ(messages.texts(), (std::vector<QString> {"OK to stop cast?", "Not connected!"}));

    messages.clear();
    action(*form, "Remotecast1")->trigger();
    // Until a probe type is set, Remotecast refuses with "Identify probe!". With type 412 it
    // reports the setup as unsupported instead.
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Identify probe!"});
    currentProbe.SetProbeType(412);
    messages.clear();
    action(*form, "Remotecast1")->trigger();
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Remote Unattended function setup not supported"});
}

TEST_F(MainFormJobs, UploadNeedsFirmwareSevenOneOnA412)
{
    auto form = createOnSimulator();
    currentProbe.SetProbeType(412);
    // Each case pairs a firmware text with the message expected, or with an empty text when the
    // upload goes ahead.
    struct Case {
        const char *firmware;
        const char *message; // empty: allowed
    } cases[] = {{"7.0", "This function requires firmware version 7.1 or later"},
                 {"7.1", ""},
                 {"", "'' is not a valid floating point value"}};
    for (const Case &c : cases) {
        messages.clear();
        currentProbe.SetFwVersionText(c.firmware);
        // ReadCast stays disabled until identification, so it is enabled by hand to reach its
        // firmware check.
        action(*form, "ReadCast")->setEnabled(true);
        action(*form, "ReadCast")->trigger();
        // Tests the first character, so an empty message means no message box is expected.
        if (*c.message)
            EXPECT_EQ(messages.texts(), std::vector<QString> {c.message}) << c.firmware;
        else
            EXPECT_TRUE(messages.shown().empty()) << c.firmware;
    }
}

TEST_F(MainFormJobs, StopCastRunsJobFifty)
{
    auto form = createOnSimulator();
    messages.answer(MessageAnswer::Yes);
    // The scripted Yes confirms, so the stop job runs and sends SO and then VT once each.
    action(*form, "Stop_Cast")->trigger();
    ASSERT_TRUE(waitForJobEnd(*form));
    EXPECT_EQ(simulator.commandCount("SO"), 1u);
    EXPECT_EQ(simulator.commandCount("VT"), 1u);
    EXPECT_EQ(messages.texts(), std::vector<QString> {"OK to stop cast?"});
    EXPECT_TRUE(action(*form, "ReadCast")->isEnabled()) << "enabled at the end of the first job";
}

TEST_F(MainFormJobs, APortThatVanishesMidJobEndsItAndRestoresTheWindow)
{
    auto form = createOnSimulator();
    // The job must have sent STATUS before the device vanishes, so the loss hits it in the middle
    // of its conversation.
    simulator.silence("STATUS");
    currentProbe.SetCommand("TS 1\n");
    form->launchSendCommand();
    QTRY_VERIFY_WITH_TIMEOUT(simulator.commandCount("STATUS") >= 1, 5000);
    simulator.vanish();
    ASSERT_TRUE(waitForJobEnd(*form));
    const std::vector<QString> texts = messages.texts();
    // Other messages may come with the loss, so the test only searches for this one.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Error while talking with probe"), texts.end());
    // After the loss, the port is shown closed, and the Open button and terminal work again. The
    // probe panel is also cleared.
    EXPECT_EQ(panel(*form, "StatusPanelOpen"), "Port Close");
    EXPECT_TRUE(action(*form, "ToolButton3")->isEnabled());
    EXPECT_TRUE(form->terminalView().isEnabled());
    EXPECT_EQ(probePanel(*form), "");
}

// Another window's conversation (here a telemetry test) holds the link: the
// probe and port commands are disabled and refused, the terminal says it is
// read-only, and the link given back restores exactly what the job logic
// asked for (Upgrade and Upload cast stay disabled until identification).
TEST_F(MainFormJobs, AHeldLinkAndTheJobLogicDoNotUndoEachOther)
{
    auto form = createOnSimulator();
    // Taking the link as the telemetry test stands in for another window's conversation holding
    // the port.
    comms::LinkOwner &link = form->portAccess().linkOwner();
    const char *guarded[] = {"Detect1",       "ToolButton1", "Upgrade1",    "Set_Time",
                             "Remotecast1",   "Stop_Cast",   "ReadCast",    "Telemetrytest1",
                             "Sendtextfile1", "Open1",       "ToolButton3", "Properties1"};
    // ASSERT, because every check below depends on the link being held.
    ASSERT_TRUE(link.tryTake(comms::Conversation::TelemetryTest));
    for (const char *name : guarded)
        EXPECT_FALSE(action(*form, name)->isEnabled()) << name;
    EXPECT_TRUE(action(*form, "Capturetext1")->isEnabled()) << "capture does not talk to the probe";
    EXPECT_EQ(panel(*form, "StatusPanelLink"), "Terminal read-only until the telemetry test ends");
    // The terminal's accessible description mirrors the link panel, so the read-only notice also
    // reaches assistive tools.
    EXPECT_EQ(form->terminalView().accessibleDescription(), panel(*form, "StatusPanelLink"));

    currentProbe.SetCommand("TS 1\n");
    form->launchSendCommand();
    // The launcher reports the link owner's busy text, and no job starts.
    EXPECT_EQ(messages.texts(), std::vector<QString> {comms::LinkOwner::busyText()});
    EXPECT_FALSE(form->isJobRunning());

    // Giving the link back clears the panel and re-enables the commands the job logic allows.
    link.giveBack(comms::Conversation::TelemetryTest);
    EXPECT_TRUE(panel(*form, "StatusPanelLink").isEmpty());
    for (const char *name : {"Detect1", "Set_Time", "Sendtextfile1", "ToolButton3", "Properties1"})
        EXPECT_TRUE(action(*form, name)->isEnabled()) << name;
    EXPECT_FALSE(action(*form, "Upgrade1")->isEnabled());
    EXPECT_FALSE(action(*form, "ReadCast")->isEnabled());

    // A job's own end asks for the commands while its thread still holds
    // the link; they come back once the thread has ended.
    action(*form, "Detect1")->trigger();
    ASSERT_TRUE(waitForJobEnd(*form));
    // The link stays held until the job's thread ends, which can be after isJobRunning turns
    // false.
    QTRY_VERIFY_WITH_TIMEOUT(!link.isHeld(), 5000);
    for (const char *name : {"Detect1", "Upgrade1", "ReadCast", "Sendtextfile1"})
        EXPECT_TRUE(action(*form, name)->isEnabled()) << name;
    // Detect sends no TS, so the refused send command was not queued for later.
    EXPECT_EQ(simulator.commandCount("TS"), 0u);
}
