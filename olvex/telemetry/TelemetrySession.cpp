/*
 * Drives both telemetry tests as a state machine that never touches the port or timers itself:
 * every action leaves as a TelemetryEffect through sink_, and replies, timeouts, ticks, pause
 * ends, port changes and buttons come in as method calls. The transmission test walks TxCycle one
 * command at a time; the reception test walks RxStep to set the probe up, put it on line, then
 * decode binary blocks. After each reply a pause is requested and resume_ records what
 * pauseElapsed must do; while it is set, run() does nothing and a reply waits in pendingReply_. A
 * command that times out is re-sent up to three times before failStep ends the test.
 */
#include "telemetry/TelemetrySession.h"

#include "common/Timings.h"
#include "telemetry/ControlNames.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace olvex::telemetry {

namespace {

const QString StatusTitle = QStringLiteral("Status");
const QString ErrorTitle = QStringLiteral("Error");
const QString TxCompletedText = QStringLiteral("Telemetry Transmission Test Completed");
const QString TxAbortedText = QStringLiteral("Telemetry Transmission Test aborted");
const QString RxAbortedText = QStringLiteral("Telemetry Reception test aborted");
// Binary-mode answer lines always name "OL", whatever stepCommand_ holds.
const QByteArray AnswerPrefix = "PROBE CMD[OL] PROBE ANSWER: ";
// Only the first 255 bytes of an "SS" reply are read for channel numbers.
constexpr qsizetype ChannelReplyLimit = 255;

// The probe's numbers: leading blanks, an optional sign, then digits; no
// digits reads as 0.
qint32 leadingNumber(const QByteArray &text)
{
    // Examples: " -12ab" gives -12, "+" alone gives 0, and "99999999999" gives 0x7FFFFFFF.
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<qint64>(value * 10 + (text[i] - '0'), 0x7FFFFFFF);
    return qint32(negative ? -value : value);
}

QList<QByteArray> blankSeparated(const QByteArray &text)
{
    // Runs of blanks leave empty tokens after split, which the next line drops: "  3  7" gives "3"
    // and "7".
    QList<QByteArray> tokens = text.split(' ');
    tokens.removeAll(QByteArray());
    return tokens;
}

} // namespace

TelemetrySession::TelemetrySession(EffectSink sink) : sink_(std::move(sink))
{
    // 255 marks a slot that holds no channel.
    channelList_.fill(255);
}

void TelemetrySession::emitKind(TelemetryEffect::Kind kind, const QByteArray &bytes)
{
    TelemetryEffect effect;
    effect.kind = kind;
    effect.bytes = bytes;
    emitEffect(effect);
}

void TelemetrySession::emitTimer(bool on)
{
    TelemetryEffect effect;
    effect.kind = TelemetryEffect::Kind::BinaryTimer;
    effect.on = on;
    emitEffect(effect);
}

void TelemetrySession::emitArmBlock()
{
    TelemetryEffect effect;
    effect.kind = TelemetryEffect::Kind::ArmBlock;
    effect.size = messageLength_;
    effect.ticks = timing::TelemetryBlockTicks;
    emitEffect(effect);
}

void TelemetrySession::emitArmReply()
{
    TelemetryEffect effect;
    effect.kind = TelemetryEffect::Kind::ArmReply;
    effect.start = stepStart_;
    effect.end = stepEnd_;
    effect.include = stepInclude_;
    effect.ticks = timing::TelemetryReplyTicks;
    emitEffect(effect);
}

void TelemetrySession::show(const QString &title, MessageIcon icon, const QString &text)
{
    TelemetryEffect effect;
    effect.kind = TelemetryEffect::Kind::ShowMessage;
    effect.message = {title, icon, text, MessageButtons::Ok};
    emitEffect(effect);
}

void TelemetrySession::pause(Resume then)
{
    // resume_ is set before the effect goes out, so any run() reached meanwhile stops at once.
    resume_ = then;
    TelemetryEffect effect;
    effect.kind = TelemetryEffect::Kind::Pause;
    effect.duration = timing::TelemetryPause;
    emitEffect(effect);
}

