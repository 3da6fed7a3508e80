#pragma once
// Reopens the port when its device comes back after a loss.
//
// After ComPort::vanished() (a USB adapter pulled) the reopener looks every
// timing::DeviceReturnPoll whether the same device (the same path or port
// name) is present again, and then reopens the port with the settings it had.
// It only reopens: it writes nothing, so no conversation that the loss ended
// starts again by itself. A watch ends when the port is open again (reopened
// here or by hand) or is cancelled.
//
// Widget-free and timer-driven: the window thread never sleeps on it. A
// program without a window (a headless readout) can block on
// waitForReturn() instead.
#include "comms/ComPort.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace olvex::comms {

class LinkOwner;

// Whether a device is there to be opened, by the name the port opens.
class DevicePresence {
public:
    virtual ~DevicePresence() = default;
    virtual bool isPresent(const QString &systemName) const = 0;
};

// The machine's devices: a device path that exists (a symbolic link counts
// when its target exists), or on Windows a listed port name such as "COM3".
class MachineDevicePresence : public DevicePresence {
public:
    bool isPresent(const QString &systemName) const override;
};

class PortReopener : public QObject {
    Q_OBJECT
public:
    // Watches `port`, asking `presence` (the machine's when null) whether its
    // device is back. With `linkOwner` given, the port is reopened only while
    // no conversation holds the link: one that the loss ended may still be
    // winding down and must not find the port open again. Both must outlive
    // the reopener.
    explicit PortReopener(ComPort &port, const DevicePresence *presence = nullptr,
                          const LinkOwner *linkOwner = nullptr, QObject *parent = nullptr);

    // Whether a loss starts a watch (on by default). Switching it off ends a
    // watch that runs.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    bool isWaiting() const { return timer_.isActive(); }
    // The device waited for; empty when not waiting.
    const QString &awaitedDevice() const { return awaitedDevice_; }

    // Ends a watch (the user closed the port or changed its settings); the
    // port stays as it is. Emits waitingEnded() when a watch ran.
    void cancel();

    // Runs an event loop until the port is open again (true), or until
    // `deadline` passes or the watch ends without a return (false). True at
    // once when the port is open. For a program without a window only: the
    // window thread never blocks.
    bool waitForReturn(QDeadlineTimer deadline);

signals:
    // The port was lost and the watch for `device` has begun.
    void waitingStarted(const QString &device);
    // The device came back and the port is open again with its settings.
    void returned();
    // A watch ended without a return: cancelled, switched off, or the port
    // opened by hand.
    void waitingEnded();

private:
    void onVanished();
    void onOpened();
    void lookForDevice();
    void stopWaiting();

    ComPort &port_;
    MachineDevicePresence machine_;
    const DevicePresence &presence_;
    const LinkOwner *linkOwner_;
    QTimer timer_;
    PortSettings awaitedSettings_;
    QString awaitedDevice_;
    bool enabled_ = true;
    bool reopening_ = false;
};

} // namespace olvex::comms
