/*
 * Builds the unattended-cast window: a group box holding the shared ClockPanel and a send-time
 * button, above a tab widget with one page per cast mode, each page ending in Send and Cancel.
 * Number fields get a digit-only or a decimal key filter, and masked time fields get
 * MaskedTimeKeys, so typing fills them from their first position. A Send handler first refuses
 * masked fields that were edited but left incomplete. It then passes the page's values as bytes to
 * its CastCommands builder and hands the result to finishSend, which either shows the refusal or
 * launches the cast job and hides the window.
 */
#include "acquisition/Remote0.h"

#include "acquisition/CastCommands.h"
#include "common/Messages.h"
#include "common/Text.h"
#include "probe/CurrentProbe.h"
#include "probe/JobLauncher.h"
#include "widgets/KeyFilters.h"
#include "widgets/LabelledRow.h"
#include "widgets/NamedControls.h"
#include "widgets/Placement.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace olvex::acquisition {

namespace {

using widgets::named;

// Compared with probe_.ProbeType() on every showing to decide whether the Burst tab is visible.
constexpr std::int32_t BurstProbeType = 420;
// hh:mm:ss with the first hour digit optional ("0") and every other digit
// required ("9"); the interval hh:mm:ss.t with every digit required.
const QString TimeMask = QStringLiteral("09:99:99;_");
const QString IntervalMask = QStringLiteral("99:99:99.9;_");
// The blank character named after ';' in both masks; displayText shows it in each position that is
// not filled yet.
constexpr QChar MaskBlank = QLatin1Char('_');
// In IntervalMask the hours take positions 0 and 1, ':' position 2, the minutes 3 and 4, ':' 5,
// the seconds 6 and 7, '.' 8, and the tenths position 9.
constexpr int TenthsIndex = 9;

// This window's decimal fields hold at most one ".": a second one typed is
// dropped. The probe reads "." whatever the user's locale, so a typed ","
// is typed as ".". Pasted text is not filtered.
class SinglePointKeyFilter : public widgets::DecimalKeyFilter {
public:
    explicit SinglePointKeyFilter(QObject *parent) : DecimalKeyFilter(parent, Comma::TypedAsPoint) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A '.' typed into a line edit that already holds one is swallowed, because returning true
        // drops the key; every other event goes to the base filter.
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const auto *field = qobject_cast<QLineEdit *>(watched);
            if (field && key->text() == QLatin1String(".") && field->text().contains(QLatin1Char('.')))
                return true;
        }
        return DecimalKeyFilter::eventFilter(watched, event);
    }
};

// The masked time fields take digits the way a user types them:
// - into a field with no digit yet, from its first position, wherever a
//   click has left the caret (the mask alone drops them past the end);
// - with `oneDigitHour`, "5" then ":" moves the 5 into the second hour
//   position and leaves the optional first one blank, " 5:", where the mask
//   alone would skip the required second digit and leave "5 :".
class MaskedTimeKeys : public QObject {
public:
    // Parented to the field, so the filter is deleted with it.
    MaskedTimeKeys(QLineEdit *field, bool oneDigitHour) : QObject(field), oneDigitHour_(oneDigitHour) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *field = qobject_cast<QLineEdit *>(watched);
        // Only key presses on a line edit are handled; returning false lets the masked edit
        // process the key itself after this filter has run.
        if (event->type() != QEvent::KeyPress || !field)
            return false;
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        const QString shown = field->displayText();
        // The caret is moved and false is returned, so the edit's own handling puts the digit at
        // position 0. Example: an empty field shows "__:__:__"; a click leaves the caret at 6, "7"
        // is typed, and the field shows "7_:__:__".
        if (typed.size() == 1 && typed.at(0).isDigit()
            && std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); }))
            field->setCursorPosition(0);
        // The hour fix applies only when ':' is typed right after a lone first digit: caret at 1,
        // no selection, a digit first and a blank second.
        if (!oneDigitHour_ || typed != QLatin1String(":") || field->cursorPosition() != 1
            || field->hasSelectedText() || shown.size() < 2 || !shown.at(0).isDigit() || shown.at(1) != MaskBlank)
            return false;
        // Deleting in a masked field blanks the position; inserting the
        // digit at the second one moves the caret past the ":".
        field->setCursorPosition(0);
        // Example: "5_:__:__" becomes "__:__:__" here, then "_5:__:__" after the insert, and
        // returning true swallows the ':' key itself.
        field->del();
        field->setCursorPosition(1);
        field->insert(shown.left(1));
        return true;
    }

