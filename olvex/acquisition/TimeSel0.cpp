/*
 * Shows an always-on-top dialog where the user picks a date on a ClockPanel and, on SEND, starts
 * the probe's send-command job with the clock line that panel composes. The constructor builds the
 * label, the panel's pickers and buttons, and the two dialog buttons into a fixed-size layout.
 * Each showing refreshes the panel through FormShow and then recentres the dialog on its parent
 * once the show has been processed. Confirm switches the panel to local time, takes its composer,
 * closes the dialog, and only then launches the job; Cancel only rejects.
 */
#include "acquisition/TimeSel0.h"

#include "probe/JobLauncher.h"
#include "widgets/NamedControls.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace olvex::acquisition {

namespace {

// Moves the window so its frame centre sits on the parent's frame centre; a window without a
// parent is left where it is.
void centreOnParent(QWidget &window)
{
    const QWidget *parent = window.parentWidget();
    if (!parent)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(parent->frameGeometry().center());
    window.move(frame.topLeft());
}

} // namespace

TTimeSelect::TTimeSelect(probe::JobLauncher &launcher, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      launcher_(launcher)
{
    using widgets::named;
    setObjectName(QStringLiteral("TimeSelect"));
    setWindowTitle(QStringLiteral("TimeSelect"));

    Label1 = named<QLabel>(this, "Label1", QStringLiteral("Please select date and time"));
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    // The panel owns the date and time pickers and the local and GMT buttons that are laid out in
    // the grid below.
    clock_ = new ClockPanel(*this);
    ConfirmButton = named<QPushButton>(this, "ConfirmButton", QStringLiteral("SEND"));
    // The default button, so Enter in the dialog sends.
    ConfirmButton->setDefault(true);
    CancelButton = named<QPushButton>(this, "CancelButton", QStringLiteral("Cancel"));
    // Without this, Cancel could become the default button while it has focus.
    CancelButton->setAutoDefault(false);
    connect(ConfirmButton, &QPushButton::clicked, this, &TTimeSelect::ConfirmButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TTimeSelect::CancelButtonClick);

    auto *pickers = new QGridLayout;
    pickers->addWidget(clock_->DatePicker1, 0, 0);
    pickers->addWidget(clock_->TimePicker1, 0, 1);
    pickers->addWidget(clock_->UpdateLocal, 1, 0);
    pickers->addWidget(clock_->UpdateGMT, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ConfirmButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(pickers);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TTimeSelect::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    // Deferred to the event loop so the centring reads the frame geometry of the window as shown,
    // not as it was before showing.
    QTimer::singleShot(0, this, [this] { centreOnParent(*this); });
}

void TTimeSelect::FormShow()
{
    clock_->FormShow();
}

void TTimeSelect::ConfirmButtonClick()
{
    // Must come before command() so the composer reflects the local-time mode and not the picker's
    // time.
    clock_->UpdateLocalClick();
    const probe::CommandComposer line = clock_->command();
    // The dialog is closed before the job starts.
    accept();
    launcher_.launch(probe::ProbeJob::SendCommand, probe::JobCommand::composed(line));
}

void TTimeSelect::CancelButtonClick()
{
    reject();
}

} // namespace olvex::acquisition
