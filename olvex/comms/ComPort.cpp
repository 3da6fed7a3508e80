#include "comms/ComPort.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>

#if defined(Q_OS_UNIX)
#include <sys/ioctl.h>
#include <termios.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace olvex::comms {

namespace {

// The handshakes of a serial line: RTS/CTS, DTR/DSR, and XON/XOFF on what
// the program transmits (it stops on the probe's XOFF) and on what it
// receives (it sends XOFF when its buffer fills).
struct LineHandshakes {
    bool rtsCts = false;
    bool dtrDsr = false;
    bool xonXoffTransmit = false;
    bool xonXoffReceive = false;
};

// Sets `wanted` on the open line `handle` with the given XON and XOFF
// characters, all of them together where the system allows, and returns
// what the driver kept: a handshake it cannot do comes back off.
#if defined(Q_OS_UNIX)
LineHandshakes setLineHandshakes(int fd, const LineHandshakes &wanted, quint8 xon, quint8 xoff)
{
    termios tio {};
    if (fd < 0 || tcgetattr(fd, &tio) != 0)
        return {};
    tio.c_cflag = wanted.rtsCts ? (tio.c_cflag | CRTSCTS) : (tio.c_cflag & ~tcflag_t(CRTSCTS));
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    tio.c_iflag |= (wanted.xonXoffTransmit ? IXON : 0) | (wanted.xonXoffReceive ? IXOFF : 0);
    tio.c_cc[VSTART] = cc_t(xon);
    tio.c_cc[VSTOP] = cc_t(xoff);
    tcsetattr(fd, TCSANOW, &tio);
    termios kept {};
    if (tcgetattr(fd, &kept) != 0)
        return {};
    // termios has no DTR/DSR handshake.
    return {(kept.c_cflag & CRTSCTS) != 0, false, (kept.c_iflag & IXON) != 0, (kept.c_iflag & IXOFF) != 0};
}
#elif defined(Q_OS_WIN)
LineHandshakes setLineHandshakes(HANDLE handle, const LineHandshakes &wanted, quint8 xon, quint8 xoff)
{
    DCB dcb {};
    dcb.DCBlength = sizeof(dcb);
    if (!::GetCommState(handle, &dcb))
        return {};
    // RTS/CTS is the port layer's own choice, already set. The DTR line is
    // otherwise the program's to raise and drop (setDtr), so it is only
    // handed to the driver for the handshake.
    dcb.fOutxDsrFlow = wanted.dtrDsr;
    if (wanted.dtrDsr)
        dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    else if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE)
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fOutX = wanted.xonXoffTransmit;
    dcb.fInX = wanted.xonXoffReceive;
    dcb.XonChar = char(xon);
    dcb.XoffChar = char(xoff);
    ::SetCommState(handle, &dcb);
    DCB kept {};
    kept.DCBlength = sizeof(kept);
    if (!::GetCommState(handle, &kept))
        return {};
    return {kept.fOutxCtsFlow && kept.fRtsControl == RTS_CONTROL_HANDSHAKE,
            kept.fOutxDsrFlow && kept.fDtrControl == DTR_CONTROL_HANDSHAKE, kept.fOutX != 0, kept.fInX != 0};
}
#endif

} // namespace

QString parityName(Parity parity)
{
    switch (parity) {
    case Parity::None:
        return QStringLiteral("None");
    case Parity::Odd:
        return QStringLiteral("Odd");
    case Parity::Even:
        return QStringLiteral("Even");
    case Parity::Mark:
        return QStringLiteral("Mark");
    case Parity::Space:
        return QStringLiteral("Space");
    }
    return {};
}

ComPort::ComPort(QObject *parent) : QObject(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, &ComPort::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &ComPort::onError);
    connect(&port_, &QSerialPort::bytesWritten, this, &ComPort::bytesHanded);
}

ComPort::~ComPort()
{
    close();
}