private:
    // True only for fields with TimeMask, whose first hour digit is optional; the interval mask
    // requires both hour digits.
    bool oneDigitHour_;
};

// Chooses which key filter numberField installs on the field.
enum class Keys { Digits, Decimal };

QLineEdit *numberField(QWidget *page, const char *name, const QString &initial, Keys keys)
{
    auto *field = named<QLineEdit>(page, name, initial);
    if (keys == Keys::Digits)
        field->installEventFilter(new widgets::IntegerKeyFilter(field));
    else
        field->installEventFilter(new SinglePointKeyFilter(field));
    return field;
}

// The hour fix is switched on by comparing the mask with TimeMask, so any other mask gets only the
// move of the caret to the start.
QLineEdit *maskedField(QWidget *page, const char *name, const QString &mask)
{
    auto *field = named<QLineEdit>(page, name);
    field->setInputMask(mask);
    field->installEventFilter(new MaskedTimeKeys(field, mask == TimeMask));
    return field;
}

QPushButton *button(QWidget *page, const char *name, const QString &caption)
{
    auto *pushButton = named<QPushButton>(page, name, caption);
    // With auto-default off, focusing one of these buttons does not make it the dialog's default
    // button for Enter.
    pushButton->setAutoDefault(false);
    return pushButton;
}

QByteArray bytes(const QLineEdit *field)
{
    // The field's text as it stands, converted by text::toCp1252; unlike maskedText, nothing
    // replaces the mask's blanks.
    return text::toCp1252(field->text());
}

// A page: its fields, then Send and Cancel on the right.
QVBoxLayout *pageLayout(QWidget *page, QPushButton *send, QPushButton *cancel)
{
    auto *layout = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    // The stretch is added before the button row, so fields later inserted at index 0 sit on top
    // and the buttons stay at the bottom.
    layout->addStretch();
    layout->addLayout(buttons);
    return layout;
}

void insertFields(QVBoxLayout *layout, QLayout *fields)
{
    // Index 0 puts the fields above the stretch and the button row that pageLayout added.
    layout->insertLayout(0, fields);
}

} // namespace

