// The clock dialog, the unattended-cast window and the stand-by instructions:
// what each control starts with, and what each button stores, shows, focuses
// and launches.
#include "acquisition/Popup.h"
#include "acquisition/Remote0.h"
#include "acquisition/TimeSel0.h"

#include "probe/CurrentProbe.h"
#include "probe/JobLauncher.h"
#include "testsupport/ScriptedMessages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace olvex::acquisition {
namespace {

using probe::ProbeJob;

// Records the jobs it is asked for, with what each is handed, and whether the
// window was still visible at that moment; `refuse` answers as a closed port
// does. It stores nothing into the record: what a window leaves there itself
// is what it must not write before a launch is accepted.
struct FakeLauncher : probe::JobLauncher {
    void launch(ProbeJob job, probe::JobCommand command) override
    {
        jobs.push_back(job);
        commands.push_back(std::move(command));
        // Visibility is sampled only when a fixture attached a window, so a launch from the
        // stand-alone clock-line test leaves `visibleAtLaunch` empty.
        if (window)
            visibleAtLaunch.push_back(window->isVisible());
        // The refusal is posted only after the job and command are recorded, so a refused launch
        // still appears in `jobs`; the text lands in the test's ScriptedMessages, where `texts()`
        // reads it back.
        if (refuseWith)
            messages::error(*refuseWith, QStringLiteral("Please open port first"));
    }
    // The last job's Command as the job would write it now.
    QByteArray command() const
    {
        // Calls the stored generator at the moment of asking rather than at launch, so a test that
        // moves its clock after the click sees the line as the job would write it then; with
        // nothing launched, or a command without a generator, it answers an empty array.
        return commands.empty() || !commands.back().command ? QByteArray() : commands.back().command();
    }
    // Jobs in launch order; `commands` holds the matching JobCommand at the same index.
    std::vector<ProbeJob> jobs;
    std::vector<probe::JobCommand> commands;
    // Filled only while `window` is set, one entry per launch.
    std::vector<bool> visibleAtLaunch;
    // Null until a fixture's SetUp points it at the window under test.
    QWidget *window = nullptr;
    // Null means every launch is accepted silently.
    MessageSink *refuseWith = nullptr;
};

// 23:30:15 local on 5 March 2003, in a zone one hour ahead of UTC: the GMT
// time of day is 22:30:15, and the date picker keeps the local date.
const QDateTime LocalNow(QDate(2003, 3, 5), QTime(23, 30, 15), QTimeZone(3600));

// `findChild` searches all descendants by object name; a miss records a non-fatal failure naming
// the control and hands back null.
template <typename Control> Control *control(QWidget &window, const char *name)
{
    auto *found = window.findChild<Control *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Members are declared so that `dialog` is built last and destroyed first, after and before the
// launcher it holds by reference.
class ClockDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        launcher.window = &dialog;
        // The clock reads the fixture's `now` through `this` at each call, so a test that
        // reassigns `now` changes what every later button press sees.
        dialog.clock().setClock([this] { return now; });
    }
    QDateEdit *date() { return control<QDateEdit>(dialog, "DatePicker1"); }
    QTimeEdit *time() { return control<QTimeEdit>(dialog, "TimePicker1"); }
    void click(const char *name) { control<QPushButton>(dialog, name)->click(); }

    QDateTime now = LocalNow;
    FakeLauncher launcher;
    // Never handed to the dialog; tests read it only to show that nothing the dialog does writes a
    // command into it.
    probe::CURRENTPROBE probe;
    testsupport::ScriptedMessages messages;
    TTimeSelect dialog {launcher};
};

TEST_F(ClockDialog, ShowsTodayAndNowUnderItsCaptions)
{
    // The dialog stays on top and offers no close button, so SEND and Cancel are its only ways
    // out.
    EXPECT_EQ(dialog.windowTitle(), "TimeSelect");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(control<QLabel>(dialog, "Label1")->text(), "Please select date and time");
    EXPECT_EQ(control<QPushButton>(dialog, "ConfirmButton")->text(), "SEND");
    EXPECT_EQ(control<QPushButton>(dialog, "CancelButton")->text(), "Cancel");
    EXPECT_EQ(control<QPushButton>(dialog, "UpdateLocal")->text(), "Local Time");
    EXPECT_EQ(control<QPushButton>(dialog, "UpdateGMT")->text(), "GMT Time");
    // The pickers are read only after `show()`, which is when they take today's date and the local
    // time from the injected clock.
    dialog.show();
    EXPECT_EQ(date()->date(), QDate(2003, 3, 5));
    EXPECT_EQ(time()->time(), QTime(23, 30, 15));
}

