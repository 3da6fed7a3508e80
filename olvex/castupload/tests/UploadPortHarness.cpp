#include "UploadPortHarness.h"

#include "common/Timings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace olvex::castupload::testing {

UploadPortHarness::UploadPortHarness() : session_([this](const UploadEffect &effect) { apply(effect); })
{
    replyTimer_.setSingleShot(true);
    pause_.setSingleShot(true);
    matcher_.attach(&port_);
    connect(&matcher_, &comms::DataPacket::packet, this,
            [this](const QByteArray &data) { session_.reply(data); });
    connect(&matcher_, &comms::DataPacket::timeout, this, [this] { session_.timeout(); });
    connect(&replyTimer_, &QTimer::timeout, this, [this] { session_.timeout(); });
    connect(&pause_, &QTimer::timeout, this, [this] { session_.pauseElapsed(); });
    connect(&port_, &comms::ComPort::vanished, this, [this] { session_.portVanished(); });
}

bool UploadPortHarness::open(const QString &devicePath, QString *error)
{
    port_.setDevicePath(devicePath);
    port_.setHardwareFlow({false, false});
    return port_.open(error);
}

bool UploadPortHarness::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void UploadPortHarness::apply(const UploadEffect &effect)
{
    using Kind = UploadEffect::Kind;
    switch (effect.kind) {
    case Kind::Send:
        sent.push_back(effect.bytes);
        port_.write(effect.bytes);
        break;
    case Kind::ArmMatcher:
        matcher_.setEnabled(false);
        matcher_.setStartString(effect.matcher.start);
        matcher_.setEndString(effect.matcher.end);
        matcher_.setIncludeStrings(effect.matcher.includeStrings);
        matcher_.setPacketSize(0);
        matcher_.setTimeoutTicks(effect.matcher.timeoutTicks);
        matcher_.setEnabled(true);
        break;
    case Kind::DisarmMatcher:
        matcher_.setEnabled(false);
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
        messages.push_back(effect.message.text);
        break;
    case Kind::CloseWindow:
        closeRequested = true;
        break;
    case Kind::EnableControls:
        controlsEnabled = effect.on;
        break;
    case Kind::EnableButton:
        if (effect.button == UploadButton::Upload)
            uploadEnabled = effect.on;
        break;
    case Kind::FileClosed:
        filesClosed.push_back(effect.text);
        break;
    default:
        ++displayChanges;
        break;
    }
}

} // namespace olvex::castupload::testing