QString ComPort::systemNameForNumber(int number)
{
#ifdef Q_OS_WIN
    return number >= 10 ? QStringLiteral("\\\\.\\COM%1").arg(number) : QStringLiteral("COM%1").arg(number);
#else
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

int ComPort::numberForSystemName(const QString &systemName)
{
#ifdef Q_OS_WIN
    // Device names are not case-sensitive on Windows.
    static const QRegularExpression name(QStringLiteral(R"(^(?:\\\\\.\\)?COM([1-9][0-9]{0,5})$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const int offset = 0;
#else
    static const QRegularExpression name(QStringLiteral("^/dev/ttyS([0-9]{1,6})$"));
    const int offset = 1;
#endif
    const QRegularExpressionMatch match = name.match(systemName);
    return match.hasMatch() ? match.captured(1).toInt() + offset : 0;
}

QString ComPort::displayName() const
{
    return settings_.devicePath.isEmpty() ? QStringLiteral("COM%1").arg(settings_.portNumber)
                                          : settings_.devicePath;
}

QString ComPort::systemName() const
{
    return settings_.devicePath.isEmpty() ? systemNameForNumber(settings_.portNumber) : settings_.devicePath;
}

bool ComPort::open(QString *error)
{
    if (port_.isOpen())
        return true;
    port_.setPortName(systemName());
    if (!port_.open(QIODevice::ReadWrite)) {
        if (error)
            *error = port_.errorString();
        port_.clearError();
        return false;
    }
    // Running at a speed or framing other than the one chosen would look
    // like a working port while it talks nonsense to the probe.
    if (!applySettings(error)) {
        port_.close();
        port_.clearError();
        rtsCtsApplied_ = false;
        softwareApplied_ = SoftwareFlow::None;
        flowNotice_.clear();
        return false;
    }
    // Whatever the line carried while nobody listened is stale.
    port_.clear(QSerialPort::AllDirections);
    port_.clearError();
    pending_.clear();
    accepted_ = 0;
    departedAtClose_ = 0;
    linesUnreadable_ = false;
    emit opened();
    if (!flowNotice_.isEmpty() && flowNotice_ != lastNotified_) {
        lastNotified_ = flowNotice_;
        emit flowControlLimited(flowNotice_);
    }
    return true;
}

void ComPort::close()
{
    if (!port_.isOpen())
        return;
    departedAtClose_ = bytesDeparted();
    // A serial driver would otherwise hold close() (and the window thread)
    // until its queue drains, for as long as the probe holds the line; what
    // has not left by now is not counted as sent and is dropped.
    if (systemOutputQueue() > 0)
        port_.clear(QSerialPort::Output);
    port_.close();
    port_.clearError();
    rtsCtsApplied_ = false;
    softwareApplied_ = SoftwareFlow::None;
    flowNotice_.clear();
    emit closed();
    closingReason_.clear();
}

bool ComPort::isOpen() const
{
    return port_.isOpen();
}

bool ComPort::setSettings(const PortSettings &settings)
{
    const PortSettings previous = std::exchange(settings_, settings);
    if (!port_.isOpen() || applySettings(nullptr))
        return true;
    settings_ = previous;
    applySettings(nullptr);
    return false;
}

void ComPort::setPortNumber(int number)
{
    settings_.portNumber = number;
}

void ComPort::setDevicePath(const QString &path)
{
    settings_.devicePath = path;
}

bool ComPort::setBaudRate(qint32 baud)
{
    PortSettings changed = settings_;
    changed.baudRate = baud;
    return setSettings(changed);
}

bool ComPort::setHardwareFlow(HardwareFlow flow)
{
    PortSettings changed = settings_;
    changed.hardwareFlow = flow;
    return setSettings(changed);
}

bool ComPort::setSoftwareFlow(SoftwareFlow flow)
{
    PortSettings changed = settings_;
    changed.softwareFlow = flow;
    return setSettings(changed);
}

bool ComPort::applySettings(QString *error)
{
    const auto refuse = [this, error](const QString &reason) {
        if (error)
            *error = reason;
        port_.clearError();
        return false;
    };
    // The port layer takes some values it cannot use without complaint.
    if (settings_.baudRate <= 0)
        return refuse(tr("Unusable baud rate %1").arg(settings_.baudRate));
    if (settings_.dataBits < 5 || settings_.dataBits > 8)
        return refuse(tr("Unusable number of data bits %1").arg(settings_.dataBits));
    if (settings_.stopBits != 1 && settings_.stopBits != 2)
        return refuse(tr("Unusable number of stop bits %1").arg(settings_.stopBits));
    static constexpr QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                       QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                       QSerialPort::SpaceParity};
    const auto failed = [this, &refuse](const QString &what) {
        return refuse(tr("Cannot set the %1: %2").arg(what, port_.errorString()));
    };
    if (!port_.setBaudRate(settings_.baudRate))
        return failed(tr("baud rate %1").arg(settings_.baudRate));
    if (!port_.setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits)))
        return failed(tr("data bits"));
    if (!port_.setParity(parities[int(settings_.parity)]))
        return failed(tr("parity"));
    if (!port_.setStopBits(settings_.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop))
        return failed(tr("stop bits"));
    if (!applyFlowControl(error))
        return false;
    port_.clearError();
    return true;
}

