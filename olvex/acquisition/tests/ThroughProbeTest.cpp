// The windows on the real job launcher, the real port layer and the simulated
// probe: the exact bytes the probe receives for each send, and what the user
// sees when the probe does not take them.
#include "acquisition/Popup.h"
#include "acquisition/Remote0.h"
#include "acquisition/TimeSel0.h"

#include "common/Timings.h"
#include "comms/ComPort.h"
#include "comms/LinkOwner.h"
#include "probe/CurrentProbe.h"
#include "probe/ProbeJobLauncher.h"
#include "testsupport/DecimalCommaLocale.h"
#include "testsupport/JobTestTexts.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/RecordingJobHost.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/WaitUntil.h"

#include <probesim/ProbeSimulator.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace olvex::acquisition {
namespace {

using testsupport::JobFailed;
using Names = std::vector<std::string>;

// As in the probe-job tests: a silent step costs a fraction of a second.
constexpr double TestScale = 0.08;
// Upper bound, in milliseconds, for waiting on a job to end.
constexpr int PatienceMs = 60000;

class ThroughProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown must put the scale back to 1.0 so later tests run at normal timing.
        timing::setTestScale(TestScale);
        std::string error;
        ASSERT_TRUE(simulator.start(&error)) << error;
        port.setDevicePath(QString::fromStdString(simulator.devicePath()));
        QString openError;
        ASSERT_TRUE(port.open(&openError)) << openError.toStdString();
        // When the host would show the stand-by instructions, a real popup is run modally, and the
        // answer records its memo text and closes it; standByText stays empty if the popup never
        // shows.
        host.onStandByInstructions = [this] {
            testsupport::ModalAnswer answer([this](QDialog &dialog) {
                standByText = dialog.findChild<QPlainTextEdit *>("Memo1")->toPlainText();
                dialog.findChild<QPushButton *>("BitBtn1")->click();
            });
            TFormPopup popup;
            popup.exec();
        };
        // A fixed clock, so every clock line the window composes has the time 14:07:09.
        remote.clock().setClock([] { return QDateTime(QDate(2003, 3, 5), QTime(14, 7, 9)); });
        probe.SetProbeType(420);
    }
    void TearDown() override { timing::setTestScale(1.0); }

public:
    // Looks up a child of the remote window by object name, a line edit unless another type is
    // given.
    template <typename Control = QLineEdit> Control *get(const char *name)
    {
        return remote.findChild<Control *>(QString::fromLatin1(name));
    }
    // The caret goes to position 0 first, so the keys fill the mask from its start.
    void type(const char *name, const char *keys)
    {
        get(name)->setFocus();
        get(name)->setCursorPosition(0);
        QTest::keyClicks(get(name), keys);
    }
    // Clicks `send` and waits for the job it starts to end.
    void send(const char *button)
    {
        // A timeout fails the test but only returns from this helper; the caller's own checks
        // still run.
        get<QPushButton>(button)->click();
        ASSERT_TRUE(testsupport::waitUntil([this] { return !launcher.isJobRunning(); }, PatienceMs));
    }
    void openOn(int page)
    {
        // The window is shown before its tab is chosen.
        remote.show();
        get<QTabWidget>("PageControl1")->setCurrentIndex(page);
    }
    // Every byte the probe received, in order.
    std::string received() const
    {
        // The bytes are joined in the order they arrived, and their timing is dropped.
        std::string bytes;
        for (const probesim::TimedByte &b : simulator.receivedBytes())
            bytes += static_cast<char>(b.value);
        return bytes;
    }
    Names names() const
    {
        // The command names the simulator recognised, in the order it received them.
        Names all;
        for (const probesim::CommandRecord &command : simulator.commands())
            all.push_back(command.name);
        return all;
    }

    // Members are constructed in declaration order: host needs port, probe, messages and the log
    // directory, the launcher needs the host's link and linkOwner, and remote needs the launcher,
    // so this order must be kept.
    QTemporaryDir logDirectory;
    probesim::ProbeSimulator simulator;
    comms::ComPort port;
    testsupport::ScriptedMessages messages;
    probe::CURRENTPROBE probe;
    testsupport::RecordingJobHost host {port, probe, messages, logDirectory.path()};
    comms::LinkOwner linkOwner;
    probe::ProbeJobLauncher launcher {host.link(), linkOwner, probe, messages};
    TRemote remote {launcher, probe, messages};
    QString standByText;
};

