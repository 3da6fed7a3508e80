#include "acquisition/ClockPanel.h"

#include "acquisition/ClockCommand.h"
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
}

void ClockPanel::FormShow()
{
    const QDateTime local = now();
    DatePicker1->setDate(local.date());
    TimePicker1->setTime(local.time());
}

void ClockPanel::UpdateLocalClick()
{
    TimePicker1->setTime(now().time());
}

void ClockPanel::UpdateGMTClick()
{
    TimePicker1->setTime(now().toUTC().time());
}

QByteArray ClockPanel::command() const
{
    return timeSetCommand(DatePicker1->date(), TimePicker1->time());
}

} // namespace olvex::acquisition