// Trace: 23:30:15 in a zone one hour ahead gives GMT 22:30:15, while the user's 2 January 2010
// survives; five seconds later Local gives 23:30:20, and the date is still untouched.
TEST_F(ClockDialog, GmtChangesTheTimeOnlyAndLocalBringsItBack)
{
    dialog.show();
    date()->setDate(QDate(2010, 1, 2));
    click("UpdateGMT");
    EXPECT_EQ(time()->time(), QTime(22, 30, 15));
    EXPECT_EQ(date()->date(), QDate(2010, 1, 2));
    now = now.addSecs(5);
    click("UpdateLocal");
    EXPECT_EQ(time()->time(), QTime(23, 30, 20));
    EXPECT_EQ(date()->date(), QDate(2010, 1, 2));
}

// The line takes the picked date, 31-12-2024, but neither the GMT time nor the typed 01:02:03.
// Instead it uses the local time when SEND is pressed: 23:30:15 minus 20 h plus 2 s is 03:30:17.
// The dialog is already hidden when the job launches.
TEST_F(ClockDialog, SendTakesTheChosenDateWithTheLocalTimeOfSendingThenClosesAndLaunches)
{
    dialog.show();
    date()->setDate(QDate(2024, 12, 31));
    click("UpdateGMT");
    time()->setTime(QTime(1, 2, 3));
    now = now.addSecs(-3600 * 20 + 2); // 03:30:17
    click("ConfirmButton");

    EXPECT_EQ(launcher.command(), "TS 31-12-2024 03:30:17\n");
    EXPECT_EQ(launcher.jobs, std::vector<ProbeJob> {ProbeJob::SendCommand});
    EXPECT_EQ(launcher.visibleAtLaunch, std::vector<bool> {false});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog never writes the probe record itself; storing the line is left to whatever
    // accepts the launch.
    EXPECT_TRUE(probe.Command().isEmpty()) << "the launcher stores it once it accepts";
}

TEST_F(ClockDialog, ClosedPortIsRefusedByTheLauncherAndTheDialogClosesAllTheSame)
{
    // With the launcher refusing, the only visible effect is the launcher's own message; the
    // dialog hides just as it does after an accepted SEND.
    launcher.refuseWith = &messages;
    dialog.show();
    click("ConfirmButton");
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Please open port first"});
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ClockDialog, CancelSendsNothing)
{
    // A command already in the record must survive Cancel unchanged.
    probe.SetCommand("VT\n");
    dialog.show();
    click("CancelButton");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(probe.Command(), "VT\n");
    EXPECT_TRUE(launcher.jobs.empty());
}

// Members are public because the parametrised cases' `fill` lambdas call `get`, `click` and `type`
// through a plain `RemoteWindow &`.
class RemoteWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        launcher.window = &remote;
        // Fixed at LocalNow, so every clock-derived field in these tests reads 5 March 2003,
        // 23:30:15 local.
        remote.clock().setClock([] { return LocalNow; });
    }
    // Defaults to QLineEdit because most looked-up controls are line edits.
    template <typename Control = QLineEdit> Control *get(const char *name)
    {
        return control<Control>(remote, name);
    }
    void click(const char *name) { get<QAbstractButton>(name)->click(); }
    // Sends real key events from the start of the field, so masked inputs fill from the first
    // position and every character passes through the same key filters a user's typing would.
    void type(const char *name, const QString &keys)
    {
        QLineEdit *field = get(name);
        field->setFocus();
        field->setCursorPosition(0);
        QTest::keyClicks(field, keys);
    }
    QTabWidget *pages() { return get<QTabWidget>("PageControl1"); }
    // The page is chosen after `show()`, because showing the window returns it to the first page,
    // as the page test checks.
    void showOn(int page)
    {
        remote.show();
        pages()->setCurrentIndex(page);
    }
    // Empty when nothing in the window has focus.
    QString focused() { return remote.focusWidget() ? remote.focusWidget()->objectName() : QString(); }

    FakeLauncher launcher;
    probe::CURRENTPROBE probe;
    testsupport::ScriptedMessages messages;
    // Built last so the launcher, probe record and sink it references already exist.
    TRemote remote {launcher, probe, messages};
};