void TelemetrySession::open(bool portOpen)
{
    portOpen_ = portOpen;
    stepCountdown_ = 0;
    countdownArmed_ = false;
    log_.resetIndex();
    txRunning_ = txStopRequested_ = txEnded_ = false;
    rxRunning_ = rxStopRequested_ = rxEnded_ = false;
    tx_ = TxCounters {};
    rx_.openWindow();
    loop_ = Loop::None;
    resume_ = Resume::None;
    pendingReply_.clear();
    buttons_.stopTx = buttons_.stopRx = false;
    idleButtons();
    emitTimer(false);
}

void TelemetrySession::idleButtons()
{
    // Stop buttons are left alone; only the start buttons follow the port.
    buttons_.startTx = buttons_.startRx = portOpen_;
}

void TelemetrySession::disarmReply()
{
    // With countdownArmed_ false, tick no longer counts down or calls replyTimedOut for this
    // command.
    countdownArmed_ = false;
    emitKind(TelemetryEffect::Kind::DisableReply);
}

void TelemetrySession::failStep()
{
    show(ErrorTitle, MessageIcon::Stop,
         QStringLiteral("Timeout error! Cmd[%1]").arg(withControlNames(stepCommand_)));
    // runTx and runRx check stepFailed_ at the top of their loops and end the test.
    stepReplied_ = false;
    stepFailed_ = true;
    disarmReply();
}

bool TelemetrySession::mayLeave()
{
    // Nothing is disarmed while a test runs; the caller is told to abort first.
    if (testRunning()) {
        show(StatusTitle, MessageIcon::Information, QStringLiteral("Abort test before exit"));
        return false;
    }
    buttons_.stopTx = buttons_.stopRx = false;
    loop_ = Loop::None;
    resume_ = Resume::None;
    countdownArmed_ = false;
    emitTimer(false);
    emitKind(TelemetryEffect::Kind::DisableBlock);
    return true;
}

void TelemetrySession::sendStep()
{
    // Every send while transmission runs counts, re-sends included, so retries lower the quality
    // figure's base too.
    if (txRunning_)
        ++tx_.sent;
    // In binary mode nothing is written and no countdown runs: the block matcher's own timeout
    // covers silence.
    if (binaryMode_) {
        emitArmBlock();
        stepReplied_ = stepFailed_ = countdownArmed_ = false;
        return;
    }
    emitArmReply();
    stepReplied_ = stepFailed_ = false;
    // tick subtracts 1000 per tick and replyTimedOut acts only once this is 0 or less: a countdown
    // of 3000 times out on the third tick.
    stepCountdown_ = int(timing::TelemetryReplyCountdown.count());
    countdownArmed_ = true;
    // The matcher is armed before the command leaves, so a quick answer cannot arrive unwatched.
    emitKind(TelemetryEffect::Kind::Write, stepCommand_);
}

void TelemetrySession::send(const QByteArray &command, const QByteArray &start, const QByteArray &end,
                            bool include)
{
    stepCommand_ = command;
    stepStart_ = start;
    stepEnd_ = end;
    stepInclude_ = include;
    binaryMode_ = false;
    // Only a new command resets the retries; replyTimedOut calls sendStep directly so its count
    // survives.
    stepRetries_ = 0;
    sendStep();
}

void TelemetrySession::refreshTx()
{
    // With errors but nothing sent, the previous quality is kept.
    if (tx_.errors == 0)
        tx_.quality = 100;
    else if (tx_.sent > 0)
        tx_.quality = qualityFigure(tx_.errors, tx_.sent);
    tx_.signalQuality = tx_.quality;
}

