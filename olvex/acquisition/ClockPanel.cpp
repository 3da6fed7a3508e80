/*
 * Builds the date and time pickers and the two clock buttons on the owner widget, and records
 * which clock the time picker was last filled from, so that command() can give clockLine a source
 * it reads again when the job writes the line. Every fill made by the program goes through
 * setTimeFrom. A user edit of the picker switches the source to AsShown, so the typed time is then
 * sent as it is.
 */
#include "acquisition/ClockPanel.h"

#include "widgets/NamedControls.h"

#include <QDateEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>

namespace olvex::acquisition {

ClockPanel::ClockPanel(QWidget &owner) : QObject(&owner)
{
    using widgets::named;
    DatePicker1 = named<QDateEdit>(&owner, "DatePicker1");
    DatePicker1->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    DatePicker1->setAccessibleName(QStringLiteral("Date"));
    TimePicker1 = named<QTimeEdit>(&owner, "TimePicker1");
    TimePicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    TimePicker1->setAccessibleName(QStringLiteral("Time"));
    UpdateLocal = named<QPushButton>(&owner, "UpdateLocal", QStringLiteral("Local Time"));
    UpdateGMT = named<QPushButton>(&owner, "UpdateGMT", QStringLiteral("GMT Time"));
    for (QPushButton *button : {UpdateLocal, UpdateGMT})
        button->setAutoDefault(false);
    connect(UpdateLocal, &QPushButton::clicked, this, &ClockPanel::UpdateLocalClick);
    connect(UpdateGMT, &QPushButton::clicked, this, &ClockPanel::UpdateGMTClick);
    connect(TimePicker1, &QTimeEdit::timeChanged, this, [this] {
        if (!settingTime_)
            shownTime_ = ClockTime::AsShown;
    });
}

void ClockPanel::setTimeFrom(ClockTime which, QTime time)
{
    // setTime emits timeChanged at once, in this call; the flag keeps the handler from taking this
    // fill for typing, and shownTime_ is then set to the clock that gave the time.
    settingTime_ = true;
    TimePicker1->setTime(time);
    settingTime_ = false;
    shownTime_ = which;
}

void ClockPanel::FormShow()
{
    const QDateTime local = now();
    DatePicker1->setDate(local.date());
    setTimeFrom(ClockTime::LocalNow, local.time());
}

void ClockPanel::UpdateLocalClick()
{
    setTimeFrom(ClockTime::LocalNow, now().time());
}

void ClockPanel::UpdateGMTClick()
{
    setTimeFrom(ClockTime::UtcNow, now().toUTC().time());
}

probe::CommandComposer ClockPanel::command() const
{
    return clockLine(DatePicker1->date(), shownTime_, TimePicker1->time(), clock_);
}

} // namespace olvex::acquisition