TEST_F(RemoteWindow, PagesInOrderWithBurstOnlyForType420AndTheFirstPageActive)
{
    EXPECT_EQ(remote.windowTitle(), "Remote cast");
    const QStringList captions {"Linear profile", "Timed acquisition", "Continuous", "Conditional", "Burst"};
    const QStringList names {"Pressure", "Timed", "Continuous", "Conditional", "Burst"};
    ASSERT_EQ(pages()->count(), 5);
    for (int page = 0; page < 5; ++page) {
        EXPECT_EQ(pages()->tabText(page), captions[page]);
        EXPECT_EQ(pages()->widget(page)->objectName(), names[page]);
    }
    // The Burst tab is visible only for type 420; types 427 and 0 hide it. Each showing also
    // resets the current page to 0, even though page 2 was selected beforehand.
    for (const auto &[type, burst] : {std::pair {427, false}, {420, true}, {0, false}}) {
        probe.SetProbeType(type);
        pages()->setCurrentIndex(2);
        remote.show();
        EXPECT_EQ(pages()->isTabVisible(4), burst) << type;
        EXPECT_EQ(pages()->currentIndex(), 0);
        remote.hide();
    }
}

TEST_F(RemoteWindow, FieldsStartWithTheirInitialTexts)
{
    // Numeric fields start with these literal texts; several of them reappear unchanged in the
    // expected command lines further down.
    const std::vector<std::pair<const char *, QString>> initial {{"EditPStep", "1.0"},
                                                                 {"EditSetNo", "1"},
                                                                 {"EditTriggerPressure", "0.1"},
                                                                 {"EditTriggerConductivity", "0.01"},
                                                                 {"EditSampleNo", "1"},
                                                                 {"EditMaxSetNo", "2000"},
                                                                 {"EditTimeout", "125"},
                                                                 {"EditSampleRate", "125"},
                                                                 {"EditTriggerCondition", "100.2"},
                                                                 {"EditCycle", "10"},
                                                                 {"EditNumberDataset", "1"},
                                                                 {"EditSamplingRate", "125"}};
    for (const auto &[name, text] : initial)
        EXPECT_EQ(get(name)->text(), text) << name;
    // `maskedText` reads unfilled mask positions as spaces, so an untouched hh:mm:ss field reads "
    // :  :  ".
    for (const char *name :
         {"MaskEditStart", "EditMonitoringTimeout", "MaskEditFirstData", "MaskEditTimeInterval"})
        EXPECT_EQ(TRemote::maskedText(*get(name)), "  :  :  ") << name;
    // This interval has a tenths position after the seconds, hence the extra ". ".
    EXPECT_EQ(TRemote::maskedText(*get("MaskEditInterval")), "  :  :  . ");
    for (const char *name : {"CheckBoxEndCondition", "CheckBoxDbar", "CheckBoxMs", "CheckBox1"})
        EXPECT_FALSE(get<QCheckBox>(name)->isChecked()) << name;
    for (const char *name : {"RadioButtonPressure", "RadioButtonTemperature", "RadioButtonConductivity"})
        EXPECT_FALSE(get<QRadioButton>(name)->isChecked()) << name;
    EXPECT_EQ(get<QCheckBox>("CheckBox1")->text(), "Switch-Off the probe between acquisitions");
    EXPECT_EQ(get<QPushButton>("Button1")->text(), "send time to probe");
    EXPECT_TRUE(get<QPushButton>("Button1")->font().bold());
}

