#include "castupload/UploadRunner.h"

#include "common/Messages.h"
#include "common/Timings.h"
#include "comms/ComPort.h"
#include "comms/DataPacket.h"
#include "comms/LinkOwner.h"

namespace olvex::castupload {

UploadRunner::UploadRunner(comms::ComPort &port, comms::LinkOwner &link, MessageSink &messages,
                           Observer observer, QObject *parent)
    : QObject(parent), port_(port), link_(link), messages_(messages), matcher_(new comms::DataPacket(this)),
      observer_(std::move(observer)), session_([this](const UploadEffect &effect) { apply(effect); })
{
    // The names of the window's reply matcher and reply timer.
    matcher_->setObjectName(QStringLiteral("ApdDataPacketSonda"));
    replyTimer_.setObjectName(QStringLiteral("Timeout"));
    replyTimer_.setSingleShot(true);
    pause_.setSingleShot(true);
    matcher_->setEnabled(false);
    matcher_->setPacketSize(0);
    matcher_->attach(&port_);
    connect(matcher_, &comms::DataPacket::packet, this,
            [this](const QByteArray &data) { post([data](UploadSession &s) { s.reply(data); }); });
    connect(matcher_, &comms::DataPacket::timeout, this, [this] { post(&UploadSession::timeout); });
    connect(&replyTimer_, &QTimer::timeout, this, [this] { post(&UploadSession::timeout); });
    connect(&pause_, &QTimer::timeout, this, [this] { post(&UploadSession::pauseElapsed); });
    // Closing comes before vanished(), whose other listeners (the main window's
    // message box) may keep the event loop running for a while: the reply
    // timers must not go on striking against a port that is gone.
    connect(&port_, &comms::ComPort::closed, this, [this] { post(&UploadSession::portVanished); });
    connect(&port_, &comms::ComPort::opened, this, [this] { post(&UploadSession::portReopened); });
}

UploadRunner::~UploadRunner() = default;

bool UploadRunner::takeLink()
{
    if (lease_)
        return true;
    std::optional<comms::LinkLease> lease = comms::LinkLease::take(link_, comms::Conversation::CastUpload);
    if (!lease) {
        messages::error(messages_, comms::LinkOwner::busyText());
        return false;
    }
    lease_ = std::make_unique<comms::LinkLease>(std::move(*lease));
    return true;
}

bool UploadRunner::holdsLink() const
{
    return lease_ != nullptr;
}

void UploadRunner::post(std::function<void(UploadSession &)> event)
{
    queued_.push_back(std::move(event));
    if (handling_)
        return;
    handling_ = true;
    while (!queued_.empty()) {
        const std::function<void(UploadSession &)> next = std::move(queued_.front());
        queued_.pop_front();
        next(session_);
    }
    handling_ = false;
    showBoxes();
}

void UploadRunner::showBoxes()
{
    // A box shown now runs the event loop until it is answered; the events
    // it lets through are handled (and may raise boxes that wait their turn).
    if (showingBox_)
        return;
    showingBox_ = true;
    while (!boxes_.empty()) {
        const UploadEffect next = std::move(boxes_.front());
        boxes_.pop_front();
        if (next.kind == UploadEffect::Kind::CloseWindow) {
            if (observer_)
                observer_(next);
            continue;
        }
        const MessageAnswer answer = messages_.show(next.message);
        if (next.kind == UploadEffect::Kind::Ask)
            post([question = next.question, answer](UploadSession &s) { s.answered(question, answer); });
    }
    showingBox_ = false;
}

void UploadRunner::apply(const UploadEffect &effect)
{
    using Kind = UploadEffect::Kind;
    switch (effect.kind) {
    case Kind::Send:
        if (!port_.write(effect.bytes))
            return; // a port that is gone: its closing ends the upload
        break;
    case Kind::ArmMatcher:
        matcher_->arm({.startString = effect.matcher.start,
                       .endString = effect.matcher.end,
                       .packetSize = 0,
                       .includeStrings = effect.matcher.includeStrings},
                      effect.matcher.timeoutTicks);
        break;
    case Kind::DisarmMatcher:
        matcher_->setEnabled(false);
        break;
    case Kind::StartTimer:
        replyTimer_.start(timing::scaled(effect.millis));
        break;
    case Kind::StopTimer:
        replyTimer_.stop();
        break;
    case Kind::StartPause:
        pause_.start(timing::scaled(effect.millis));
        break;
    case Kind::CancelPause:
        pause_.stop();
        break;
    case Kind::ShowMessage:
    case Kind::Ask:
        boxes_.push_back(effect);
        break;
    case Kind::CloseWindow:
        // Seen by the observer when its turn comes, after the messages before it.
        boxes_.push_back(effect);
        return;
    case Kind::TrafficNote:
        port_.trace().note(effect.text.toLatin1());
        break;
    case Kind::LinkReleased:
        lease_.reset();
        break;
    default:
        break;
    }
    if (observer_)
        observer_(effect);
}

} // namespace olvex::castupload
