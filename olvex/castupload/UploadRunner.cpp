#include "castupload/UploadRunner.h"

#include "common/Timings.h"
#include "comms/ComPort.h"
#include "comms/DataPacket.h"

namespace olvex::castupload {

UploadRunner::UploadRunner(comms::ComPort &port, Observer observer, QObject *parent)
    : QObject(parent), port_(port), matcher_(new comms::DataPacket(this)), observer_(std::move(observer)),
      session_([this](const UploadEffect &effect) { apply(effect); })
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
}

void UploadRunner::apply(const UploadEffect &effect)
{
    using Kind = UploadEffect::Kind;
    switch (effect.kind) {
    case Kind::Send:
        port_.write(effect.bytes);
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
    default:
        break;
    }
    if (observer_)
        observer_(effect);
}

} // namespace olvex::castupload
