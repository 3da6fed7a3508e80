/*
 * Shows the progress of an AsciiSender's transfer and lets the user cancel it, without sending
 * anything itself. The constructor builds the read-only fields, the bar, the result line and the
 * Cancel and Close buttons, then connects the sender's started, waitingForProbe and finished
 * signals. onStarted fills in the file, swaps Close for Cancel, starts a periodic refresh and
 * shows and places the window. refresh copies the sender's byte counts into the fields on each
 * timer tick. onFinished stops the timer, refreshes once more and swaps Cancel back for Close,
 * leaving the window open for the user to close.
 */
#include "portui/ProtocolStatusWindow.h"

#include "common/Timings.h"
#include "transfer/AsciiSender.h"
#include "widgets/LabelledRow.h"
#include "widgets/Placement.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace olvex::portui {

namespace {

QLineEdit *newReadOnlyField(const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setReadOnly(true);
    return field;
}

QPushButton *newButton(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace

ProtocolStatusWindow::ProtocolStatusWindow(transfer::AsciiSender &sender, QWidget *parent)
    : QWidget(parent, Qt::Window), sender_(sender)
{
    setObjectName(QStringLiteral("ApdProtocolStatus1"));
    setWindowTitle(tr("Protocol Status"));
    fileName_ = newReadOnlyField(QStringLiteral("ProtocolFileName"), this);
    bytes_ = newReadOnlyField(QStringLiteral("ProtocolBytes"), this);
    percent_ = newReadOnlyField(QStringLiteral("ProtocolPercent"), this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProtocolProgress"));
    bar_->setRange(0, 100);
    // The bar shows no text of its own because the percent field next to it already shows the
    // figure.
    bar_->setTextVisible(false); // the percentage has a field of its own
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("ProtocolResult"));
    result_->setWordWrap(true);
    cancel_ = newButton(tr("Cancel"), QStringLiteral("ButtonCancel"), this);
    close_ = newButton(tr("Close"), QStringLiteral("ButtonClose"), this);

    auto *form = new QFormLayout;
    widgets::addLabelledRow(*form, tr("&File name:"), fileName_);
    widgets::addLabelledRow(*form, tr("&Bytes transferred:"), bytes_);
    widgets::addLabelledRow(*form, tr("P&ercent complete:"), percent_);
    widgets::addLabelledRow(*form, tr("&Progress:"), bar_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(result_);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    refreshTimer_.setInterval(timing::ProtocolStatusRefresh);
    connect(&refreshTimer_, &QTimer::timeout, this, &ProtocolStatusWindow::refresh);
    // Cancel goes straight to the sender; the window learns that the transfer ended only through
    // finished, so the result text and buttons change in one place.
    connect(cancel_, &QPushButton::clicked, &sender_, &transfer::AsciiSender::cancel);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(&sender_, &transfer::AsciiSender::started, this, &ProtocolStatusWindow::onStarted);
    // This switches the result line between plain "Sending..." and the sender's waiting text while
    // the line is held; finished later replaces the line with the end message.
    connect(&sender_, &transfer::AsciiSender::waitingForProbe, this, [this](bool waiting) {
        result_->setText(waiting ? tr("Sending... %1").arg(transfer::AsciiSender::waitingText())
                                 : tr("Sending..."));
    });
    // The sender ends the transfer at once when the port closes or goes away
    // (also when the program ends with the port open), and says how far it got.
    connect(&sender_, &transfer::AsciiSender::finished, this,
            [this](bool, const QString &message) { onFinished(message); });
}

void ProtocolStatusWindow::onStarted()
{
    fileName_->setText(QFileInfo(sender_.filePath()).fileName());
    fileName_->setToolTip(QDir::toNativeSeparators(sender_.filePath()));
    result_->setText(tr("Sending..."));
    cancel_->setVisible(true);
    close_->setVisible(false);
    // Refreshing before the timer starts means the first counts shown belong to this transfer, not
    // the last one, e.g. "0 of 123" right after the start.
    refresh();
    refreshTimer_.start();
    show();
    raise();
    // Sizing happens after show and before placement, so that centring or the owner's placement
    // works on the window's final size.
    adjustSize();
    if (placement_)
        placement_(*this);
    else
        widgets::centreOnScreen(*this);
    cancel_->setFocus();
}

void ProtocolStatusWindow::onFinished(const QString &message)
{
    // The timer stops first, then one last refresh runs, so the fields keep the sender's final
    // count and no later tick can overwrite it.
    refreshTimer_.stop();
    refresh();
    result_->setText(message);
    cancel_->setVisible(false);
    close_->setVisible(true);
    close_->setFocus();
}

void ProtocolStatusWindow::refresh()
{
    const qint64 sent = sender_.bytesSent();
    const qint64 total = sender_.totalBytes();
    // With a known total the share is rounded down, e.g. 61 of 123 gives 6100 / 123 = 49; qint64
    // keeps sent * 100 from overflowing. With a zero total it reads 0 while sending and 100 once
    // done.
    const int percent = total > 0 ? int(sent * 100 / total) : (sender_.isSending() ? 0 : 100);
    bytes_->setText(tr("%1 of %2").arg(sent).arg(total));
    percent_->setText(tr("%1%").arg(percent));
    bar_->setValue(percent);
}

} // namespace olvex::portui