bool ComPort::applyFlowControl(QString *error)
{
    const bool wantRtsCts = settings_.hardwareFlow.rtsCts;
    const SoftwareFlow wantSoftware = settings_.softwareFlow;
    const bool receive = wantSoftware == SoftwareFlow::Receive || wantSoftware == SoftwareFlow::Both;
    const bool transmit = wantSoftware == SoftwareFlow::Transmit || wantSoftware == SoftwareFlow::Both;
    // The port layer knows a single handshake at a time; it is told the main
    // one, and the rest is set on the line below where the system allows.
    const QSerialPort::FlowControl base = wantRtsCts ? QSerialPort::HardwareControl
        : wantSoftware != SoftwareFlow::None         ? QSerialPort::SoftwareControl
                                                     : QSerialPort::NoFlowControl;
    if (!port_.setFlowControl(base)) {
        if (error)
            *error = tr("Cannot set the flow control: %1").arg(port_.errorString());
        port_.clearError();
        return false;
    }
    const LineHandshakes kept = setLineHandshakes(
        port_.handle(), {wantRtsCts, settings_.hardwareFlow.dtrDsr, transmit, receive},
        settings_.xonChar, settings_.xoffChar);
    rtsCtsApplied_ = kept.rtsCts;
    softwareApplied_ = SoftwareFlow((kept.xonXoffReceive ? 1 : 0) | (kept.xonXoffTransmit ? 2 : 0));
    const bool dtrDsrApplied = kept.dtrDsr;
    QStringList missing;
    if (settings_.hardwareFlow.dtrDsr && !dtrDsrApplied)
        missing << QStringLiteral("DTR/DSR");
    if (wantRtsCts && !rtsCtsApplied_)
        missing << QStringLiteral("RTS/CTS");
    if (wantSoftware != SoftwareFlow::None && softwareApplied_ != wantSoftware)
        missing << tr("software (XON/XOFF)");
    flowNotice_ = missing.isEmpty()
        ? QString()
        : tr("This port cannot use %1 flow control. It works without it.").arg(missing.join(tr(" and ")));
    return true;
}

int ComPort::flowState() const
{
    if (!port_.isOpen())
        return 0;
    return rtsCtsApplied_ || softwareApplied_ != SoftwareFlow::None ? 1 : 0;
}

bool ComPort::setDtr(bool high)
{
    if (!port_.isOpen())
        return false;
    const bool done = port_.setDataTerminalReady(high);
    port_.clearError();
    return done;
}

void ComPort::flush()
{
    if (!port_.isOpen())
        return;
    discardPending(QSerialPort::AllDirections);
    pending_.clear();
}

void ComPort::discardOutput()
{
    if (port_.isOpen())
        discardPending(QSerialPort::Output);
}

void ComPort::discardPending(QSerialPort::Directions directions)
{
    if (directions.testFlag(QSerialPort::Output)) {
        // What had left stays counted; the dropped bytes never will leave.
        const qint64 queued = systemOutputQueue();
        accepted_ -= port_.bytesToWrite() + queued;
    }
    port_.clear(directions);
    port_.clearError();
}

qint64 ComPort::systemOutputQueue() const
{
    if (!port_.isOpen())
        return 0;
#if defined(Q_OS_UNIX)
    int queued = 0;
    if (::ioctl(int(port_.handle()), TIOCOUTQ, &queued) == 0 && queued > 0)
        return queued;
#elif defined(Q_OS_WIN)
    // The non-blocking counterpart of FlushFileBuffers: what the driver
    // still has to transmit.
    COMSTAT status {};
    DWORD errors = 0;
    if (::ClearCommError(port_.handle(), &errors, &status))
        return qint64(status.cbOutQue);
#endif
    return 0;
}

qint64 ComPort::bytesDeparted() const
{
    if (!port_.isOpen())
        return departedAtClose_;
    // The port layer's count of written bytes comes late (only once the
    // line can take more), its buffer level at once.
    return std::max<qint64>(accepted_ - port_.bytesToWrite() - systemOutputQueue(), 0);
}

bool ComPort::outputDrained() const
{
    return !port_.isOpen() || (port_.bytesToWrite() == 0 && systemOutputQueue() == 0);
}

bool ComPort::write(const QByteArray &bytes)
{
    if (!port_.isOpen())
        return false;
    if (port_.write(bytes) != bytes.size())
        return false;
    accepted_ += bytes.size();
    trace_.record(Direction::Sent, bytes.constData(), bytes.size());
    emit dataSent(bytes);
    return true;
}

LineStatus ComPort::lineStatus()
{
    if (!port_.isOpen() || linesUnreadable_)
        return {};
    const QSerialPort::PinoutSignals pins = port_.pinoutSignals();
    if (port_.error() != QSerialPort::NoError) {
        // A device without modem lines (a pseudo-terminal) fails every time,
        // and the lights poll ten times a second: asked again only after the
        // port is opened anew.
        linesUnreadable_ = true;
        port_.clearError();
        return {};
    }
    return {true, pins.testFlag(QSerialPort::DataSetReadySignal),
            pins.testFlag(QSerialPort::ClearToSendSignal),
            pins.testFlag(QSerialPort::DataCarrierDetectSignal)};
}

void ComPort::onReadyRead()
{
    pending_ += port_.readAll();
    if (delivering_)
        return;
    delivering_ = true;
    while (!pending_.isEmpty()) {
        const QByteArray chunk = std::exchange(pending_, QByteArray());
        trace_.record(Direction::Received, chunk.constData(), chunk.size());
        emit dataReceived(chunk);
    }
    delivering_ = false;
}

void ComPort::onError(QSerialPort::SerialPortError error)
{
    // A pulled adapter shows as a resource error; a hung-up line (the far end
    // of a pseudo-terminal closed) as a read error that would repeat forever.
    const bool deviceLost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (!deviceLost || !port_.isOpen())
        return;
    const QString reason = port_.errorString();
    closingReason_ = reason;
    close();
    emit vanished(reason);
}

} // namespace olvex::comms