void TelemetrySession::fillChannelList()
{
    channelList_.fill(255);
    channelCount_ = 0;
    // Example: a reply of " 3 7 12" gives channelList_ {3, 7, 12, 255, ...} and channelCount_ 3;
    // tokens beyond the array's size are dropped.
    for (const QByteArray &token : blankSeparated(stepReply_.left(ChannelReplyLimit))) {
        if (channelCount_ == int(channelList_.size()))
            break;
        channelList_[std::size_t(channelCount_++)] = leadingNumber(token);
    }
}

// --- Events -----------------------------------------------------------------

void TelemetrySession::replyDelivered(const QByteArray &data)
{
    if (binaryMode_)
        return;
    // Only one reply is parked; a second one during the same pause replaces it.
    if (resume_ != Resume::None) {
        // The window processes no event while it pauses: this one waits.
        pendingReply_ = data;
        return;
    }
    countdownArmed_ = false;
    emitKind(TelemetryEffect::Kind::DisableReply);
    stepRetries_ = 0;
    stepReplied_ = true;
    stepFailed_ = false;
    stepReply_ = data;
    answerLine_ = "PROBE CMD[" + stepCommand_ + "] " + "PROBE ANSWER: " + stepReply_;
    log_.add(answerLine_);
    // Replies are credited to the counters only in pauseElapsed, once the pause has run.
    pause(Resume::AfterReply);
}

void TelemetrySession::replyTimedOut()
{
    // The matcher's own timeout is ignored while the countdown still runs.
    if (stepCountdown_ > 0)
        return;
    countdownArmed_ = false;
    // Errors are counted on every timeout, also those followed by a re-send.
    if (txRunning_)
        ++tx_.errors;
    if (rxRunning_)
        rx_.replyTimedOut();
    if (binaryMode_)
        return;
    // Three re-sends make four tries in all; then failStep marks the step and run() lets the loop
    // end the test.
    if (stepRetries_ < 3) {
        ++stepRetries_;
        sendStep();
        return;
    }
    failStep();
    run();
}

void TelemetrySession::tick()
{
    if (countdownArmed_) {
        stepCountdown_ -= 1000;
        replyTimedOut();
    }
    if (txRunning_) {
        ++tx_.elapsed;
        refreshTx();
    }
    if (rxRunning_) {
        // Binary data is decoded on every tick as well as through run(), so the decoder advances
        // even with no new events.
        if (binaryMode_)
            decodeAvailable();
        rx_.tick(binaryMode_);
    }
    // Steps waiting for a reply are looked at again on every tick.
    run();
}

void TelemetrySession::blockDelivered(const QByteArray &data)
{
    if (!binaryMode_)
        return;
    // The matcher is re-armed for the next message before this one is handed to the decoder.
    emitArmBlock();
    rx_.blockReceived(data.constData(), data.size());
    run();
}

void TelemetrySession::blockTimedOut()
{
    if (!binaryMode_)
        return;
    rx_.blockTimedOut();
    // No run() here: the test goes on, and the block matcher is simply armed again.
    answerLine_ = AnswerPrefix + "Timeout";
    emitArmBlock();
}

void TelemetrySession::binaryTimer()
{
    if (!binaryMode_)
        return;
    if (rx_.noDataCheck())
        answerLine_ = AnswerPrefix + "No Data";
    else
        answerLine_ = AnswerPrefix
            + (binaryFormat_ == 5 ? "Binary RealTime data Format 5" : "Binary RealTime data Format 6");
}