// The two unit boxes follow the end-condition box alone. Each trigger field needs both the
// end-condition box and its own box. Unchecking the end condition greys everything out but keeps
// the boxes' checked states, so checking it again restores both fields at once.
TEST_F(RemoteWindow, EndConditionEnablesItsBoxesAndEachBoxItsField)
{
    remote.show();
    const auto enabled = [this] {
        return std::vector<bool> {
            get<QCheckBox>("CheckBoxDbar")->isEnabled(), get("EditTriggerPressure")->isEnabled(),
            get<QCheckBox>("CheckBoxMs")->isEnabled(), get("EditTriggerConductivity")->isEnabled()};
    };
    EXPECT_EQ(enabled(), (std::vector<bool> {false, false, false, false}));
    click("CheckBoxEndCondition");
    EXPECT_EQ(enabled(), (std::vector<bool> {true, false, true, false}));
    click("CheckBoxDbar");
    EXPECT_EQ(enabled(), (std::vector<bool> {true, true, true, false}));
    click("CheckBoxMs");
    EXPECT_EQ(enabled(), (std::vector<bool> {true, true, true, true}));
    click("CheckBoxEndCondition");
    EXPECT_EQ(enabled(), (std::vector<bool> {false, false, false, false}));
    click("CheckBoxEndCondition");
    EXPECT_EQ(enabled(), (std::vector<bool> {true, true, true, true}));
    click("CheckBoxDbar");
    EXPECT_EQ(enabled(), (std::vector<bool> {true, false, true, true}));
}

TEST_F(RemoteWindow, KeyFiltersDropLettersAndASecondPointButNotPastedText)
{
    remote.show();
    QLineEdit *step = get("EditPStep");
    step->setFocus();
    step->end(false);
    // Starting from "1.0" with the cursor at the end: 'a' and 'x' are dropped, the '.' is dropped
    // because a point is already present, and '5' is kept, giving "1.05".
    QTest::keyClicks(step, "a.5x");
    EXPECT_EQ(step->text(), "1.05");
    // Three backspaces remove '5', '0' and the point, leaving "1", so a point is accepted again
    // and ".7" gives "1.7".
    QTest::keyClick(step, Qt::Key_Backspace);
    QTest::keyClick(step, Qt::Key_Backspace);
    QTest::keyClick(step, Qt::Key_Backspace);
    QTest::keyClicks(step, ".7");
    EXPECT_EQ(step->text(), "1.7");
    for (const char *name : {"EditTriggerPressure", "EditTriggerConductivity", "EditTriggerCondition"}) {
        QLineEdit *field = get(name);
        field->setEnabled(true);
        field->clear();
        // Trigger fields take one point only: "1.2.3" keeps the first point and drops the second,
        // giving "1.23".
        QTest::keyClicks(field, "1.2.3");
        EXPECT_EQ(field->text(), "1.23") << name;
    }
    for (const char *name : {"EditSetNo", "EditSampleNo", "EditMaxSetNo", "EditTimeout", "EditSampleRate",
                             "EditCycle", "EditNumberDataset", "EditSamplingRate"}) {
        QLineEdit *field = get(name);
        field->clear();
        // Integer fields take digits only; letters, the point, the minus sign and the space are
        // all dropped.
        QTest::keyClicks(field, "1a.-2 ");
        EXPECT_EQ(field->text(), "12") << name;
    }

    // Pasted text passes the filters and reaches the checks as it is.
    step->selectAll();
    // `insert` bypasses the key filters, so the malformed number is caught only by the check run
    // when the page's send button is pressed, which refuses to launch.
    step->insert(QStringLiteral("2.0.1"));
    click("SendPressureConf");
    EXPECT_EQ(messages.texts(), std::vector<QString> {"'2.0.1' is not a valid floating point value"});
    EXPECT_TRUE(launcher.jobs.empty());
}

TEST_F(RemoteWindow, TimedIntervalKeepsTenthsOnlyBelowOneSecond)
{
    remote.show();
    // At one second or more the tenths digit is held at 0: twelve seconds shows as 12.0, and a
    // further '5' cannot change it.
    type("MaskEditInterval", "000012");
    EXPECT_EQ(get("MaskEditInterval")->displayText(), "00:00:12.0");
    QTest::keyClicks(get("MaskEditInterval"), "5");
    EXPECT_EQ(get("MaskEditInterval")->displayText(), "00:00:12.0");
    // Below one second a tenths digit is kept, here 0.5 s.
    type("MaskEditInterval", "0000005");
    EXPECT_EQ(get("MaskEditInterval")->displayText(), "00:00:00.5");
    // The Burst interval's changes apply the rule to the Timed interval.
    {
        // Blocking signals lets 10.5 s in without the rule running, which sets up the state for
        // the cross-field check that follows.
        const QSignalBlocker unnoticed(get("MaskEditInterval"));
        get("MaskEditInterval")->setText(QStringLiteral("00:00:10.5"));
    }
    EXPECT_EQ(get("MaskEditInterval")->displayText(), "00:00:10.5");
    // Typing into the Burst interval reapplies the rule to the Timed interval, resetting its
    // tenths to 0 because it is at least one second.
    type("MaskEditTimeInterval", "1");
    EXPECT_EQ(get("MaskEditInterval")->displayText(), "00:00:10.0");
}

