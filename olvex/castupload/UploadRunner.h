#pragma once
// Carries out an UploadSession's effects on the main port: a DataPacket
// matcher attached to the port, the reply timer and the pause timer. The
// upload window and the port tests run the dialogue through it; everything
// that is not port, timer, message or link business (labels, the list, the
// controls, files, the terminal, closing) goes to the observer, which also
// sees every effect after it has been carried out. The port closing (above
// all, vanishing) ends an upload at once; its opening again is passed on.
//
// The conversation holds the link (comms::LinkOwner) from takeLink() until
// the session says it is over (the window closed, the port lost).
//
// Session events are never nested: an event that arrives while the session
// is still handling one is queued and handed over once that handling has
// ended. Messages and questions are shown only after the handling, one at a
// time, so that an open box never holds the protocol back: replies, time-outs
// and pauses go on being handled while it is open, and a question's answer
// is handed to the session when it is given. Closing the window waits behind
// the messages raised before it.
#include "castupload/UploadSession.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

namespace olvex {
class MessageSink;
}

namespace olvex::comms {
class ComPort;
class DataPacket;
class LinkLease;
class LinkOwner;
} // namespace olvex::comms

namespace olvex::castupload {

class UploadRunner : public QObject {
public:
    using Observer = std::function<void(const UploadEffect &)>;

    // Attaches a disabled matcher to `port`. The port, the link owner and the
    // message sink must outlive the runner.
    UploadRunner(comms::ComPort &port, comms::LinkOwner &link, MessageSink &messages, Observer observer,
                 QObject *parent = nullptr);
    ~UploadRunner() override;

    // Takes the link for the upload, or finds it held by the upload already.
    // False while another conversation holds it: the busy text has been
    // shown and nothing else has changed.
    [[nodiscard]] bool takeLink();
    bool holdsLink() const;

    // Hands `event` to the session now, or after the event being handled.
    void post(std::function<void(UploadSession &)> event);

    // The session itself, for reading its state.
    const UploadSession &session() const { return session_; }
    comms::DataPacket &matcher() { return *matcher_; }

private:
    void apply(const UploadEffect &effect);
    void showBoxes();

    comms::ComPort &port_;
    comms::LinkOwner &link_;
    MessageSink &messages_;
    comms::DataPacket *matcher_;
    QTimer replyTimer_;
    QTimer pause_;
    Observer observer_;
    UploadSession session_;
    std::deque<std::function<void(UploadSession &)>> queued_;
    bool handling_ = false;
    // Messages, questions and the closing of the window, in the order raised.
    std::deque<UploadEffect> boxes_;
    bool showingBox_ = false;
    std::unique_ptr<comms::LinkLease> lease_;
};

} // namespace olvex::castupload