void TelemetrySession::pauseElapsed()
{
    // resume_ is cleared first, so the run() below can go on and a second pause end does nothing.
    const Resume what = std::exchange(resume_, Resume::None);
    switch (what) {
    case Resume::None:
        return;
    case Resume::AfterReply:
        if (txRunning_)
            ++tx_.replies;
        if (rxRunning_)
            rx_.replyReceived(stepReply_.size());
        break;
    case Resume::TxCompleted:
        txRunning_ = false;
        show(StatusTitle, MessageIcon::Information, TxCompletedText);
        buttons_.stopTx = false;
        buttons_.report = true;
        idleButtons();
        txEnded_ = true;
        loop_ = Loop::None;
        break;
    case Resume::TxAborted:
        txStopRequested_ = true;
        txRunning_ = false;
        show(ErrorTitle, MessageIcon::Stop, TxAbortedText);
        buttons_.stopTx = false;
        buttons_.report = true;
        idleButtons();
        txEnded_ = true;
        loop_ = Loop::None;
        break;
    // Stops the test, then sends escape and "SO" back to back: the second send re-arms the reply
    // matcher for "SO" without waiting for the first answer.
    case Resume::RxEndBeforeIdle:
        rxRunning_ = false;
        emitTimer(false);
        buttons_.stopRx = false;
        buttons_.report = true;
        idleButtons();
        rxEnded_ = true;
        // Take the probe off line without waiting for its answers.
        send(QByteArray(1, '\x14'), "ER", "000", true);
        send("SO\n", "ER", "000", true);
        // Returns before the parked reply and run(): both wait for the next pause to end.
        pause(Resume::RxEndBeforeVt);
        return;
    case Resume::RxEndBeforeVt:
        // With loop_ cleared, run() ignores the "VT" exchange; its answer is only logged and
        // paused for.
        send("VT\n", "ER", "000", true);
        loop_ = Loop::None;
        break;
    }
    // A reply held during the pause is handled now; if it starts another pause, run() below
    // returns at once.
    if (!pendingReply_.isNull()) {
        const QByteArray held = std::exchange(pendingReply_, QByteArray());
        replyDelivered(held);
    }
    run();
}

void TelemetrySession::portOpened()
{
    portOpen_ = true;
    if (!testRunning() && loop_ == Loop::None)
        idleButtons();
}

void TelemetrySession::portLost()
{
    portOpen_ = false;
    buttons_.startTx = buttons_.startRx = false;
    // Nothing under way: only the start buttons change.
    if (!testRunning() && loop_ == Loop::None && !countdownArmed_)
        return;
    const bool running = testRunning();
    // Taken before loop_ is cleared below, which would lose which test was running.
    const bool wasTx = loop_ == Loop::Tx || txRunning_;
    // Whatever exchange is under way ends here, also the one that takes the
    // probe off line after a test: a re-send would reach the port once it
    // is opened again.
    countdownArmed_ = false;
    binaryMode_ = false;
    loop_ = Loop::None;
    resume_ = Resume::None;
    pendingReply_.clear();
    emitKind(TelemetryEffect::Kind::DisableReply);
    emitKind(TelemetryEffect::Kind::DisableBlock);
    emitTimer(false);
    if (!running)
        return; // the test has ended and said so
    if (wasTx) {
        txStopRequested_ = true;
        txRunning_ = false;
        txEnded_ = true;
    } else {
        rxStopRequested_ = true;
        rxRunning_ = false;
        rxEnded_ = true;
    }
    // Only the report stays available: the start buttons wait for portOpened.
    buttons_ = {.startTx = false, .stopTx = false, .startRx = false, .stopRx = false, .report = true};
    show(ErrorTitle, MessageIcon::Stop, wasTx ? TxAbortedText : RxAbortedText);
}

// --- Buttons ----------------------------------------------------------------

void TelemetrySession::startTx()
{
    if (testRunning() || loop_ != Loop::None || !portOpen_)
        return;
    buttons_.stopTx = true;
    buttons_.startTx = buttons_.startRx = false;
    txRunning_ = true;
    // Counters are zeroed here rather than on open, so each run starts from nothing.
    tx_.elapsed = tx_.sent = tx_.replies = tx_.errors = tx_.quality = tx_.signalQuality = 0;
    tx_.identificationOk = tx_.calibrationOk = tx_.statusOk = false;
    txEnded_ = false;
    emitTimer(false);
    txStopRequested_ = false;
    // A failure of the previous test must not end this one before it starts.
    stepFailed_ = false;
    // With no errors this sets quality to 100.
    refreshTx();
    binaryMode_ = false;
    loop_ = Loop::Tx;
    // Escape is the first entry of TxCycle.
    txStep_ = TxStep::Escape;
    txWaiting_ = false;
    run();
}