// One refusal scenario: which page to show, how to fill it, which button sends, the exact message
// expected and which control should end up focused.
struct RefusalCase {
    const char *name;
    int page;
    std::function<void(RemoteWindow &)> fill;
    const char *send;
    Message message;
    const char *focus; // empty: nothing focused
};

class RemoteRefusal : public RemoteWindow, public ::testing::WithParamInterface<RefusalCase> { };

// Errors carry the Stop icon under the title "Error"; warnings below use Exclamation under
// "Warning".
const Message error(const char *text)
{
    return {QStringLiteral("Error"), MessageIcon::Stop, QString::fromLatin1(text)};
}
const Message warning(const char *text)
{
    return {QStringLiteral("Warning"), MessageIcon::Exclamation, QString::fromLatin1(text)};
}
// The sampling-rate range check has a title of its own instead of "Warning".
const Message sampleRate()
{
    return {QStringLiteral("Sample Rate"), MessageIcon::Exclamation,
            QStringLiteral("Sampling rate must range between 125 and 10000")};
}
// Builds a `fill` step that sets a field's text directly, bypassing the key filters; the captured
// pointers are string literals, so they outlive the case.
const auto setText = [](const char *name, const char *text) {
    return [name, text](RemoteWindow &window) { window.get(name)->setText(QString::fromLatin1(text)); };
};

TEST_P(RemoteRefusal, ShowsItsMessageFocusesItsFieldAndStaysOpen)
{
    // Type 420 keeps the Burst page available, so the page-4 cases can reach their send button.
    probe.SetProbeType(420);
    showOn(GetParam().page);
    get("EditTimeout")->setFocus(); // somewhere no refusal focuses
    GetParam().fill(*this);
    click(GetParam().send);

    // Exactly one message is expected, so a check that reported twice, or a refusal followed by a
    // launch error, fails here.
    const std::vector<Message> shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, GetParam().message.title);
    EXPECT_EQ(shown[0].icon, GetParam().message.icon);
    EXPECT_EQ(shown[0].text, GetParam().message.text);
    // An empty `focus` means the refusal moves focus nowhere, so EditTimeout, focused before the
    // fill, must still hold it.
    EXPECT_EQ(focused(), *GetParam().focus ? GetParam().focus : "EditTimeout");
    EXPECT_TRUE(remote.isVisible());
    EXPECT_TRUE(launcher.jobs.empty());
}

