#pragma once
// Carries out a TelemetrySession's effects on the main port: the reply
// matcher and the block matcher attached to it, the one-second tick, the
// no-data timer and the pause after each reply. The telemetry window and the
// port tests run both tests through it; messages go to the observer, which
// sees every effect after it has been carried out and shows the messages
// outside the runner's handling (a message box must never hold the test up).
//
// Session events are never nested: an event that arrives while the session
// is handling one is queued and handed over once that handling has ended.
// The port's bytes reach the matchers through the runner, which holds them
// back while a pause runs: the probe's answer to "OL" and its first binary
// messages often arrive together, and none of them may be lost before the
// block matcher is armed.
#include "telemetry/TelemetrySession.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

namespace olvex::comms {
class ComPort;
class DataPacket;
} // namespace olvex::comms

namespace olvex::telemetry {

class TelemetryRunner : public QObject {
    Q_OBJECT
public:
    using Observer = std::function<void(const TelemetryEffect &)>;

    // Attaches both matchers, disabled, to `port`, which must outlive the
    // runner; switches the port's software flow off (XON/XOFF bytes would
    // cut the binary stream).
    TelemetryRunner(comms::ComPort &port, Observer observer, QObject *parent = nullptr);
    ~TelemetryRunner() override;

    // The window opened: the session is reset and the tick runs.
    void open();
    // Leaving: false (and "Abort test before exit") while a test runs;
    // otherwise every timer and matcher stops and nothing is held back.
    [[nodiscard]] bool leave();

    // Hands `event` to the session now, or after the event being handled.
    void post(std::function<void(TelemetrySession &)> event);

    const TelemetrySession &session() const { return session_; }
    // For the report, which resets the answer log after a successful write.
    TelemetrySession &session() { return session_; }

signals:
    // After every handled event: the state shown may have changed.
    void changed();

private:
    void apply(const TelemetryEffect &effect);
    // Hands the bytes held back to whichever matcher is armed, unless a pause runs.
    void dispatchHeld();
    void stopEverything();

    comms::ComPort &port_;
    comms::DataPacket *reply_;
    comms::DataPacket *block_;
    QTimer tick_;
    QTimer noData_;
    QTimer pause_;
    Observer observer_;
    TelemetrySession session_;
    std::deque<std::function<void(TelemetrySession &)>> queued_;
    bool handling_ = false;
    QByteArray held_;
    bool dispatching_ = false;
};

} // namespace olvex::telemetry