// One case per page: the tab index, the user actions that fill the page, and the button that
// sends.
struct ModeCase {
    const char *name;
    int page;
    std::function<void(ThroughProbe &)> fill;
    const char *send;
    std::string bytes; // after the status byte
};

class EveryMode : public ThroughProbe, public ::testing::WithParamInterface<ModeCase> { };

// Each job starts with the status byte, then the page's lines; a success shows no messages, shows
// the stand-by instructions and hides the window.
TEST_P(EveryMode, ProbeGetsTheExactLinesThenTheStandByInstructionsShow)
{
    openOn(GetParam().page);
    GetParam().fill(*this);
    send(GetParam().send);

    EXPECT_EQ(received(), "\x14" + GetParam().bytes);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(standByText, TFormPopup::instructions());
    EXPECT_FALSE(remote.isVisible());
}

// With the end condition, the UE line reaches the probe before the LP line.
INSTANTIATE_TEST_SUITE_P(
    Pages, EveryMode,
    ::testing::Values(ModeCase {"LinearProfile", 0, [](ThroughProbe &) {}, "SendPressureConf", "LP 1.0 1\n"},
                      ModeCase {"LinearProfileWithEndCondition", 0,
                                [](ThroughProbe &test) {
                                    test.get<QCheckBox>("CheckBoxEndCondition")->click();
                                    test.get<QCheckBox>("CheckBoxDbar")->click();
                                    test.get<QCheckBox>("CheckBoxMs")->click();
                                },
                                "SendPressureConf", "UE 2 0.1 0.01\nLP 1.0 1\n"},
                      ModeCase {"Timed", 1,
                                [](ThroughProbe &test) {
                                    // Only digits are typed, and the mask supplies the separators:
                                    // "063000" becomes "06:30:00", and the interval's seven digits
                                    // include the tenths.
                                    test.type("MaskEditStart", "063000");
                                    test.type("MaskEditInterval", "0010000");
                                },
                                "SendTimeConf", "TA 06:30:00 00:10:00.0 1 2000 0\n"},
                      ModeCase {"Continuous", 2, [](ThroughProbe &) {}, "SendContinuous", "CO 125\n"},
                      ModeCase {"Conditional", 3,
                                [](ThroughProbe &test) {
                                    test.get<QRadioButton>("RadioButtonPressure")->click();
                                    test.type("EditMonitoringTimeout", "000010");
                                },
                                "ButtonSendConditional", "CN 00:00:10 0 100.2 125\n"},
                      ModeCase {"Burst", 4,
                                [](ThroughProbe &test) {
                                    test.type("MaskEditFirstData", "120000");
                                    test.type("MaskEditTimeInterval", "010000");
                                },
                                "ButtonSendBurst", "BU 12:00:00 01:00:00 10 1 125\n"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(ThroughProbe, SilentProbeEndsWithTheJobErrorAndNoInstructions)
{
    // A silent probe gets the status byte twice before the job fails with the generic job error in
    // a "Message Box".
    simulator.setSilent(true);
    openOn(2);
    send("SendContinuous");
    EXPECT_EQ(received(), "\x14\x14");
    EXPECT_EQ(messages.texts(), std::vector<QString> {JobFailed});
    EXPECT_EQ(messages.shown().front().title, "Message Box");
    EXPECT_TRUE(standByText.isEmpty());
}

TEST_F(ThroughProbe, RefusingProbeIsAskedTwiceThenTheJobFails)
{
    // A refused LP is sent once more, then the job fails, and no stand-by instructions show.
    simulator.refuse("LP", "003");
    openOn(0);
    send("SendPressureConf");
    EXPECT_EQ(names(), (Names {"STATUS", "LP", "LP"}));
    EXPECT_EQ(messages.texts(), std::vector<QString> {JobFailed});
    EXPECT_TRUE(standByText.isEmpty());
}

TEST_F(ThroughProbe, TimedSendAfterAProfileThatFailedBeforeItsEndConditionSendsTheStoredEndConditionFirst)
{
    // The first two status requests get no answer, so the profile job fails before anything is
    // sent, and the UE line stays pending in the probe record.
    simulator.silence("STATUS", 2);
    openOn(0);
    get<QCheckBox>("CheckBoxEndCondition")->click();
    get<QCheckBox>("CheckBoxMs")->click();
    send("SendPressureConf");
    ASSERT_EQ(messages.texts(), std::vector<QString> {JobFailed});
    EXPECT_EQ(probe.PreCommandPending(), 1);
    // Clears the log so received() holds only the bytes of the Timed job.
    simulator.clearLog();

    openOn(1);
    type("MaskEditStart", "063000");
    type("MaskEditInterval", "0010000");
    send("SendTimeConf");
    // The pending UE line goes out before TA, and the pending flag is cleared afterwards.
    EXPECT_EQ(received(), "\x14UE 1 0.1 0.01\nTA 06:30:00 00:10:00.0 1 2000 0\n");
    EXPECT_EQ(probe.PreCommandPending(), 0);
}

TEST_F(ThroughProbe, ClockLinesReachTheProbeExactly)
{
    // The dialog has no parent, so it is not moved when it shows.
    TTimeSelect dialog(launcher);
    dialog.clock().setClock([] { return QDateTime(QDate(2003, 3, 5), QTime(14, 7, 9)); });
    testsupport::ModalAnswer answer([](QDialog &shown) {
        // The picked leap day is sent as the date, but the time comes from the fixed clock, since
        // SEND takes the local time again.
        shown.findChild<QDateEdit *>("DatePicker1")->setDate(QDate(2024, 2, 29));
        shown.findChild<QPushButton *>("ConfirmButton")->click();
    });
    dialog.exec();
    ASSERT_TRUE(testsupport::waitUntil([this] { return !launcher.isJobRunning(); }, PatienceMs));
    EXPECT_EQ(received(), "\x14TS 29-02-2024 14:07:09\nVT\n");

    simulator.clearLog();
    remote.show();
    get<QPushButton>("UpdateGMT")->click();
    // Computed through the machine's own time zone, so the expected UTC time holds wherever the
    // test runs.
    const QString gmt = QDateTime(QDate(2003, 3, 5), QTime(14, 7, 9)).toUTC().time().toString("HH:mm:ss");
    get<QPushButton>("Button1")->click();
    // After a clock send from the remote window, that window stays open.
    EXPECT_TRUE(remote.isVisible());
    ASSERT_TRUE(testsupport::waitUntil([this] { return !launcher.isJobRunning(); }, PatienceMs));
    EXPECT_EQ(received(), "\x14TS 05-03-2003 " + gmt.toStdString() + "\nVT\n");
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ThroughProbe, ClosedPortRefusesLeavesTheRecordAndTheWindowClosesAllTheSame)
{
    // With the port closed, the send is refused with a message, nothing is stored, and the window
    // still closes.
    port.close();
    openOn(2);
    get<QPushButton>("SendContinuous")->click();
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Please open port first"});
    EXPECT_TRUE(probe.Command().isEmpty());
    EXPECT_FALSE(remote.isVisible());
}

// "send time to probe", then a Send pressed while that job still runs: the
// Send is refused and changes nothing, the probe gets the clock line the job
// was started with, and no later cast carries the refused end condition.
TEST_F(ThroughProbe, SendRefusedDuringTheClockJobChangesNothingNowOrLater)
{
    openOn(0);
    get<QCheckBox>("CheckBoxEndCondition")->click();
    get<QCheckBox>("CheckBoxDbar")->click();
    // Button1 starts the clock job, and the test clicks Send while that job is still running.
    get<QPushButton>("Button1")->click();
    ASSERT_TRUE(launcher.isJobRunning());
    EXPECT_EQ(probe.Command(), "TS 05-03-2003 14:07:09\n") << "stored once the launcher accepted it";
    get<QPushButton>("SendPressureConf")->click();

    // The busy refusal leaves the command, the pre-command and the pending flag as they were
    // before the click.
    EXPECT_EQ(messages.texts(), std::vector<QString> {comms::LinkOwner::busyText()});
    EXPECT_EQ(probe.Command(), "TS 05-03-2003 14:07:09\n");
    EXPECT_TRUE(probe.PreCommand().isEmpty());
    EXPECT_EQ(probe.PreCommandPending(), 0);
    ASSERT_TRUE(testsupport::waitUntil([this] { return !launcher.isJobRunning(); }, PatienceMs));
    EXPECT_EQ(received(), "\x14TS 05-03-2003 14:07:09\nVT\n");
    EXPECT_EQ(messages.texts().size(), 1u) << "the clock job itself succeeded";

    simulator.clearLog();
    openOn(2);
    send("SendContinuous");
    // The literal is split because "\x14C" would be read as one hex escape, since C is a hex
    // digit.
    EXPECT_EQ(received(), "\x14" "CO 125\n");
}

// Time fields as a user types them: focus by Tab, then keys (no caret
// placed). A one-digit hour goes out as " h:mm:ss", its first digit blank; an edited
// field left incomplete is refused before anything is sent.
struct Typing {
    const char *field;
    const char *keys;
    bool thenCleared = false; // Ctrl+A, Backspace
    bool clicked = false;     // focused by a click in its middle rather than by Tab
};

struct TypedCase {
    const char *name;
    int page;
    std::vector<Typing> typing;
    const char *send;
    std::string bytes;  // after the status byte; empty: refused
    const char *focus = ""; // the refused field
};

class TypedTimes : public ThroughProbe, public ::testing::WithParamInterface<TypedCase> { };

TEST_P(TypedTimes, ReachTheProbeExactlyOrAreRefused)
{
    openOn(GetParam().page);
    // Clicked on every page so the Conditional page has a sensor selected; the expected lines of
    // the other pages do not depend on it.
    get<QRadioButton>("RadioButtonPressure")->click();
    for (const Typing &typing : GetParam().typing) {
        QLineEdit *field = get(typing.field);
        // A click in the field's middle tests that typing still fills the mask from its start.
        if (typing.clicked)
            QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        else
            field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, typing.keys);
        // Select all, then Backspace, empties a field that was just filled.
        if (typing.thenCleared) {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
        }
    }
    send(GetParam().send);

    // An empty expected byte string means the send is refused: one "Invalid input value" message,
    // focus on the refused field, the window still open, and not even the status byte sent.
    if (GetParam().bytes.empty()) {
        const std::vector<Message> shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Invalid input value");
        EXPECT_EQ(shown[0].title, ApplicationTitle);
        EXPECT_EQ(shown[0].icon, MessageIcon::Stop);
        ASSERT_NE(remote.focusWidget(), nullptr);
        EXPECT_EQ(remote.focusWidget()->objectName(), GetParam().focus);
        EXPECT_TRUE(remote.isVisible());
        EXPECT_EQ(received(), "");
    } else {
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_EQ(received(), "\x14" + GetParam().bytes);
    }
}

// A one-digit hour typed after Tab focus ("5:00:00") goes out as " 5:00:00", the same as typing
// its blank; a partly filled or cleared field is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, TypedTimes,
    ::testing::Values(
        TypedCase {"StartOneDigitHour", 1, {{"MaskEditStart", "5:00:00"}, {"MaskEditInterval", "00:10:00.0"}},
                   "SendTimeConf", "TA  5:00:00 00:10:00.0 1 2000 0\n"},
        TypedCase {"StartBlankThenOneDigitHour", 1,
                   {{"MaskEditStart", " 5:00:00"}, {"MaskEditInterval", "00:10:00.0"}}, "SendTimeConf",
                   "TA  5:00:00 00:10:00.0 1 2000 0\n"},
        TypedCase {"StartClickedIntoThenTyped", 1,
                   {{"MaskEditStart", "5:00:00", false, true}, {"MaskEditInterval", "00:10:00.0", false, true}},
                   "SendTimeConf", "TA  5:00:00 00:10:00.0 1 2000 0\n"},
        TypedCase {"StartTwoDigitHour", 1, {{"MaskEditStart", "05:00:00"}, {"MaskEditInterval", "00:10:00.0"}},
                   "SendTimeConf", "TA 05:00:00 00:10:00.0 1 2000 0\n"},
        TypedCase {"StartHalfFilled", 1, {{"MaskEditStart", "12:3"}, {"MaskEditInterval", "00:10:00.0"}},
                   "SendTimeConf", "", "MaskEditStart"},
        TypedCase {"StartCleared", 1, {{"MaskEditStart", "06:30:00", true}}, "SendTimeConf", "",
                   "MaskEditStart"},
        TypedCase {"IntervalCleared", 1,
                   {{"MaskEditStart", "06:30:00"}, {"MaskEditInterval", "00:10:00.0", true}}, "SendTimeConf",
                   "", "MaskEditInterval"},
        TypedCase {"MonitoringOneDigitHour", 3, {{"EditMonitoringTimeout", "5:00:00"}},
                   "ButtonSendConditional", "CN  5:00:00 0 100.2 125\n"},
        TypedCase {"MonitoringHalfFilled", 3, {{"EditMonitoringTimeout", "0:0"}}, "ButtonSendConditional", "",
                   "EditMonitoringTimeout"},
        TypedCase {"BurstOneDigitHours", 4,
                   {{"MaskEditFirstData", "5:00:00"}, {"MaskEditTimeInterval", "1:00:00"}}, "ButtonSendBurst",
                   "BU  5:00:00  1:00:00 10 1 125\n"},
        TypedCase {"BurstIntervalCleared", 4,
                   {{"MaskEditFirstData", "12:00:00"}, {"MaskEditTimeInterval", "01:00:00", true}},
                   "ButtonSendBurst", "", "MaskEditTimeInterval"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// The Linear profile on a decimal-comma desktop: the fields are read with
// "." as the probe reads them, a typed "," is typed as ".", and the probe
// gets the very bytes a C-locale user's window sends.
struct DecimalCase {
    const char *name;
    const char *keys; // typed into "Pressure step"; none: its initial "1.0"
    std::string bytes;
};

class LinearProfileDecimals : public ThroughProbe, public ::testing::WithParamInterface<DecimalCase> { };

TEST_P(LinearProfileDecimals, SameBytesUnderEveryLocale)
{
    // Each call builds a new window, so its fields are made under whatever locale is current at
    // that moment.
    const auto sendProfile = [this] {
        // A window made under the locale, as the program makes it.
        TRemote window {launcher, probe, messages};
        window.show();
        auto *step = window.findChild<QLineEdit *>("EditPStep");
        if (GetParam().keys) {
            step->setFocus(Qt::TabFocusReason);
            step->selectAll();
            QTest::keyClicks(step, GetParam().keys);
        }
        // Cleared just before the click, so received() returns only this send's bytes.
        simulator.clearLog();
        window.findChild<QPushButton *>("SendPressureConf")->click();
        EXPECT_TRUE(testsupport::waitUntil([this] { return !launcher.isJobRunning(); }, PatienceMs));
        // front() is only evaluated when the expectation fails, which means the vector is not
        // empty then.
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front().toStdString();
        return received();
    };
    EXPECT_EQ(sendProfile(), "\x14" + GetParam().bytes) << "C locale";
    // The same send is repeated under a decimal-comma locale, and the test is skipped if none is
    // available.
    testsupport::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ(sendProfile(), "\x14" + GetParam().bytes) << "decimal comma";
}

// A typed comma enters the field as a point, so "1,5" and "1.5" both send "LP 1.5 1\n".
INSTANTIATE_TEST_SUITE_P(Keys, LinearProfileDecimals,
                         ::testing::Values(DecimalCase {"Initial", nullptr, "LP 1.0 1\n"},
                                           DecimalCase {"TypedComma", "1,5", "LP 1.5 1\n"},
                                           DecimalCase {"TypedPoint", "1.5", "LP 1.5 1\n"}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace olvex::acquisition