// Most cases sit just past a limit: a timeout of 124 against 125, 4 s against the 5 s minimum,
// 1025 datasets against 1024, and a rate of 10001 against 10000. The matching accepted values
// appear in the send cases. Each case's `name` becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Pages, RemoteRefusal,
    ::testing::Values(
        RefusalCase {"PressureStep", 0, setText("EditPStep", "0"), "SendPressureConf",
                     error("Pressure step must be greater than 0"), "EditPStep"},
        RefusalCase {"NeitherBox", 0, [](RemoteWindow &w) { w.click("CheckBoxEndCondition"); },
                     "SendPressureConf", error("Select dbar or mS/cm for the end condition"), "CheckBoxDbar"},
        RefusalCase {"TriggerConductivity", 0,
                     [](RemoteWindow &w) {
                         // Turns on the end condition with mS/cm only, so the conductivity trigger
                         // is the field that gets checked.
                         w.click("CheckBoxEndCondition");
                         w.click("CheckBoxMs");
                         w.get("EditTriggerConductivity")->setText("0");
                     },
                     "SendPressureConf", error("Trigger conductivity must be greater than 0"),
                     "EditTriggerConductivity"},
        RefusalCase {"BlankStart", 1, [](RemoteWindow &) {}, "SendTimeConf",
                     error("'  :  :  ' is not a valid time"), "MaskEditStart"},
        RefusalCase {"Timeout", 2, setText("EditTimeout", "124"), "SendContinuous",
                     warning("Acquisition timeout must range between 125 and 10000"), ""},
        RefusalCase {"NoSensor", 3, [](RemoteWindow &) {}, "ButtonSendConditional", warning("Select sensor"),
                     ""},
        RefusalCase {"FourSeconds", 3,
                     [](RemoteWindow &w) {
                         // A sensor is chosen, so the check that runs is the monitor timeout:
                         // 00:00:04 is 4 s, one below the minimum.
                         w.click("RadioButtonTemperature");
                         w.type("EditMonitoringTimeout", "000004");
                     },
                     "ButtonSendConditional", warning("Monitor timeout must be greater than or equal to 5s"),
                     "EditMonitoringTimeout"},
        RefusalCase {"Datasets", 4,
                     [](RemoteWindow &w) {
                         // Valid first-data and interval times let the Burst checks reach the
                         // dataset count.
                         w.type("MaskEditFirstData", "120000");
                         w.type("MaskEditTimeInterval", "010000");
                         w.get("EditNumberDataset")->setText("1025");
                     },
                     "ButtonSendBurst", warning("Number of dataset less than 1024"), "EditNumberDataset"},
        RefusalCase {"SamplingRate", 4,
                     [](RemoteWindow &w) {
                         // Same valid times as the dataset case, so the sampling rate is the value
                         // that gets refused.
                         w.type("MaskEditFirstData", "120000");
                         w.type("MaskEditTimeInterval", "010000");
                         w.get("EditSamplingRate")->setText("10001");
                     },
                     "ButtonSendBurst", sampleRate(), "EditSamplingRate"},
        RefusalCase {"EmptyNumber", 2, setText("EditTimeout", ""), "SendContinuous",
                     Message {ApplicationTitle, MessageIcon::Stop, "'' is not a valid integer value"}, ""}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(RemoteWindow, RefusedTriggerLeavesTheProfileStoredAndNothingPending)
{
    // Starts with a pre-command marked pending, to show that a refused trigger clears the flag.
    probe.SetPreCommandPending(1);
    remote.show();
    click("CheckBoxEndCondition");
    click("CheckBoxDbar");
    get("EditTriggerPressure")->setText("0.0");
    click("SendPressureConf");
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Trigger pressure must be greater than 0"});
    // The profile line reaches the record even though the trigger check refuses afterwards, so the
    // record is written before the end-condition fields are checked.
    EXPECT_EQ(probe.Command(), "LP 1.0 1\n");
    EXPECT_EQ(probe.PreCommandPending(), 0);
    EXPECT_EQ(focused(), "EditTriggerPressure");
}

// One accepted send: page, fill steps, send button and the exact line the launched job should
// carry.
struct SendCase {
    const char *name;
    int page;
    std::function<void(RemoteWindow &)> fill;
    const char *send;
    QByteArray command;
};

class RemoteSend : public RemoteWindow, public ::testing::WithParamInterface<SendCase> { };

TEST_P(RemoteSend, StoresTheCommandLaunchesJob40AndCloses)
{
    probe.SetProbeType(420);
    showOn(GetParam().page);
    GetParam().fill(*this);
    click(GetParam().send);

    // The streamed `front()` is evaluated only when the expectation fails, that is, only when the
    // list is not empty.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front().toStdString();
    EXPECT_EQ(launcher.command(), GetParam().command);
    EXPECT_TRUE(probe.Command().isEmpty()) << "the launcher stores it once it accepts";
    EXPECT_EQ(launcher.jobs, std::vector<ProbeJob> {ProbeJob::StartUnattendedCast});
    // Unlike the clock dialog, this window is still visible when the job launches, and it hides
    // only afterwards.
    EXPECT_EQ(launcher.visibleAtLaunch, std::vector<bool> {true});
    EXPECT_FALSE(remote.isVisible());
}

// Traces: default step "1.0" and set "1" give "LP 1.0 1". A start of 06:30:00 and an interval of
// 00:10:00.0 with the initial 1 and 2000 plus the ticked switch-off give "TA ... 1 2000 1". The
// pressure sensor gives 0, followed by 100.2 and 125. Burst joins cycle 10, 1024 datasets and rate
// 125. A timeout of 10000, the top of its range, is accepted.
INSTANTIATE_TEST_SUITE_P(
    Pages, RemoteSend,
    ::testing::Values(SendCase {"LinearProfile", 0, [](RemoteWindow &) {}, "SendPressureConf", "LP 1.0 1\n"},
                      SendCase {"TimedWithSwitchOff", 1,
                                [](RemoteWindow &w) {
                                    w.type("MaskEditStart", "063000");
                                    w.type("MaskEditInterval", "0010000");
                                    w.click("CheckBox1");
                                },
                                "SendTimeConf", "TA 06:30:00 00:10:00.0 1 2000 1\n"},
                      SendCase {"Continuous", 2, setText("EditTimeout", "10000"), "SendContinuous",
                                "CO 10000\n"},
                      SendCase {"Conditional", 3,
                                [](RemoteWindow &w) {
                                    w.click("RadioButtonPressure");
                                    w.type("EditMonitoringTimeout", "000010");
                                },
                                "ButtonSendConditional", "CN 00:00:10 0 100.2 125\n"},
                      SendCase {"Burst", 4,
                                [](RemoteWindow &w) {
                                    w.type("MaskEditFirstData", "120000");
                                    w.type("MaskEditTimeInterval", "010000");
                                    w.get("EditNumberDataset")->setText("1024");
                                },
                                "ButtonSendBurst", "BU 12:00:00 01:00:00 10 1024 125\n"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// With the end condition on and dbar ticked, the launch carries "UE 0 0.1 0.01" from the initial
// triggers as a pre-command marked pending.
TEST_F(RemoteWindow, EndConditionHandsThePreCommandOverAsPendingAndOtherPagesLeaveIt)
{
    probe.SetProbeType(420);
    remote.show();
    click("CheckBoxEndCondition");
    click("CheckBoxDbar");
    click("SendPressureConf");
    EXPECT_EQ(launcher.command(), "LP 1.0 1\n");
    EXPECT_EQ(launcher.commands.back().preCommand, QByteArray("UE 0 0.1 0.01\n"));
    EXPECT_EQ(launcher.commands.back().preCommandPending, true);

    // With the end condition off, the profile page explicitly clears both the pre-command and the
    // pending flag.
    click("CheckBoxEndCondition");
    click("SendPressureConf");
    EXPECT_EQ(launcher.commands.back().preCommand, std::nullopt);
    EXPECT_EQ(launcher.commands.back().preCommandPending, false);

    // Other pages set neither field, which leaves the record's values in force; the window itself
    // writes no pre-command into the record.
    showOn(2);
    click("SendContinuous");
    EXPECT_EQ(launcher.commands.back().preCommand, std::nullopt) << "left to the record";
    EXPECT_EQ(launcher.commands.back().preCommandPending, std::nullopt);
    EXPECT_TRUE(probe.PreCommand().isEmpty());
}

TEST_F(RemoteWindow, ClosesAlsoWhenTheLauncherRefusesAndKeepsItsFields)
{
    // The window hides even when the launcher refuses, and a field's edited text is still there
    // when it is shown again.
    launcher.refuseWith = &messages;
    remote.show();
    get("EditPStep")->setText("2.5");
    click("SendPressureConf");
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Please open port first"});
    EXPECT_FALSE(remote.isVisible());
    remote.show();
    EXPECT_EQ(get("EditPStep")->text(), "2.5");
}

TEST_F(RemoteWindow, CancelClosesAndSendsNothing)
{
    probe.SetProbeType(420);
    // Each page has its own cancel button; all of them close the window, and none launches or
    // stores anything.
    for (const char *cancel :
         {"Cancel2", "Cancel1", "Button2", "ButtonCancelConditional", "ButtonCancelBurst"}) {
        remote.show();
        click(cancel);
        EXPECT_FALSE(remote.isVisible()) << cancel;
    }
    EXPECT_TRUE(launcher.jobs.empty());
    EXPECT_TRUE(probe.Command().isEmpty());
}

TEST_F(RemoteWindow, ClockButtonSendsWhatThePickersShowAndStaysOpen)
{
    remote.show();
    EXPECT_EQ(get<QDateEdit>("DatePicker1")->date(), QDate(2003, 3, 5));
    // The clock button sends the picked date with the GMT time shown, 22:30:15, launches a plain
    // send job and leaves the window open.
    click("UpdateGMT");
    click("Button1");
    EXPECT_EQ(launcher.command(), "TS 05-03-2003 22:30:15\n");
    EXPECT_EQ(launcher.jobs, std::vector<ProbeJob> {ProbeJob::SendCommand});
    EXPECT_TRUE(remote.isVisible());
}

// The clock line is composed when the job writes it, from the clock the time
// picker was last set from; a time the user typed goes as it is.
TEST(ClockLine, FollowsTheClockUntilTheJobWritesIt)
{
    QDateTime now = LocalNow;
    FakeLauncher launcher;
    probe::CURRENTPROBE probe;
    testsupport::ScriptedMessages messages;
    TRemote remote {launcher, probe, messages};
    // Captures the local `now` by reference, so the assignments below move the window's clock.
    remote.clock().setClock([&now] { return now; });
    remote.show();
    remote.activateWindow(); // a time edit takes typed keys in an active window only
    ASSERT_TRUE(QTest::qWaitForWindowActive(&remote));
    auto *time = remote.findChild<QTimeEdit *>("TimePicker1");
    auto *send = remote.findChild<QPushButton *>("Button1");
    const auto click = [&remote](const char *name) { remote.findChild<QPushButton *>(name)->click(); };

    // The line is read 2.6 s after each click, so a time taken from the clock has moved on:
    // 23:30:15 + 2.6 s = 23:30:17.6, which rounds to 23:30:18.
    struct Case {
        const char *name;
        std::function<void()> set;
        QByteArray later; // 2.6 s after the click: rounded to the nearest second
    } cases[] = {
        {"AtShowing", [] {}, "TS 05-03-2003 23:30:18\n"},
        {"GmtTime", [&] { click("UpdateGMT"); }, "TS 05-03-2003 22:30:18\n"},
        {"LocalTime", [&] { click("UpdateLocal"); }, "TS 05-03-2003 23:30:18\n"},
        {"TypedTime",
         [&] {
             // Typed digits replace the clock time, and the line keeps 12:00:00 however far the
             // clock moves.
             time->setFocus(Qt::TabFocusReason);
             QTest::keyClicks(time, "120000");
         },
         "TS 05-03-2003 12:00:00\n"},
    };
    // Each case resets the clock, applies its setting, clicks send and only then advances the
    // clock before reading the command.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        now = LocalNow;
        c.set();
        send->click();
        now = LocalNow.addMSecs(2600);
        EXPECT_EQ(launcher.command(), c.later);
    }

    // The local date moves on with the clock past midnight.
    now = LocalNow;
    click("UpdateLocal");
    send->click();
    // One hour after 23:30:15 local is 00:30:15, and the date in the line rolls over to 06-03-2003
    // with it.
    now = LocalNow.addSecs(3600);
    EXPECT_EQ(launcher.command(), "TS 06-03-2003 00:30:15\n");
}

// Checks the text line by line, with empty lines at 1, 3, 5 and 8, then that OK closes the popup
// as accepted.
TEST(StandByInstructions, ElevenLinesAndAnOkButton)
{
    TFormPopup popup;
    EXPECT_EQ(popup.windowTitle(), "MESSAGE");
    const QString text = popup.findChild<QPlainTextEdit *>("Memo1")->toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "Now the probe is in stand-by mode. Perform the following action:");
    EXPECT_EQ(lines[2], "a - Disconnect serial cable.");
    EXPECT_EQ(lines[4], "b - Switch off the probe by means of the magnetic switch.");
    EXPECT_EQ(lines[6], "c - Once you are ready to perform acquisition, switch on the probe ");
    EXPECT_EQ(lines[7], "and lower in water.");
    EXPECT_EQ(lines[9], "d - To stop the unattended acquisition, switch on the probe and ");
    EXPECT_EQ(lines[10], "use the \"Stop Cast\" command.");
    for (int blank : {1, 3, 5, 8})
        EXPECT_TRUE(lines[blank].isEmpty()) << blank;
    auto *ok = popup.findChild<QPushButton *>("BitBtn1");
    EXPECT_EQ(ok->text(), "&OK");
    popup.show();
    ok->click();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.result(), QDialog::Accepted);
}

} // namespace
} // namespace olvex::acquisition