void TelemetrySession::stopTx()
{
    if (!txRunning_)
        return;
    txStopRequested_ = true;
    // loop_ stays Tx, so run() lets runTx see the request and end through endTx.
    txRunning_ = false;
    // The command under way is not re-sent, nor reported as timed out.
    disarmReply();
    emitTimer(false);
    show(ErrorTitle, MessageIcon::Stop, TxAbortedText);
    buttons_.stopTx = false;
    buttons_.report = true;
    idleButtons();
    txEnded_ = true;
    run();
}

void TelemetrySession::startRx()
{
    if (testRunning() || loop_ != Loop::None || !portOpen_)
        return;
    buttons_.stopRx = true;
    buttons_.startTx = buttons_.startRx = false;
    rxRunning_ = true;
    rx_.startTest();
    emitTimer(false);
    rxEnded_ = false;
    rxStopRequested_ = false;
    stepFailed_ = false;
    binaryMode_ = false;
    caPending_ = false;
    messageLength_ = 0;
    // Format 5 until the probe accepts "DF 06".
    binaryFormat_ = 5;
    loop_ = Loop::Rx;
    rxStep_ = RxStep::SendEscape;
    run();
}

void TelemetrySession::stopRx()
{
    if (!rxRunning_)
        return;
    rxStopRequested_ = true;
    rxRunning_ = false;
    disarmReply();
    show(ErrorTitle, MessageIcon::Stop, RxAbortedText);
    emitTimer(false);
    buttons_.stopRx = false;
    buttons_.report = true;
    idleButtons();
    rxEnded_ = true;
    emitKind(TelemetryEffect::Kind::DisableBlock);
    run();
}

// --- The step loops ---------------------------------------------------------

void TelemetrySession::run()
{
    // Steps resume only when pauseElapsed has cleared resume_.
    if (resume_ != Resume::None)
        return;
    if (loop_ == Loop::Tx)
        runTx();
    else if (loop_ == Loop::Rx)
        runRx();
}

namespace {

// What a transmission step does once its reply has come.
enum class TxOnReply { Nothing, Identified, StatusKnown, FillChannelList, Calibrated };

// One row of TxCycle: the command, the matcher's start and end strings and whether they are kept,
// and what a reply means.
struct TxCommand {
    const char *command;
    const char *start;
    const char *end;
    bool include;
    TxOnReply onReply;
};

// Indexed by TxStep; Channels sends "CA n" per channel, Completed nothing.
const TxCommand TxCycle[] = {
    {"\x14", "ER", "000", true, TxOnReply::Nothing},
    {"VN\n", "VN", "\r\n", true, TxOnReply::Nothing},
    {"PI\n", "LU", "\r", true, TxOnReply::Nothing},
    {"SN\n", "SN", "\r\n", true, TxOnReply::Nothing},
    {"FR\n", "FR", "\r\n", true, TxOnReply::Nothing},
    {"DF 05\n", "DF", "\r\n", true, TxOnReply::Identified},
    {"MS\n", "MS", "\r\n", true, TxOnReply::Nothing},
    {"RS\n", "RS", "\r\n", true, TxOnReply::Nothing},
    {"RT\n", "RT", "\r\n", true, TxOnReply::Nothing},
    {"RB\n", "RB", "\r\n", true, TxOnReply::StatusKnown},
    {"SS\n", "SS", "\r\n", false, TxOnReply::FillChannelList},
    {"CA ", "CA", "\r\n", true, TxOnReply::Calibrated},
    {"VT\n", "ER", "\r\n", true, TxOnReply::Nothing},
};
// One row per step up to, not including, Completed, so a TxStep indexes TxCycle directly.
static_assert(std::size(TxCycle) == std::size_t(TxStep::Completed));

} // namespace

