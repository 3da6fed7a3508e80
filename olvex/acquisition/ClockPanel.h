#pragma once
// The clock controls that the clock dialog and the unattended-cast window
// share: a date picker, a time picker, "Local Time" and "GMT Time".
#include "acquisition/ClockCommand.h"

#include <QDateTime>
#include <QObject>

class QDateEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace olvex::acquisition {

class ClockPanel : public QObject {
    Q_OBJECT
public:
    // Creates the controls as children of `owner`, named DatePicker1,
    // TimePicker1, UpdateLocal and UpdateGMT; the owner lays them out.
    explicit ClockPanel(QWidget &owner);

    void setClock(LocalClock clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_(); }

    // Both pickers := the local date and time of day now.
    void FormShow();
    // Time picker := the local time of day now; the date is left alone.
    void UpdateLocalClick();
    // Time picker := the time of day now in UTC; the date stays the local
    // one, also just after midnight.
    void UpdateGMTClick();
    // The TS line for the pickers, composed when the job writes it: the
    // chosen date with the clock the time picker was last set from ("Local
    // Time", "GMT Time", the showing) read at that moment, or the time the
    // user typed into the picker as it is.
    probe::CommandComposer command() const;

    QDateEdit *DatePicker1 = nullptr;
    QTimeEdit *TimePicker1 = nullptr;
    QPushButton *UpdateLocal = nullptr;
    QPushButton *UpdateGMT = nullptr;

private:
    void setTimeFrom(ClockTime which, QTime time);

    LocalClock clock_ = [] { return QDateTime::currentDateTime(); };
    ClockTime shownTime_ = ClockTime::LocalNow;
    bool settingTime_ = false;
};

} // namespace olvex::acquisition
