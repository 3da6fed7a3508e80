#pragma once
// Carries out an UploadSession's effects on the main port: a DataPacket
// matcher attached to the port, the reply timer and the pause timer. The
// upload window and the port tests run the dialogue through it; everything
// that is not port or timer business (messages, labels, the list, the
// controls, files, the terminal, closing) goes to the observer, which also
// sees every port effect after it has been carried out. The port closing
// (above all, vanishing) ends an upload at once.
//
// Session events are never nested: an event that arrives while the session
// is still handling one (a late reply while a message box waits for OK, for
// instance) is queued and handed over once that handling has ended.
#include "castupload/UploadSession.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

namespace olvex::comms {
class ComPort;
class DataPacket;
} // namespace olvex::comms

namespace olvex::castupload {

class UploadRunner : public QObject {
public:
    using Observer = std::function<void(const UploadEffect &)>;

    // Attaches a disabled matcher to `port`, which must outlive the runner.
    UploadRunner(comms::ComPort &port, Observer observer, QObject *parent = nullptr);

    // Hands `event` to the session now, or after the event being handled.
    void post(std::function<void(UploadSession &)> event);

    // The session itself, for reading its state.
    const UploadSession &session() const { return session_; }
    comms::DataPacket &matcher() { return *matcher_; }

private:
    void apply(const UploadEffect &effect);

    comms::ComPort &port_;
    comms::DataPacket *matcher_;
    QTimer replyTimer_;
    QTimer pause_;
    Observer observer_;
    UploadSession session_;
    std::deque<std::function<void(UploadSession &)>> queued_;
    bool handling_ = false;
};

} // namespace olvex::castupload
