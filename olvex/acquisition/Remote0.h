#pragma once
// The unattended-cast window: the probe clock panel and one page per cast
// mode. Each Send checks its page and composes the command (CastCommands),
// hands it to job 40 and hides the window; a refused check shows its message,
// focuses its field and keeps the window.
#include "acquisition/ClockPanel.h"

#include <QDialog>

#include <initializer_list>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace olvex {
class MessageSink;
}
namespace olvex::probe {
class CURRENTPROBE;
class JobLauncher;
} // namespace olvex::probe

namespace olvex::acquisition {

struct CastSend;
struct Refusal;

class TRemote : public QDialog {
    Q_OBJECT
public:
    // All references must outlive the window.
    TRemote(probe::JobLauncher &launcher, probe::CURRENTPROBE &probe, MessageSink &messages,
            QWidget *parent = nullptr);

    ClockPanel &clock() { return *clock_; }

    // The text of a time field as the probe gets it: its unfilled positions
    // are blanks.
    static QByteArray maskedText(const QLineEdit &field);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Every showing: the clock panel refreshed, the Linear profile page
    // active, the Burst page only for probe type 420, centred on the screen.
    void FormShow();
    // "send time to probe": the TS line of the pickers as they show; job 30;
    // the window stays open.
    void Button1Click();
    void SendPressureConfClick();
    void SendTimeConfClick();
    void SendContinuousClick();
    void ButtonSendConditionalClick();
    void ButtonSendBurstClick();
    void CancelClick();
    void CheckBoxEndConditionClick();
    void CheckBoxDbarClick();
    void CheckBoxMsClick();
    // The tenths rule, always on MaskEditInterval whichever interval changed.
    void MaskEditIntervalChange();

    // Either shows the refusal of `send`, focusing its field, after storing
    // what it sets (a Linear profile refused at its end condition has stored
    // its LP line and cleared the pending end condition), or starts job 40
    // with the command of `send` and hides the window; the launcher stores
    // the command into the probe record if it accepts it.
    void finishSend(const CastSend &send);
    // Send refuses an edited masked field with a required digit missing
    // (the masked edit itself does not keep the user in it), before any
    // other check of its page; a field never edited may stay blank.
    bool refuseIncomplete(std::initializer_list<QLineEdit *> maskedFields);
    void refuse(const Refusal &refusal);

    QWidget *buildPressurePage();
    QWidget *buildTimedPage();
    QWidget *buildContinuousPage();
    QWidget *buildConditionalPage();
    QWidget *buildBurstPage();

    probe::JobLauncher &launcher_;
    probe::CURRENTPROBE &probe_;
    MessageSink &messages_;
    ClockPanel *clock_ = nullptr;
    QPushButton *Button1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *Burst = nullptr;

    QLineEdit *EditPStep = nullptr;
    QLineEdit *EditSetNo = nullptr;
    QCheckBox *CheckBoxEndCondition = nullptr;
    QCheckBox *CheckBoxDbar = nullptr;
    QLineEdit *EditTriggerPressure = nullptr;
    QCheckBox *CheckBoxMs = nullptr;
    QLineEdit *EditTriggerConductivity = nullptr;

    QLineEdit *MaskEditStart = nullptr;
    QLineEdit *MaskEditInterval = nullptr;
    QLineEdit *EditSampleNo = nullptr;
    QLineEdit *EditMaxSetNo = nullptr;
    QCheckBox *CheckBox1 = nullptr;

    QLineEdit *EditTimeout = nullptr;

    QRadioButton *RadioButtonPressure = nullptr;
    QRadioButton *RadioButtonTemperature = nullptr;
    QRadioButton *RadioButtonConductivity = nullptr;
    QLineEdit *EditMonitoringTimeout = nullptr;
    QLineEdit *EditSampleRate = nullptr;
    QLineEdit *EditTriggerCondition = nullptr;

    QLineEdit *MaskEditFirstData = nullptr;
    QLineEdit *MaskEditTimeInterval = nullptr;
    QLineEdit *EditCycle = nullptr;
    QLineEdit *EditNumberDataset = nullptr;
    QLineEdit *EditSamplingRate = nullptr;
};

} // namespace olvex::acquisition