void TelemetrySession::runTx()
{
    // Each pass sends, returns to wait for an event, or moves on to the next step.
    for (;;) {
        if (txStopRequested_ || stepFailed_) {
            endTx();
            return;
        }
        // Completion also goes through a pause, and TxCompleted ends the test in pauseElapsed.
        if (txStep_ == TxStep::Completed) {
            refreshTx();
            pause(Resume::TxCompleted);
            return;
        }
        const TxCommand &c = TxCycle[std::size_t(txStep_)];
        if (txStep_ == TxStep::Channels) {
            // The channels from the last of the list to the first, each once
            // the previous one is answered; after the last answer (or the SS
            // answer, when the list is empty) the step is done.
            if (!stepReplied_)
                return;
            if (channelCount_ > 0) {
                // The count is lowered first: with 3 channels, slots 2, 1 and 0 are sent in that
                // order.
                send(c.command + QByteArray::number(channelList_[std::size_t(--channelCount_)]) + "\n",
                     c.start, c.end, c.include);
                continue;
            }
        } else if (!txWaiting_) {
            send(c.command, c.start, c.end, c.include);
            txWaiting_ = true;
            continue;
        }
        if (!stepReplied_)
            return;
        switch (c.onReply) {
        case TxOnReply::Nothing:
            break;
        case TxOnReply::Identified:
            tx_.identificationOk = true;
            break;
        case TxOnReply::StatusKnown:
            tx_.statusOk = true;
            break;
        case TxOnReply::FillChannelList:
            fillChannelList();
            break;
        case TxOnReply::Calibrated:
            tx_.calibrationOk = true;
            break;
        }
        txWaiting_ = false;
        // Steps advance in TxCycle order until Completed.
        txStep_ = TxStep(int(txStep_) + 1);
    }
}

void TelemetrySession::endTx()
{
    refreshTx();
    pause(Resume::TxAborted);
}

