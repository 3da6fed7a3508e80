#include "telemetry/TelemetryRunner.h"

#include "common/Timings.h"
#include "comms/ComPort.h"
#include "comms/DataPacket.h"

#include <utility>

namespace olvex::telemetry {

TelemetryRunner::TelemetryRunner(comms::ComPort &port, Observer observer, QObject *parent)
    : QObject(parent), port_(port), reply_(new comms::DataPacket(this)), block_(new comms::DataPacket(this)),
      observer_(std::move(observer)), session_([this](const TelemetryEffect &effect) { apply(effect); })
{
    // The names of the window's matchers and timers.
    reply_->setObjectName(QStringLiteral("ApdDataPacket1Telemetry"));
    block_->setObjectName(QStringLiteral("ApdDataPacket2Telemetry"));
    tick_.setObjectName(QStringLiteral("TelemetryTimer"));
    noData_.setObjectName(QStringLiteral("RxTestTelemetryBinary"));
    pause_.setSingleShot(true);
    port_.setSoftwareFlow(comms::SoftwareFlow::None);
    reply_->setEnabled(false);
    block_->setEnabled(false);
    connect(&port_, &comms::ComPort::dataReceived, this, [this](const QByteArray &bytes) {
        held_ += bytes;
        dispatchHeld();
    });
    connect(reply_, &comms::DataPacket::packet, this, [this](const QByteArray &bytes) {
        post([bytes](TelemetrySession &s) { s.replyDelivered(bytes); });
    });
    connect(reply_, &comms::DataPacket::timeout, this, [this] { post(&TelemetrySession::replyTimedOut); });
    connect(block_, &comms::DataPacket::packet, this, [this](const QByteArray &bytes) {
        post([bytes](TelemetrySession &s) { s.blockDelivered(bytes); });
    });
    connect(block_, &comms::DataPacket::timeout, this, [this] { post(&TelemetrySession::blockTimedOut); });
    // Closing comes before vanished(), whose other listeners (the main
    // window's message box) may keep the event loop running for a while: no
    // command may go on being re-sent against a port that is gone.
    connect(&port_, &comms::ComPort::closed, this, [this] { post(&TelemetrySession::portLost); });
    connect(&port_, &comms::ComPort::opened, this, [this] { post(&TelemetrySession::portOpened); });
    connect(&tick_, &QTimer::timeout, this, [this] { post(&TelemetrySession::tick); });
    connect(&noData_, &QTimer::timeout, this, [this] { post(&TelemetrySession::binaryTimer); });
    connect(&pause_, &QTimer::timeout, this, [this] { post(&TelemetrySession::pauseElapsed); });
}

TelemetryRunner::~TelemetryRunner() = default;

void TelemetryRunner::open()
{
    const bool portOpen = port_.isOpen();
    post([portOpen](TelemetrySession &s) { s.open(portOpen); });
    tick_.start(timing::scaled(timing::TelemetryTick));
}

bool TelemetryRunner::leave()
{
    bool allowed = false;
    post([&allowed](TelemetrySession &s) { allowed = s.mayLeave(); });
    if (allowed)
        stopEverything();
    return allowed;
}

void TelemetryRunner::stopEverything()
{
    tick_.stop();
    noData_.stop();
    pause_.stop();
    reply_->setEnabled(false);
    block_->setEnabled(false);
    held_.clear();
}

void TelemetryRunner::post(std::function<void(TelemetrySession &)> event)
{
    queued_.push_back(std::move(event));
    if (handling_)
        return;
    handling_ = true;
    while (!queued_.empty()) {
        const std::function<void(TelemetrySession &)> next = std::move(queued_.front());
        queued_.pop_front();
        next(session_);
    }
    handling_ = false;
    // A pause may have ended, or a matcher been armed, with bytes waiting.
    dispatchHeld();
    emit changed();
}

void TelemetryRunner::apply(const TelemetryEffect &effect)
{
    using Kind = TelemetryEffect::Kind;
    switch (effect.kind) {
    case Kind::Write:
        // What arrived before a new command left cannot be its answer: after
        // "SO" the probe's last binary messages are still coming in, and an
        // "ER" inside them would pass for the answer to "VT"; a reply to an
        // earlier command held back by the pause would pass for the next one's.
        held_.clear();
        port_.write(effect.bytes);
        break;
    case Kind::ArmReply:
        block_->setEnabled(false);
        reply_->arm({.startString = effect.start,
                     .endString = effect.end,
                     .packetSize = 0,
                     .includeStrings = effect.include},
                    effect.ticks);
        break;
    case Kind::ArmBlock:
        reply_->setEnabled(false);
        block_->arm({.startString = {}, .endString = {}, .packetSize = effect.size, .includeStrings = true},
                    effect.ticks);
        break;
    case Kind::DisableReply:
        reply_->setEnabled(false);
        break;
    case Kind::DisableBlock:
        block_->setEnabled(false);
        break;
    case Kind::BinaryTimer:
        if (effect.on)
            noData_.start(timing::scaled(timing::TelemetryNoData));
        else
            noData_.stop();
        break;
    case Kind::Pause:
        pause_.start(timing::scaled(effect.duration));
        break;
    case Kind::ShowMessage:
        break;
    }
    if (observer_)
        observer_(effect);
}

void TelemetryRunner::dispatchHeld()
{
    if (dispatching_)
        return;
    dispatching_ = true;
    while (!held_.isEmpty() && !pause_.isActive()) {
        if (reply_->isEnabled()) {
            // A byte at a time, so that what follows a reply waits for its pause.
            const QByteArray one = held_.left(1);
            held_.remove(0, 1);
            reply_->consume(one);
        } else if (block_->isEnabled()) {
            block_->consume(std::exchange(held_, QByteArray()));
        } else {
            held_.clear(); // nobody listens
        }
    }
    dispatching_ = false;
}

} // namespace olvex::telemetry
