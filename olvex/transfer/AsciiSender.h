#pragma once
// Sends a text file through the port as it stands, one line at a time, paced
// so that a slow probe keeps up. The sending runs on the owning thread's event
// loop; the caller gets control back at once.
//
// Bytes count as sent once they have left the port, not when the port has
// taken them: a probe that holds the line (handshake, XOFF) holds the
// progress too, and the transfer is complete only when the system's output
// queue has drained.
//
// A transfer is a conversation with the probe: it holds the link from start()
// to finished() on every way of ending, and does not start while another
// conversation holds it.
#include "comms/ComPort.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace olvex::comms {
class LinkOwner;
}

namespace olvex::transfer {

class AsciiSender : public QObject {
    Q_OBJECT
public:
    // Transfers take the link of `linkOwner`, which must outlive the sender.
    explicit AsciiSender(comms::LinkOwner &linkOwner, QObject *parent = nullptr);
    // Gives the link back if a transfer still runs (its port is gone with the
    // program); emits nothing.
    ~AsciiSender() override;

    // Reads the whole file and begins sending it through `port`, then returns.
    // False, with the reason in `error`, when a transfer is running already,
    // the port is closed, another conversation holds the link (the error is
    // then comms::LinkOwner::busyText(), and the file has not been read) or
    // the file cannot be read; nothing is sent then, and the link is left as
    // it was. On true, the link is held, started() has been emitted and
    // finished() follows exactly once, after the link has been given back.
    // `port` must outlive the transfer or close before it goes.
    bool start(const QString &path, comms::ComPort &port, QString *error = nullptr);

    // Stops a running transfer: nothing more is handed to the port, and what
    // the port still holds for the probe is dropped. finished(false, ...) is
    // emitted before this returns. Does nothing when no transfer runs.
    void cancel();

    // From a successful start() until finished() is emitted.
    bool isSending() const { return state_ != State::Idle; }
    // True while bytes wait to leave the port and have not moved for longer
    // than their wire time and timing::AsciiStallNotice.
    bool isWaitingForProbe() const { return waiting_; }

    // The file, byte count and total of the running transfer, or of the last
    // one once it has finished. bytesSent() counts bytes that have left the
    // port (see comms::ComPort::bytesDeparted()).
    const QString &filePath() const { return path_; }
    qint64 bytesSent() const { return departed_; }
    qint64 totalBytes() const { return total_; }

    // What the status shows while the probe holds the line.
    static QString waitingText();

signals:
    void started(const QString &path, qint64 totalBytes);
    // Whenever more bytes have left the port; the last one has bytesSent ==
    // totalBytes.
    void progress(qint64 bytesSent, qint64 totalBytes);
    // Entering and leaving isWaitingForProbe().
    void waitingForProbe(bool waiting);
    // completed: every byte has left the port and the system's output queue
    // has drained. Otherwise `message` names the file, says why the transfer
    // stopped (cancelled, port closed or gone, data refused) and how many
    // bytes had left the port.
    void finished(bool completed, const QString &message);

private:
    enum class State { Idle, Sending, Draining };

    void onPaceElapsed();
    void onPortClosed();
    void poll();
    void sendWhenReady();
    void sendNextLine();
    // Takes in the bytes that have left since the last look; false when the
    // transfer ended meanwhile (a listener cancelled it or closed the port).
    bool updateDeparted();
    void setWaiting(bool waiting);
    void finish(bool completed, const QString &message);
    QString stoppedMessage(const QString &reason) const;

    comms::LinkOwner &linkOwner_;
    State state_ = State::Idle;
    comms::ComPort *port_ = nullptr;
    QList<QMetaObject::Connection> portConnections_;
    QTimer pace_;
    QTimer poll_;
    bool paceElapsed_ = false;
    bool waiting_ = false;
    QElapsedTimer lastMovement_;
    QByteArray data_;
    QString path_;
    qint64 portMark_ = 0; // the port's accepted count before our first byte
    qint64 handed_ = 0;   // bytes of the file the port has taken
    qint64 departed_ = 0; // of those, the bytes that have left the port
    qint64 total_ = 0;
};

} // namespace olvex::transfer
