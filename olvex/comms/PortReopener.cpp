#include "comms/PortReopener.h"

#include "common/Timings.h"
#include "comms/LinkOwner.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace olvex::comms {

bool MachineDevicePresence::isPresent(const QString &systemName) const
{
#ifdef Q_OS_WIN
    // The system lists "COM12" for the port opened as "\\.\COM12".
    const int number = ComPort::numberForSystemName(systemName);
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    return std::any_of(ports.begin(), ports.end(), [&](const QSerialPortInfo &info) {
        return number > 0 ? ComPort::numberForSystemName(info.portName()) == number
                          : info.portName().compare(systemName, Qt::CaseInsensitive) == 0;
    });
#else
    return QFileInfo::exists(systemName);
#endif
}

PortReopener::PortReopener(ComPort &port, const DevicePresence *presence, const LinkOwner *linkOwner,
                           QObject *parent)
    : QObject(parent), port_(port), presence_(presence ? *presence : machine_), linkOwner_(linkOwner)
{
    connect(&port_, &ComPort::vanished, this, &PortReopener::onVanished);
    connect(&port_, &ComPort::opened, this, &PortReopener::onOpened);
    connect(&timer_, &QTimer::timeout, this, &PortReopener::lookForDevice);
}

void PortReopener::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
        cancel();
}

void PortReopener::cancel()
{
    if (!isWaiting())
        return;
    stopWaiting();
    emit waitingEnded();
}

void PortReopener::stopWaiting()
{
    timer_.stop();
    awaitedDevice_.clear();
}

void PortReopener::onVanished()
{
    if (!enabled_)
        return;
    awaitedSettings_ = port_.settings();
    awaitedDevice_ = port_.systemName();
    timer_.start(timing::scaled(timing::DeviceReturnPoll));
    emit waitingStarted(awaitedDevice_);
}

void PortReopener::onOpened()
{
    // Opened by hand while waiting: the user has the port back already.
    if (isWaiting() && !reopening_)
        cancel();
}

void PortReopener::lookForDevice()
{
    if (port_.isOpen() || port_.settings() != awaitedSettings_) {
        // Someone else has dealt with the port meanwhile.
        cancel();
        return;
    }
    if (!presence_.isPresent(awaitedDevice_) || (linkOwner_ && linkOwner_->isHeld()))
        return;
    // A device node can show up before it can be opened (its permissions
    // still being set): a failed open is tried again at the next look.
    reopening_ = true;
    const bool open = port_.open();
    reopening_ = false;
    if (!open)
        return;
    stopWaiting();
    emit returned();
}

bool PortReopener::waitForReturn(QDeadlineTimer deadline)
{
    if (port_.isOpen())
        return true;
    if (!isWaiting())
        return false;
    QEventLoop loop;
    QTimer expiry;
    expiry.setSingleShot(true);
    connect(&expiry, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &PortReopener::returned, &loop, &QEventLoop::quit);
    connect(this, &PortReopener::waitingEnded, &loop, &QEventLoop::quit);
    if (!deadline.isForever())
        expiry.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    loop.exec();
    return port_.isOpen();
}

} // namespace olvex::comms