TRemote::TRemote(probe::JobLauncher &launcher, probe::CURRENTPROBE &probe, MessageSink &messages,
                 QWidget *parent)
    : QDialog(parent), launcher_(launcher), probe_(probe), messages_(messages)
{
    setObjectName(QStringLiteral("Remote"));
    setWindowTitle(QStringLiteral("Remote cast"));

    // The group box owns the ClockPanel, so the panel object and its pickers and buttons are its
    // children and are deleted with it.
    auto *clockPanel = named<QGroupBox>(this, "Panel1");
    clockPanel->setAccessibleName(QStringLiteral("Probe clock"));
    clock_ = new ClockPanel(*clockPanel);
    Button1 = named<QPushButton>(clockPanel, "Button1", QStringLiteral("send time to probe"));
    Button1->setAutoDefault(false);
    QFont bold = Button1->font();
    bold.setBold(true);
    Button1->setFont(bold);
    connect(Button1, &QPushButton::clicked, this, &TRemote::Button1Click);
    auto *clockLayout = new QGridLayout(clockPanel);
    clockLayout->addWidget(clock_->DatePicker1, 0, 0);
    clockLayout->addWidget(clock_->TimePicker1, 0, 1);
    // Button1 spans rows 0 and 1 in column 2, beside both pickers and both clock buttons.
    clockLayout->addWidget(Button1, 0, 2, 2, 1);
    clockLayout->addWidget(clock_->UpdateLocal, 1, 0);
    clockLayout->addWidget(clock_->UpdateGMT, 1, 1);

    PageControl1 = named<QTabWidget>(this, "PageControl1");
    // Every page caption stays in sight: the window grows to fit them.
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->addTab(buildPressurePage(), QStringLiteral("Linear profile"));
    PageControl1->addTab(buildTimedPage(), QStringLiteral("Timed acquisition"));
    PageControl1->addTab(buildContinuousPage(), QStringLiteral("Continuous"));
    PageControl1->addTab(buildConditionalPage(), QStringLiteral("Conditional"));
    // Kept in Burst so that FormShow can look up its tab index and show or hide it.
    Burst = buildBurstPage();
    PageControl1->addTab(Burst, QStringLiteral("Burst"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(clockPanel);
    layout->addWidget(PageControl1);
    // The window is held at its layout's size hint, so it grows to fit the widest page and cannot
    // be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *TRemote::buildPressurePage()
{
    // Pages are created without a parent; addTab reparents them into PageControl1, which lets
    // findChild in refuse reach their fields.
    auto *page = named<QWidget>(static_cast<QWidget *>(nullptr), "Pressure");
    EditPStep = numberField(page, "EditPStep", QStringLiteral("1.0"), Keys::Decimal);
    EditSetNo = numberField(page, "EditSetNo", QStringLiteral("1"), Keys::Digits);

    auto *group = named<QGroupBox>(page, "GroupBoxEndCondition", QStringLiteral("End Condition"));
    CheckBoxEndCondition =
        named<QCheckBox>(group, "CheckBoxEndCondition", QStringLiteral("Use End Condition"));
    EditTriggerPressure = numberField(group, "EditTriggerPressure", QStringLiteral("0.1"), Keys::Decimal);
    CheckBoxDbar = named<QCheckBox>(group, "CheckBoxDbar");
    CheckBoxDbar->setAccessibleName(QStringLiteral("Trigger pressure (dbar)"));
    EditTriggerConductivity =
        numberField(group, "EditTriggerConductivity", QStringLiteral("0.01"), Keys::Decimal);
    CheckBoxMs = named<QCheckBox>(group, "CheckBoxMs");
    CheckBoxMs->setAccessibleName(QStringLiteral("Trigger conductivity (mS/cm)"));
    // The end-condition controls start disabled; CheckBoxEndConditionClick enables them, and the
    // two unit boxes each enable their own trigger field.
    for (QWidget *control : std::initializer_list<QWidget *> {CheckBoxDbar, EditTriggerPressure, CheckBoxMs,
                                                              EditTriggerConductivity})
        control->setEnabled(false);
    auto *pressureLabel = new QLabel(QStringLiteral("Trigger pressure"), group);
    pressureLabel->setBuddy(EditTriggerPressure);
    // These fields sit in a grid and not in a form row, so each label is made the field's buddy
    // and its text is reused as the field's accessible name.
    EditTriggerPressure->setAccessibleName(pressureLabel->text());
    auto *conductivityLabel = new QLabel(QStringLiteral("Trigger conductivity"), group);
    conductivityLabel->setBuddy(EditTriggerConductivity);
    EditTriggerConductivity->setAccessibleName(conductivityLabel->text());
    auto *groupLayout = new QGridLayout(group);
    groupLayout->addWidget(CheckBoxEndCondition, 0, 0, 1, 4);
    groupLayout->addWidget(pressureLabel, 1, 0);
    groupLayout->addWidget(EditTriggerPressure, 1, 1);
    groupLayout->addWidget(new QLabel(QStringLiteral("dbar"), group), 1, 2);
    groupLayout->addWidget(CheckBoxDbar, 1, 3);
    groupLayout->addWidget(conductivityLabel, 2, 0);
    groupLayout->addWidget(EditTriggerConductivity, 2, 1);
    groupLayout->addWidget(new QLabel(QStringLiteral("mS/cm"), group), 2, 2);
    groupLayout->addWidget(CheckBoxMs, 2, 3);
    connect(CheckBoxEndCondition, &QCheckBox::clicked, this, &TRemote::CheckBoxEndConditionClick);
    connect(CheckBoxDbar, &QCheckBox::clicked, this, &TRemote::CheckBoxDbarClick);
    connect(CheckBoxMs, &QCheckBox::clicked, this, &TRemote::CheckBoxMsClick);

    auto *send = button(page, "SendPressureConf", QStringLiteral("Send"));
    auto *cancel = button(page, "Cancel2", QStringLiteral("Cancel"));
    connect(send, &QPushButton::clicked, this, &TRemote::SendPressureConfClick);
    connect(cancel, &QPushButton::clicked, this, &TRemote::CancelClick);
    auto *form = new QFormLayout;
    widgets::addLabelledRow(*form, QStringLiteral("Pressure step"), EditPStep);
    widgets::addLabelledRow(*form, QStringLiteral("N. of samples per step"), EditSetNo);
    auto *fields = new QVBoxLayout;
    fields->addLayout(form);
    fields->addWidget(group);
    insertFields(pageLayout(page, send, cancel), fields);
    return page;
}

QWidget *TRemote::buildTimedPage()
{
    auto *page = named<QWidget>(static_cast<QWidget *>(nullptr), "Timed");
    MaskEditStart = maskedField(page, "MaskEditStart", TimeMask);
    MaskEditInterval = maskedField(page, "MaskEditInterval", IntervalMask);
    EditSampleNo = numberField(page, "EditSampleNo", QStringLiteral("1"), Keys::Digits);
    EditMaxSetNo = numberField(page, "EditMaxSetNo", QStringLiteral("2000"), Keys::Digits);
    CheckBox1 =
        named<QCheckBox>(page, "CheckBox1", QStringLiteral("Switch-Off the probe between acquisitions"));
    // Each change of the interval text runs the tenths rule.
    connect(MaskEditInterval, &QLineEdit::textChanged, this, &TRemote::MaskEditIntervalChange);

    auto *send = button(page, "SendTimeConf", QStringLiteral("Send"));
    auto *cancel = button(page, "Cancel1", QStringLiteral("Cancel"));
    connect(send, &QPushButton::clicked, this, &TRemote::SendTimeConfClick);
    connect(cancel, &QPushButton::clicked, this, &TRemote::CancelClick);
    auto *form = new QFormLayout;
    widgets::addLabelledRow(*form, QStringLiteral("Start time"), MaskEditStart);
    widgets::addLabelledRow(*form, QStringLiteral("Time interval"), MaskEditInterval);
    widgets::addLabelledRow(*form, QStringLiteral("N. of samples per step"), EditSampleNo);
    widgets::addLabelledRow(*form, QStringLiteral("Maximum number of acquisitions"), EditMaxSetNo);
    form->addRow(CheckBox1);
    insertFields(pageLayout(page, send, cancel), form);
    return page;
}

QWidget *TRemote::buildContinuousPage()
{
    auto *page = named<QWidget>(static_cast<QWidget *>(nullptr), "Continuous");
    EditTimeout = numberField(page, "EditTimeout", QStringLiteral("125"), Keys::Digits);
    auto *send = button(page, "SendContinuous", QStringLiteral("Send"));
    auto *cancel = button(page, "Button2", QStringLiteral("Cancel"));
    connect(send, &QPushButton::clicked, this, &TRemote::SendContinuousClick);
    connect(cancel, &QPushButton::clicked, this, &TRemote::CancelClick);
    auto *form = new QFormLayout;
    widgets::addLabelledRow(*form, QStringLiteral("Acquisition timeout"), EditTimeout);
    insertFields(pageLayout(page, send, cancel), form);
    return page;
}

QWidget *TRemote::buildConditionalPage()
{
    auto *page = named<QWidget>(static_cast<QWidget *>(nullptr), "Conditional");
    auto *sensor = named<QGroupBox>(page, "GroupBoxSensor", QStringLiteral("Sensor"));
    RadioButtonPressure = named<QRadioButton>(sensor, "RadioButtonPressure", QStringLiteral("Pressure"));
    RadioButtonTemperature =
        named<QRadioButton>(sensor, "RadioButtonTemperature", QStringLiteral("Temperature"));
    RadioButtonConductivity =
        named<QRadioButton>(sensor, "RadioButtonConductivity", QStringLiteral("Conductivity"));
    auto *sensorLayout = new QHBoxLayout(sensor);
    sensorLayout->addWidget(RadioButtonPressure);
    sensorLayout->addWidget(RadioButtonTemperature);
    sensorLayout->addWidget(RadioButtonConductivity);
    // The monitoring timeout uses the hh:mm:ss mask, with the one-digit hour fix.
    EditMonitoringTimeout = maskedField(page, "EditMonitoringTimeout", TimeMask);
    EditSampleRate = numberField(page, "EditSampleRate", QStringLiteral("125"), Keys::Digits);
    EditTriggerCondition = numberField(page, "EditTriggerCondition", QStringLiteral("100.2"), Keys::Decimal);

    auto *send = button(page, "ButtonSendConditional", QStringLiteral("Send"));
    auto *cancel = button(page, "ButtonCancelConditional", QStringLiteral("Cancel"));
    connect(send, &QPushButton::clicked, this, &TRemote::ButtonSendConditionalClick);
    connect(cancel, &QPushButton::clicked, this, &TRemote::CancelClick);
    auto *form = new QFormLayout;
    widgets::addLabelledRow(*form, QStringLiteral("Monitoring timeout"), EditMonitoringTimeout);
    widgets::addLabelledRow(*form, QStringLiteral("Sample rate"), EditSampleRate);
    widgets::addLabelledRow(*form, QStringLiteral("Trigger condition"), EditTriggerCondition);
    auto *fields = new QVBoxLayout;
    fields->addWidget(sensor);
    fields->addLayout(form);
    insertFields(pageLayout(page, send, cancel), fields);
    return page;
}

QWidget *TRemote::buildBurstPage()
{
    auto *page = named<QWidget>(static_cast<QWidget *>(nullptr), "Burst");
    MaskEditFirstData = maskedField(page, "MaskEditFirstData", TimeMask);
    // The burst interval uses TimeMask and not IntervalMask, so it has no tenths position.
    MaskEditTimeInterval = maskedField(page, "MaskEditTimeInterval", TimeMask);
    EditCycle = numberField(page, "EditCycle", QStringLiteral("10"), Keys::Digits);
    EditNumberDataset = numberField(page, "EditNumberDataset", QStringLiteral("1"), Keys::Digits);
    EditSamplingRate = numberField(page, "EditSamplingRate", QStringLiteral("125"), Keys::Digits);
    connect(MaskEditTimeInterval, &QLineEdit::textChanged, this, &TRemote::MaskEditIntervalChange);

    auto *send = button(page, "ButtonSendBurst", QStringLiteral("Send"));
    auto *cancel = button(page, "ButtonCancelBurst", QStringLiteral("Cancel"));
    connect(send, &QPushButton::clicked, this, &TRemote::ButtonSendBurstClick);
    connect(cancel, &QPushButton::clicked, this, &TRemote::CancelClick);
    auto *form = new QFormLayout;
    widgets::addLabelledRow(*form, QStringLiteral("First data acquisition time"), MaskEditFirstData);
    widgets::addLabelledRow(*form, QStringLiteral("Time interval"), MaskEditTimeInterval);
    widgets::addLabelledRow(*form, QStringLiteral("Number of burst cycle"), EditCycle);
    widgets::addLabelledRow(*form, QStringLiteral("Number of dataset"), EditNumberDataset);
    widgets::addLabelledRow(*form, QStringLiteral("Data set sampling rate (ms)"), EditSamplingRate);
    insertFields(pageLayout(page, send, cancel), form);
    return page;
}

QByteArray TRemote::maskedText(const QLineEdit &field)
{
    // text() drops the unfilled positions; the probe expects them as blanks.
    QString shown = field.displayText();
    // Example: a start time with only the hour typed, "_5:__:__", reaches the probe as " 5:  :  ".
    shown.replace(MaskBlank, QLatin1Char(' '));
    return text::toCp1252(shown);
}

void TRemote::showEvent(QShowEvent *event)
{
    // FormShow runs before the base showEvent, so the pickers and the tabs are up to date when the
    // window appears; centring waits for the event loop, when the layout has set the size.
    FormShow();
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] { widgets::centreOnScreen(*this); });
}

void TRemote::FormShow()
{
    clock_->FormShow();
    // Recomputed at each showing, so the Burst tab follows the current probe's type.
    PageControl1->setTabVisible(PageControl1->indexOf(Burst), probe_.ProbeType() == BurstProbeType);
    // Index 0 is the Linear profile page, whichever page was open when the window was last hidden.
    PageControl1->setCurrentIndex(0);
}

void TRemote::Button1Click()
{
    // The composer from clock_->command() becomes the job's command, so the clock is read when the
    // job writes the line, not at this click.
    launcher_.launch(probe::ProbeJob::SendCommand, probe::JobCommand::composed(clock_->command()));
}

void TRemote::refuse(const Refusal &refusal)
{
    messages_.show(refusal.message);
    // An empty focus name leaves the focus where it is, and a name that matches no child is
    // skipped as well.
    if (!refusal.focus.isEmpty())
        if (auto *field = findChild<QWidget *>(refusal.focus))
            field->setFocus();
}

bool TRemote::refuseIncomplete(std::initializer_list<QLineEdit *> maskedFields)
{
    for (QLineEdit *field : maskedFields) {
        // isModified is set only by user edits, so a field never touched passes even when blank;
        // the first incomplete field in list order is refused and the rest are not checked.
        if (field->isModified() && !field->hasAcceptableInput()) {
            refuse(incompleteField(field->objectName()));
            return true;
        }
    }
    return false;
}

void TRemote::finishSend(const CastSend &send)
{
    if (send.refusal) {
        send.storeInto(probe_);
        refuse(*send.refusal);
        return;
    }
    launcher_.launch(probe::ProbeJob::StartUnattendedCast, send.jobCommand());
    // Hidden and not destroyed: the field contents stay, and FormShow refreshes the clock and the
    // tabs at the next showing.
    hide();
}

void TRemote::SendPressureConfClick()
{
    // This page has no masked fields, so nothing is refused before linearProfileSend gets the
    // values.
    finishSend(linearProfileSend({bytes(EditPStep), bytes(EditSetNo), CheckBoxEndCondition->isChecked(),
                                  CheckBoxDbar->isChecked(), CheckBoxMs->isChecked(),
                                  bytes(EditTriggerPressure), bytes(EditTriggerConductivity)}));
}

void TRemote::SendTimeConfClick()
{
    if (refuseIncomplete({MaskEditStart, MaskEditInterval}))
        return;
    // Masked fields go through maskedText, so their unfilled positions reach the builder as
    // spaces; the other fields go through bytes.
    finishSend(timedSend({maskedText(*MaskEditStart), maskedText(*MaskEditInterval), bytes(EditSampleNo),
                          bytes(EditMaxSetNo), CheckBox1->isChecked()}));
}

void TRemote::SendContinuousClick()
{
    // The Continuous page has only one plain number field, so no incomplete check runs first.
    finishSend(continuousSend({bytes(EditTimeout)}));
}

void TRemote::ButtonSendConditionalClick()
{
    if (refuseIncomplete({EditMonitoringTimeout}))
        return;
    // The three radio states are passed as they are; no radio button is checked when the page is
    // built, so all three may be false.
    finishSend(conditionalSend({RadioButtonPressure->isChecked(), RadioButtonTemperature->isChecked(),
                                RadioButtonConductivity->isChecked(), maskedText(*EditMonitoringTimeout),
                                bytes(EditSampleRate), bytes(EditTriggerCondition)}));
}

void TRemote::ButtonSendBurstClick()
{
    if (refuseIncomplete({MaskEditFirstData, MaskEditTimeInterval}))
        return;
    finishSend(burstSend({maskedText(*MaskEditFirstData), maskedText(*MaskEditTimeInterval), bytes(EditCycle),
                          bytes(EditNumberDataset), bytes(EditSamplingRate)}));
}

void TRemote::CancelClick()
{
    // Cancel only hides the window; the values typed stay for the next showing.
    hide();
}

void TRemote::CheckBoxEndConditionClick()
{
    const bool used = CheckBoxEndCondition->isChecked();
    CheckBoxDbar->setEnabled(used);
    CheckBoxMs->setEnabled(used);
    // A trigger field is enabled only when the end condition is used and its unit box is ticked,
    // so clearing the end condition disables both boxes and both fields.
    EditTriggerPressure->setEnabled(used && CheckBoxDbar->isChecked());
    EditTriggerConductivity->setEnabled(used && CheckBoxMs->isChecked());
}

void TRemote::CheckBoxDbarClick()
{
    // A disabled check box emits no clicked signal, so this runs only while the end condition is
    // ticked, and the box's own state alone decides.
    EditTriggerPressure->setEnabled(CheckBoxDbar->isChecked());
}

void TRemote::CheckBoxMsClick()
{
    EditTriggerConductivity->setEnabled(CheckBoxMs->isChecked());
}

void TRemote::MaskEditIntervalChange()
{
    const QString shown = MaskEditInterval->displayText();
    // withTenthsRule returns the text the rule allows; when it matches the shown text, nothing is
    // changed.
    if (withTenthsRule(shown) == shown)
        return;
    // Signals are blocked so that the insert below does not run this handler again through
    // textChanged.
    const QSignalBlocker suspended(MaskEditInterval);
    // Selecting and inserting move the caret, so it is saved and put back afterwards. Example:
    // caret at 4 after a minute digit is typed; the '0' goes to position 9 and the caret returns
    // to 4.
    const int caret = MaskEditInterval->cursorPosition();
    // Selecting the one tenths character and inserting over it replaces that character in place,
    // so the mask's layout is kept.
    MaskEditInterval->setSelection(TenthsIndex, 1);
    MaskEditInterval->insert(QStringLiteral("0"));
    MaskEditInterval->setCursorPosition(caret);
}

} // namespace olvex::acquisition
