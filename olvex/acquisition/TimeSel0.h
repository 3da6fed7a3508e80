#pragma once
// The clock dialog: the user picks a date, and SEND hands the probe a "TS"
// line with that date and the local time of sending (job 30).
#include "acquisition/ClockPanel.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace olvex::probe {
class JobLauncher;
}

namespace olvex::acquisition {

class TTimeSelect : public QDialog {
    Q_OBJECT
public:
    // The launcher must outlive the dialog. The probe record is written by
    // the launcher, once it has accepted the job.
    explicit TTimeSelect(probe::JobLauncher &launcher, QWidget *parent = nullptr);

    ClockPanel &clock() { return *clock_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Every showing: today's date and the time now, centred on the main window.
    void FormShow();
    // "SEND": takes the local time again, whatever the picker showed, closes
    // and starts job 30 with the TS line, composed when the job writes it.
    void ConfirmButtonClick();
    void CancelButtonClick();

    probe::JobLauncher &launcher_;
    ClockPanel *clock_ = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *ConfirmButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

} // namespace olvex::acquisition