void TelemetrySession::runRx()
{
    for (;;) {
        // Each case either sends and moves on, returns to wait, or sets a flag that ends the test
        // on the next pass.
        if (rxStopRequested_ || stepFailed_) {
            endRx();
            return;
        }
        switch (rxStep_) {
        case RxStep::SendEscape:
            send(QByteArray(1, '\x14'), "ER", "000", true);
            rxStep_ = RxStep::WaitEscape;
            break;
        case RxStep::WaitEscape:
            if (!stepReplied_)
                return;
            // The escape's answer only confirms the probe listens; its text is not read.
            rxStep_ = RxStep::AskFormat6;
            break;
        case RxStep::WaitOnLine:
            if (!stepReplied_)
                return;
            rxStep_ = RxStep::StartBinary;
            break;
        case RxStep::AskFormat6:
            send("DF 06\n", "DF", "\r\n", false);
            rxStep_ = RxStep::CheckFormat6;
            break;
        case RxStep::CheckFormat6:
            // A reply other than 6 falls back to "DF 05"; with no reply yet the step waits, unless
            // a re-send of "DF 06" has already gone out, which also falls back.
            if (stepReplied_) {
                binaryFormat_ = leadingNumber(stepReply_);
                if (binaryFormat_ == 6) {
                    rxStep_ = RxStep::AskChannels;
                    break;
                }
            } else if (stepRetries_ <= 0) {
                return;
            }
            send("DF 05\n", "DF", "\r\n", false);
            rxStep_ = RxStep::CheckFormat5;
            break;
        case RxStep::CheckFormat5:
            if (!stepReplied_)
                return;
            binaryFormat_ = leadingNumber(stepReply_);
            if (binaryFormat_ != 5) {
                // Not an answer the test can use (on a slow link, typically
                // the late answer to "DF 06"): the test ends as if the probe
                // had not answered, instead of waiting for ever.
                failStep();
                // break returns to the loop's top, where stepFailed_ ends the test.
                break;
            }
            rxStep_ = RxStep::AskChannels;
            break;
        case RxStep::AskChannels:
            send("SS\n", "SS", "\r\n", false);
            rxStep_ = RxStep::ReadChannels;
            break;
        case RxStep::ReadChannels:
            if (!stepReplied_)
                return;
            fillChannelList();
            // Stopping here lets endRx take the probe off line as after any abort.
            if (channelCount_ == 0) {
                show(ErrorTitle, MessageIcon::Stop,
                     QStringLiteral("The probe reported no channel: the reception test cannot run"));
                rxStopRequested_ = true;
                break;
            }
            rxStep_ = RxStep::AskChannelSizes;
            break;
        case RxStep::AskChannelSizes:
            // A "CA" reply with at least five blank-separated tokens adds its fifth to the message
            // length.
            if (caPending_ && stepReplied_) {
                caPending_ = false;
                const QList<QByteArray> tokens = blankSeparated(stepReply_);
                if (tokens.size() >= 5)
                    messageLength_ += leadingNumber(tokens[4]);
            }
            // The first time here stepReplied_ still holds the "SS" reply and caPending_ is false,
            // so the first "CA" goes out below.
            if (channelCount_ == 0 && stepReplied_) {
                const int shortest = minimumMessageLength(binaryFormat_);
                // The sum of all channels' sizes must fit the chosen format's range, or the
                // decoder cannot work.
                if (messageLength_ < shortest || messageLength_ > MaxMessageLength) {
                    show(ErrorTitle, MessageIcon::Stop,
                         QStringLiteral(
                             "The probe's channels make a message of %1 bytes; format %2 needs %3 to %4 "
                             "bytes: the reception test cannot run")
                             .arg(messageLength_)
                             .arg(binaryFormat_)
                             .arg(shortest)
                             .arg(MaxMessageLength));
                    rxStopRequested_ = true;
                    break;
                }
                rxStep_ = RxStep::GoOnLine;
            } else if (channelCount_ > 0 && stepReplied_) {
                // Channels are asked from the last in the list to the first.
                send("CA " + QByteArray::number(channelList_[std::size_t(channelCount_ - 1)]) + "\n", "CA",
                     "\r\n", true);
                caPending_ = true;
                --channelCount_;
            } else {
                return;
            }
            break;
        case RxStep::GoOnLine:
            send("OL\n", "ER", "\r\n", true);
            rxStep_ = RxStep::WaitOnLine;
            break;
        case RxStep::StartBinary:
            // The decoder is set up before the binary phase and the block matcher start.
            rx_.setMessageFormat(binaryFormat_, messageLength_);
            rx_.startBinaryPhase();
            binaryMode_ = true;
            stepRetries_ = 0;
            answerLine_ = binaryFormat_ == 6 ? AnswerPrefix + "Binary RealTime Data Format 6"
                                             : AnswerPrefix + "Binary RealTime Data Format 5";
            // The no-data timer runs only during the binary phase; sendStep in binary mode arms
            // the block matcher.
            emitTimer(true);
            sendStep();
            rxStep_ = RxStep::Decode;
            break;
        case RxStep::Decode:
            // Decode is final: every later run() decodes and returns until the test ends.
            decodeAvailable();
            return;
        }
    }
}

void TelemetrySession::decodeAvailable()
{
    // The loop would run one pass per turn; here the passes run until the
    // decoder stands still, with a bound so that one event cannot hold the
    // window for long.
    for (int pass = 0; pass < 20000; ++pass) {
        // Stops as soon as a pass leaves the read index where it was; 20000 passes at most per
        // call.
        const int before = rx_.readIndex();
        rx_.loopPass();
        if (rx_.readIndex() == before)
            return;
    }
}

void TelemetrySession::endRx()
{
    // The block matcher is disabled before the pause, so no binary bytes reach the decoder while
    // the probe is taken off line.
    show(StatusTitle, MessageIcon::Information, RxAbortedText);
    emitKind(TelemetryEffect::Kind::DisableBlock);
    pause(Resume::RxEndBeforeIdle);
}

} // namespace olvex::telemetry
