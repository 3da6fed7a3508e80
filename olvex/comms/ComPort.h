#pragma once
// The program's serial port: parameters, open/close, writing, and the one
// place where received bytes enter the program.
//
// Received bytes are handed out in order through dataReceived(). A handler
// that runs a nested event loop cannot make bytes overtake each other: bytes
// that arrive meanwhile are delivered after the handler returns.
#include "comms/TrafficTrace.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

namespace olvex::comms {

enum class Parity { None, Odd, Even, Mark, Space };
enum class SoftwareFlow { None = 0, Receive = 1, Transmit = 2, Both = 3 };

struct HardwareFlow {
    bool dtrDsr = false; // DTR used, DSR required
    bool rtsCts = false; // RTS used, CTS required
    bool operator==(const HardwareFlow &) const = default;
};

struct PortSettings {
    int portNumber = 1;
    QString devicePath; // overrides portNumber when not empty
    qint32 baudRate = 115200;
    int dataBits = 8; // 5 to 8
    Parity parity = Parity::None;
    int stopBits = 1; // 1 or 2
    HardwareFlow hardwareFlow {false, true};
    SoftwareFlow softwareFlow = SoftwareFlow::None;
    quint8 xonChar = 17;
    quint8 xoffChar = 19;
    bool operator==(const PortSettings &) const = default;
};

struct LineStatus {
    bool available = false; // false where the lines cannot be read (pseudo-terminals)
    bool dsr = false;
    bool cts = false;
    bool dcd = false;
    bool operator==(const LineStatus &) const = default;
};

QString parityName(Parity parity);

class ComPort : public QObject {
    Q_OBJECT
public:
    explicit ComPort(QObject *parent = nullptr);
    ~ComPort() override;

    // The system name of port number n: "COMn" on Windows (from COM10 on
    // "\\.\COMn", the only name Windows opens there), /dev/ttyS(n-1) elsewhere.
    static QString systemNameForNumber(int number);
    // The port number a system name stands for, in any form the system
    // lists or opens it by ("COM3", "\\.\COM3" or "com3" on Windows,
    // /dev/ttyS2 elsewhere); 0 for a name that is no numbered port.
    static int numberForSystemName(const QString &systemName);

    // Opens with the current settings. False, with the reason in `error`, when
    // the port cannot be opened or cannot take one of the settings (a baud
    // rate of 0, 4 data bits, ...); the port then stays closed. Flow-control
    // choices this system cannot honour do not fail it: see flowControlNotice().
    bool open(QString *error = nullptr);
    // Closes; does nothing when closed. Does not wait for the output to
    // drain: what still waits in the system's queue is dropped and not
    // counted as departed (see bytesDeparted()).
    void close();
    bool isOpen() const;

    const PortSettings &settings() const { return settings_; }
    // Stores the settings and applies them at once when the port is open.
    // False when the open port cannot take them; the previous settings are
    // then kept and applied again.
    bool setSettings(const PortSettings &settings);
    // Copies every setting of `other` (the options dialog's port object).
    void copySettingsFrom(const ComPort &other) { setSettings(other.settings()); }

    void setPortNumber(int number);
    void setDevicePath(const QString &path);
    // The setters return false, keeping the previous value, when the open
    // port cannot take the new one; a closed port stores any value and
    // open() judges it.
    bool setBaudRate(qint32 baud);
    bool setHardwareFlow(HardwareFlow flow);
    bool setSoftwareFlow(SoftwareFlow flow);

    // "COMn" for a numbered port, or the device path that replaces it.
    QString displayName() const;
    // What the port layer opens: the device path, or the system name of the number.
    QString systemName() const;

    // 0 when no flow control is in effect (always so while closed), 1 when it
    // is on and not holding. Only what the system has really applied counts:
    // a choice it cannot honour (see flowControlNotice()) is not "on".
    // (2 to 7 would mean holding; the serial driver does not report that.)
    int flowState() const;

    // While open: empty, or the text to show the user (title "Warning",
    // exclamation icon) because a chosen flow control cannot be honoured on
    // this port and the port runs without it.
    const QString &flowControlNotice() const { return flowNotice_; }

    // Raises or lowers DTR. False when the line cannot be set (a pseudo-terminal
    // has none); that is not a port failure.
    bool setDtr(bool high);
    // Discards what waits in the input and output buffers.
    void flush();

    // Writes bytes. False when the port is closed or refuses them. True means
    // the port layer has taken them; they leave as the line allows.
    bool write(const QByteArray &bytes);

    // Output accounting since the port last opened. Bytes leave in the order
    // they were accepted.
    // Bytes taken by write(), less those discarded by flush() or discardOutput().
    qint64 bytesAccepted() const { return accepted_; }
    // Bytes that have left the port: handed to the system and no longer in
    // its output queue (where the system tells; a pseudo-terminal does not,
    // and counts what it has buffered for the far end as departed). Frozen
    // at the count of the moment the port closed.
    qint64 bytesDeparted() const;
    // Accepted bytes the port layer still holds, not yet handed to the system.
    qint64 bytesToWrite() const { return port_.bytesToWrite(); }
    // True when every accepted byte has left: nothing waits in the port
    // layer nor in the system's output queue. Does not block.
    bool outputDrained() const;
    // Drops what waits to go out, in the port layer and in the system;
    // bytesDeparted() keeps what had left.
    void discardOutput();

    LineStatus lineStatus();

    TrafficTrace &trace() { return trace_; }

    // While closed() is emitted: why the device went away (the reason that
    // vanished() brings next), or empty when the port was closed on purpose.
    // Empty at any other time.
    const QString &closingReason() const { return closingReason_; }

signals:
    void dataReceived(const QByteArray &bytes);
    void dataSent(const QByteArray &bytes);
    void opened();
    // Emitted by open(), after opened(), when flowControlNotice() is not
    // empty and differs from the last notice emitted: the user hears about a
    // flow control that cannot be honoured once, not at every reopen.
    void flowControlLimited(const QString &notice);
    void closed();
    // The port layer has handed bytes to the system (reported when the line
    // takes more, so it may come late: bytesToWrite() is current).
    void bytesHanded(qint64 bytes);
    // The device went away while open (adapter pulled). The port is closed
    // already when this is emitted; it is emitted once per loss.
    void vanished(const QString &reason);

private:
    bool applySettings(QString *error);
    bool applyFlowControl(QString *error);
    // Bytes in the system's output queue; 0 where the system does not say.
    qint64 systemOutputQueue() const;
    void discardPending(QSerialPort::Directions directions);
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    PortSettings settings_;
    TrafficTrace trace_;
    QByteArray pending_;
    bool delivering_ = false;
    bool linesUnreadable_ = false;

    // What open() managed to apply; a closed port has none in effect.
    bool rtsCtsApplied_ = false;
    SoftwareFlow softwareApplied_ = SoftwareFlow::None;
    QString flowNotice_;
    QString closingReason_;
    QString lastNotified_;

    qint64 accepted_ = 0;
    qint64 departedAtClose_ = 0;
};

} // namespace olvex::comms
