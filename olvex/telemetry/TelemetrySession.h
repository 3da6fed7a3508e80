#pragma once
// The telemetry test dialogue as a state machine with no widget. The window
// hands it its events (opening, buttons, the reply and block matchers'
// deliveries and time-outs, the one-second tick, the no-data timer, the end
// of a pause) and carries out the effects it answers with, in order. The
// transmission and reception tests are numbered step loops: after every event
// the running loop executes steps until one has to wait for a reply or a
// pause. A pause is an effect; the window calls pauseElapsed() when it is
// over, and the loop does not move meanwhile.
#include "common/Messages.h"
#include "telemetry/RxDecoder.h"
#include "telemetry/TelemetryState.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <functional>

namespace olvex::telemetry {

struct TelemetryEffect {
    enum class Kind {
        Write,        // bytes to the port, in one piece
        ArmReply,     // reply matcher: start, end, include, ticks; block matcher off
        ArmBlock,     // block matcher: size bytes, ticks; reply matcher off
        DisableReply, // reply matcher off
        DisableBlock, // block matcher off
        BinaryTimer,  // the no-data timer on (`on`) or off
        Pause,        // call pauseElapsed() after `duration`
        ShowMessage,  // a message box
    };
    Kind kind = Kind::Write;
    QByteArray bytes;
    QByteArray start;
    QByteArray end;
    bool include = true;
    int size = 0;
    int ticks = 0;
    bool on = false;
    std::chrono::milliseconds duration {0};
    Message message;
};

struct TelemetryButtons {
    bool startTx = true;
    bool stopTx = false;
    bool startRx = true;
    bool stopRx = false;
    bool report = false;
};

inline constexpr char InitialAnswerLine[] = "LUMEN KAROS probe answer";

// The transmission test's commands, in the order it sends them; each is sent
// and then waited for. Channels repeats for every channel of the SS reply.
enum class TxStep {
    Escape,
    Version,
    Identity,
    Serial,
    Firmware,
    DataFormat,
    Memory,
    ResetStatus,
    Time,
    Battery,
    ChannelList,
    Channels,
    Goodbye,
    Completed,
};

// The reception test's steps: the negotiation, then decoding for good.
enum class RxStep {
    SendEscape,
    WaitEscape,
    AskFormat6,
    CheckFormat6,
    CheckFormat5,
    AskChannels,
    ReadChannels,
    AskChannelSizes,
    GoOnLine,
    WaitOnLine,
    StartBinary,
    Decode,
};

class TelemetrySession {
public:
    using EffectSink = std::function<void(const TelemetryEffect &)>;
    explicit TelemetrySession(EffectSink sink);

    // The window was opened: counters, flags, log and ring reset. The Start
    // buttons stay disabled while the port is closed.
    void open(bool portOpen = true);

    void startTx();
    void stopTx();
    void startRx();
    void stopRx();

    // Events of the matchers and timers.
    void replyDelivered(const QByteArray &data);
    void replyTimedOut();
    void blockDelivered(const QByteArray &data);
    void blockTimedOut();
    void tick();
    void binaryTimer();
    void pauseElapsed();
    // The port went away: the running test stops at once, with one message,
    // and neither test can start until the port is open again.
    void portLost();
    void portOpened();

    // Leaving the window: refused ("Abort test before exit") while a test runs.
    bool mayLeave();
    bool testRunning() const { return txRunning_ || rxRunning_; }

    // What "Save test report" needs.
    bool testEnded() const { return txEnded_ || rxEnded_; }
    const TxCounters &tx() const { return tx_; }
    const RxDecoder &rx() const { return rx_; }
    RxDecoder &rx() { return rx_; }
    AnswerLog &log() { return log_; }
    qint32 messageLength() const { return messageLength_; }
    int binaryFormat() const { return binaryFormat_; }

    const TelemetryButtons &buttons() const { return buttons_; }
    const QByteArray &answerLine() const { return answerLine_; }
    bool binaryMode() const { return binaryMode_; }
    bool txRunning() const { return txRunning_; }
    bool rxRunning() const { return rxRunning_; }
    TxStep txStep() const { return txStep_; }
    bool txWaiting() const { return txWaiting_; }
    RxStep rxStep() const { return rxStep_; }

private:
    enum class Resume { None, AfterReply, TxCompleted, TxAborted, RxEndBeforeIdle, RxEndBeforeVt };
    enum class Loop { None, Tx, Rx };

    void emitEffect(const TelemetryEffect &effect) { sink_(effect); }
    void emitKind(TelemetryEffect::Kind kind, const QByteArray &bytes = {});
    void emitTimer(bool on);
    void emitArmBlock();
    void emitArmReply();
    void show(const QString &title, MessageIcon icon, const QString &text);
    void pause(Resume then);
    void send(const QByteArray &command, const QByteArray &start, const QByteArray &end, bool include);
    void sendStep();
    void refreshTx();
    void fillChannelList();
    void run();
    void runTx();
    void runRx();
    void endTx();
    void endRx();
    void decodeAvailable();
    void disarmReply();
    // Ends the running test as a command unanswered four times does.
    void failStep();
    void idleButtons();

    EffectSink sink_;
    TxCounters tx_;
    RxDecoder rx_;
    AnswerLog log_;
    TelemetryButtons buttons_;
    QByteArray answerLine_ = InitialAnswerLine;

    // The exchange step.
    QByteArray stepCommand_;
    QByteArray stepStart_;
    QByteArray stepEnd_;
    bool stepInclude_ = true;
    QByteArray stepReply_;
    bool stepReplied_ = false;
    bool stepFailed_ = false;
    int stepRetries_ = 0;
    int stepCountdown_ = 0;
    bool countdownArmed_ = false;
    bool binaryMode_ = false;
    qint32 messageLength_ = 0;
    int binaryFormat_ = 5;
    std::array<qint32, 32> channelList_ {};
    int channelCount_ = 0;
    bool caPending_ = false;

    bool txRunning_ = false;
    bool txStopRequested_ = false;
    bool txEnded_ = false;
    bool rxRunning_ = false;
    bool rxStopRequested_ = false;
    bool rxEnded_ = false;

    Loop loop_ = Loop::None;
    TxStep txStep_ = TxStep::Escape;
    bool txWaiting_ = false; // the command of txStep_ is out, its reply awaited
    RxStep rxStep_ = RxStep::SendEscape;
    bool portOpen_ = true;
    Resume resume_ = Resume::None;
    QByteArray pendingReply_;
};

} // namespace olvex::telemetry
