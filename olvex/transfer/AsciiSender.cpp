#include "transfer/AsciiSender.h"

#include "common/Timings.h"
#include "comms/LinkOwner.h"
#include "transfer/LinePacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace olvex::transfer {

namespace {
// A file without line ends still goes out in pieces of this size, so that
// pacing and progress work for it too.
constexpr qsizetype MaxPieceLength = 256;
} // namespace

AsciiSender::AsciiSender(comms::LinkOwner &linkOwner, QObject *parent)
    : QObject(parent), linkOwner_(linkOwner)
{
    pace_.setSingleShot(true);
    // A coarse timer may fire early, and the pause must never be shorter
    // than the time the line needs on the wire.
    pace_.setTimerType(Qt::PreciseTimer);
    connect(&pace_, &QTimer::timeout, this, &AsciiSender::onPaceElapsed);
    connect(&poll_, &QTimer::timeout, this, &AsciiSender::poll);
}

AsciiSender::~AsciiSender()
{
    if (state_ != State::Idle)
        linkOwner_.giveBack(comms::Conversation::FileTransfer);
}

QString AsciiSender::waitingText()
{
    return tr("waiting for the probe: flow control holds the line");
}

bool AsciiSender::start(const QString &path, comms::ComPort &port, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString shownPath = QDir::toNativeSeparators(path);
    if (isSending())
        return refuse(tr("A file is being sent already: %1").arg(QDir::toNativeSeparators(path_)));
    if (!port.isOpen())
        return refuse(tr("Cannot send %1: the port is not open").arg(shownPath));
    if (!linkOwner_.tryTake(comms::Conversation::FileTransfer))
        return refuse(comms::LinkOwner::busyText());
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    QByteArray data = opened ? file.readAll() : QByteArray();
    if (!opened || file.error() != QFileDevice::NoError) {
        linkOwner_.giveBack(comms::Conversation::FileTransfer);
        return refuse(tr("Cannot read %1: %2").arg(shownPath, file.errorString()));
    }

    data_ = std::move(data);
    path_ = path;
    handed_ = 0;
    departed_ = 0;
    total_ = data_.size();
    port_ = &port;
    // Bytes the port took before ours leave first.
    portMark_ = port.bytesAccepted();
    paceElapsed_ = false;
    waiting_ = false;
    lastMovement_.start();
    state_ = State::Sending;
    portConnections_ = {
        connect(&port, &comms::ComPort::closed, this, &AsciiSender::onPortClosed),
        connect(&port, &comms::ComPort::bytesHanded, this, &AsciiSender::sendWhenReady),
    };
    emit started(path_, total_);
    if (state_ == State::Idle)
        return true;
    poll_.start(timing::scaled(timing::AsciiOutputPoll));
    pace_.start(0);
    return true;
}

void AsciiSender::cancel()
{
    if (state_ == State::Idle)
        return;
    // Counted before dropping: what has left stays counted.
    departed_ = std::clamp<qint64>(port_->bytesDeparted() - portMark_, departed_, handed_);
    if (!port_->outputDrained())
        port_->discardOutput();
    finish(false, stoppedMessage(tr("cancelled by the user")));
}

void AsciiSender::onPaceElapsed()
{
    paceElapsed_ = true;
    sendWhenReady();
}

// The next line goes once the pause for the last one is over and the port
// has handed that line to the system: a held line holds the file back here
// instead of piling it up in the port layer.
void AsciiSender::sendWhenReady()
{
    if (!updateDeparted())
        return;
    if (state_ != State::Sending || !paceElapsed_ || port_->bytesToWrite() > 0)
        return;
    if (handed_ < total_) {
        sendNextLine();
        return;
    }
    state_ = State::Draining;
    if (departed_ == total_ && port_->outputDrained())
        finish(true, tr("Transfer complete: %1 bytes sent").arg(total_));
}

void AsciiSender::sendNextLine()
{
    const qsizetype length = nextLineLength(data_, handed_, MaxPieceLength);
    const QByteArray piece = data_.mid(handed_, length);
    if (departed_ == handed_)
        lastMovement_.restart(); // nothing was outstanding: the clock starts now
    paceElapsed_ = false;
    if (!port_->write(piece)) {
        finish(false, stoppedMessage(tr("the port refused the data")));
        return;
    }
    // Listeners of the port may have closed it or cancelled meanwhile.
    if (state_ != State::Sending)
        return;
    handed_ += length;
    const timing::Millis lineDelay =
        endsLine(piece) ? timing::scaled(timing::AsciiLineDelay) : timing::Millis(0);
    pace_.start(wireTime(length, port_->settings()) + lineDelay);
}

void AsciiSender::poll()
{
    sendWhenReady();
    if (!updateDeparted())
        return;
    const qint64 outstanding = handed_ - departed_;
    if (outstanding > 0
        && lastMovement_.elapsed()
            > (wireTime(outstanding, port_->settings()) + timing::scaled(timing::AsciiStallNotice)).count())
        setWaiting(true);
    if (state_ == State::Draining && departed_ == total_ && port_->outputDrained())
        finish(true, tr("Transfer complete: %1 bytes sent").arg(total_));
}

bool AsciiSender::updateDeparted()
{
    if (state_ == State::Idle)
        return false;
    const qint64 departed = std::clamp<qint64>(port_->bytesDeparted() - portMark_, departed_, handed_);
    if (departed == departed_)
        return true;
    departed_ = departed;
    lastMovement_.restart();
    setWaiting(false);
    if (state_ != State::Idle)
        emit progress(departed_, total_);
    return state_ != State::Idle;
}

void AsciiSender::setWaiting(bool waiting)
{
    if (waiting_ == waiting || state_ == State::Idle)
        return;
    waiting_ = waiting;
    emit waitingForProbe(waiting);
}

void AsciiSender::onPortClosed()
{
    if (state_ == State::Idle)
        return;
    // The port froze its count of what had left when it closed.
    departed_ = std::clamp<qint64>(port_->bytesDeparted() - portMark_, departed_, handed_);
    const QString reason = port_->closingReason();
    if (reason.isEmpty())
        finish(false, stoppedMessage(tr("the port was closed")));
    else
        finish(false, stoppedMessage(tr("the port went away (%1)").arg(reason)));
}

void AsciiSender::finish(bool completed, const QString &message)
{
    state_ = State::Idle;
    pace_.stop();
    poll_.stop();
    waiting_ = false;
    for (const QMetaObject::Connection &connection : std::as_const(portConnections_))
        disconnect(connection);
    portConnections_.clear();
    port_ = nullptr;
    data_.clear();
    linkOwner_.giveBack(comms::Conversation::FileTransfer);
    emit finished(completed, message);
}

QString AsciiSender::stoppedMessage(const QString &reason) const
{
    return tr("Transfer of %1 stopped, %2: %3 of %4 bytes sent")
        .arg(QFileInfo(path_).fileName(), reason, QString::number(departed_), QString::number(total_));
}

} // namespace olvex::transfer
