/*
 * Runs the cast-upload dialogue with the probe as a state machine. Each step is reported through
 * sink_ as an UploadEffect: bytes to send, matcher and timer settings, labels, messages,
 * questions, file events. The only I/O done here is on the cast file file_ and checks on the
 * target directory. External events (reply, timeout, pauseElapsed, answered, the port closing or
 * reopening) enter by method calls. They are handled according to state_, which each send() sets.
 * Activation runs status request, memory status, then "CS n" for each cast in the listing. An
 * upload then, for each selected cast, waits a pause, then sends "CS" for the dataset count and
 * "SS" for the sensor header. It opens the file and sends "CD" once, and the probe streams the
 * datasets.
 */
#include "castupload/UploadSession.h"

#include "castupload/ReplyWords.h"
#include "common/Timings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace olvex::castupload {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Saturates a 64-bit value into 32 bits. For example, the 2^40 cap from integersAfterFirstWord
// becomes 2147483647.
qint32 clamped(qint64 value)
{
    return qint32(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// timeout() reports an error when the count passes 3. Trace: the first send has count 0, then
// time-outs raise it to 1, 2 and 3, each followed by a resend, and the fourth time-out reports the
// error. That makes four sends in all. onCastInfo applies the same limit to bad replies through
// infoSends_.
constexpr int MaxSendsWithoutReply = 4;
// onResync re-requests datasets this many times per cast. acceptsNumber also uses it to define
// "just ahead": first-line numbers 2 to 4.
constexpr int DatasetRetryBudget = 3;
// The status request is this single byte with no line end. Its reply is framed by "ER" ... "000",
// as for "SO".
const QByteArray StatusByte("\x14", 1);

} // namespace

UploadSession::UploadSession(Sink sink) : sink_(std::move(sink))
{ }

// --- Sending -------------------------------------------------------------

void UploadSession::send(UploadState state, const QByteArray &command, const QByteArray &start,
                         const QByteArray &end, bool includeStrings)
{
    // state_ is set before anything goes out, so the reply or time-out this send produces is
    // dispatched by reply() and timeout() under the new state.
    state_ = state;
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    emitEffect({.kind = UploadEffect::Kind::ArmMatcher, .matcher = {start, end, includeStrings}});
    emitEffect({.kind = UploadEffect::Kind::StartTimer, .millis = timing::UploadReplyTimeout});
    emitEffect({.kind = UploadEffect::Kind::Send, .bytes = command});
}

void UploadSession::sendStatusRequest(Repeat repeat)
{
    // A fresh request gets the full four sends. Repeats issued from timeout() pass Repeat::Yes and
    // keep the count, so the limit adds up across them.
    if (repeat == Repeat::No)
        timeoutCount_ = 0;
    send(UploadState::StatusRequest, StatusByte, "ER", "000", true);
}

void UploadSession::sendMemoryStatus(Repeat repeat)
{
    if (repeat == Repeat::No)
        timeoutCount_ = 0;
    send(UploadState::MemoryStatus, "MS\n", "MS", "\r\n", true);
}

void UploadSession::sendSensorList(Repeat repeat)
{
    if (repeat == Repeat::No)
        timeoutCount_ = 0;
    send(UploadState::SensorList, "SS\n", "SS", "\r\n", false);
}

void UploadSession::sendStop(UploadState state, Repeat repeat)
{
    if (portLost_)
        return;
    if (repeat == Repeat::No)
        timeoutCount_ = 0;
    send(state, "SO\n", "ER", "000", true);
}

void UploadSession::requestCast(UploadState state, int castNumber, Repeat repeat)
{
    // The listing stops without sending once the index passes the memory-status count. With
    // castsInProbe_ 3, for example, the call for cast 4 just enables Upload.
    if (castNumber > castsInProbe_ && state == UploadState::Listing) {
        // Past the last cast the listing is over: Upload may now be used.
        enableButton(UploadButton::Upload, true);
        return;
    }
    // Cast information is not asked for here. The request waits for pauseElapsed, which sends it
    // and honours the saved repeat flag.
    if (state == UploadState::CastInfo) {
        // The pause is a timer, so Stop and Close stay live during it.
        pausePending_ = true;
        pauseRepeat_ = repeat;
        emitEffect({.kind = UploadEffect::Kind::StartPause, .millis = timing::UploadInfoPause});
        return;
    }
    if (repeat == Repeat::No)
        timeoutCount_ = 0;
    send(state, "CS " + QByteArray::number(castNumber) + "\n", "CS", "\r\n", true);
}

// The pause serves two purposes. After a cast's last dataset it is the quiet spell in which extra
// lines are watched for; otherwise it delays the "CS" for the cast information. The pausePending_
// guard drops a pause that stop, portVanished or moreThanAnnounced has already cancelled.
void UploadSession::pauseElapsed()
{
    if (!pausePending_)
        return;
    pausePending_ = false;
    if (listeningPastEnd_) {
        // The cast ended where it said it would.
        listeningPastEnd_ = false;
        emitEffect({.kind = UploadEffect::Kind::DisarmMatcher});
        castCompleted(true);
        return;
    }
    // Every "CS" sent for cast information is counted, whether it came from the pause, a time-out
    // or a bad reply. onCastInfo gives up after four.
    ++infoSends_;
    if (pauseRepeat_ == Repeat::No)
        timeoutCount_ = 0;
    send(UploadState::CastInfo, "CS " + QByteArray::number(currentCast()) + "\n", "CS", "\r\n", true);
}

// Datasets are always requested with a fresh time-out count. A new cast asks with "CD <cast> 0"; a
// resume or re-request asks from the ordinal expected next, for example "CD 7 41".
void UploadSession::requestDatasets(int firstOrdinal)
{
    timeoutCount_ = 0;
    send(UploadState::Datasets,
         "CD " + QByteArray::number(currentCast()) + " " + QByteArray::number(firstOrdinal) + "\n", "CD",
         "\n", false);
}

// castIndex_ is 1-based into selectedCasts_. An index of 0 wraps to a huge size_t, and an index
// past the end fails the bounds check, so both give cast 0.
int UploadSession::currentCast() const
{
    const std::size_t index = std::size_t(castIndex_ - 1);
    return index < selectedCasts_.size() ? selectedCasts_[index] : 0;
}

// --- Display -------------------------------------------------------------

void UploadSession::enableControls(bool on)
{
    emitEffect({.kind = UploadEffect::Kind::EnableControls, .on = on});
}

void UploadSession::enableButton(UploadButton button, bool on)
{
    emitEffect({.kind = UploadEffect::Kind::EnableButton, .on = on, .button = button});
}

void UploadSession::setLabel(UploadLabel label, int value)
{
    emitEffect({.kind = UploadEffect::Kind::Label, .text = QString::number(value), .label = label});
}

// Puts the window caption back and sets all six counters to 0. Both activation and each new upload
// start from this state.
void UploadSession::resetDisplay()
{
    emitEffect({.kind = UploadEffect::Kind::Caption, .text = uploadtext::Caption});
    for (UploadLabel label :
         {UploadLabel::Datasets, UploadLabel::Processed, UploadLabel::ToProcess, UploadLabel::CastsToTransfer,
          UploadLabel::CastsTransferred, UploadLabel::CastsWithError})
        setLabel(label, 0);
}

void UploadSession::message(const QString &title, MessageIcon icon, const QString &text)
{
    emitEffect({.kind = UploadEffect::Kind::ShowMessage, .message = {title, icon, text, MessageButtons::Ok}});
}

QString UploadSession::withCastNote(const QString &text) const
{
    return castUnderway() ? text + QLatin1Char('\n') + castResultNote(castResult_) : text;
}

// Without a recorded cast (cast 0) nothing is reported. Clearing castResult_ afterwards means each
// cast's result goes out at most once, even when stop and castFailed both reach here.
void UploadSession::showResult(CastOutcome outcome, const QString &reason)
{
    if (castResult_.cast == 0)
        return;
    castResult_.outcome = outcome;
    castResult_.reason = reason;
    emitEffect({.kind = UploadEffect::Kind::CastResult, .result = castResult_});
    castResult_ = {};
}

// A file that is not open yields no FileClosed. The path is taken before close so the effect can
// still name it.
void UploadSession::closeFile()
{
    if (!file_.isOpen())
        return;
    const QString path = file_.path();
    file_.close();
    emitEffect({.kind = UploadEffect::Kind::FileClosed, .text = path});
}

// --- Events --------------------------------------------------------------

void UploadSession::activate(int probeType)
{
    // windowOpen_ is set first. timeout(), answered() and portReopened() check it, and it keeps
    // windowClosed() from running twice.
    windowOpen_ = true;
    emitEffect({.kind = UploadEffect::Kind::TerminalActive, .on = false});
    emitEffect({.kind = UploadEffect::Kind::ListClear});
    resetDisplay();
    progress_ = 0;
    emitEffect({.kind = UploadEffect::Kind::ProgressRange, .number = 0, .maximum = datasetsInCast_});
    emitEffect({.kind = UploadEffect::Kind::ProgressValue, .number = 0});
    // Without a sensor table the window stays open but sends nothing. Directory, Upload and Stop
    // are disabled, and no reply is awaited.
    if (!LoadSensorNames(probeType, sensorNames_)) {
        error(QString::fromLatin1(SensorTableMissingText));
        enableButton(UploadButton::Directory, false);
        enableButton(UploadButton::Upload, false);
        enableButton(UploadButton::Stop, false);
        return;
    }
    // A window left in any state by an earlier showing starts afresh; Upload
    // waits for the end of the listing.
    enableControls(true);
    enableButton(UploadButton::Stop, true);
    enableButton(UploadButton::Upload, false);
    uploading_ = false;
    asking_ = false;
    castResult_ = {};
    castsInProbe_ = 0;
    datasetRetries_ = 0;
    resume_.reset();
    // An earlier showing may have ended on a silent probe: this one gets its
    // own four sends.
    timeoutCount_ = 0;
    sendStatusRequest();
}

// The save dialog's path is split in two. For example, "/data/run" makes "/data" the target
// directory and "run" the file prefix.
void UploadSession::directoryChosen(const QString &path)
{
    const QFileInfo chosen(path);
    targetDirectory_ = chosen.absolutePath();
    filePrefix_ = chosen.fileName();
    emitEffect({.kind = UploadEffect::Kind::DirectoryText, .text = targetDirectory_});
}

QString UploadSession::prefix() const
{
    return filePrefix_.isEmpty() ? uploadtext::DefaultPrefix : filePrefix_;
}

void UploadSession::upload(const QString &typedDirectory, const std::vector<int> &selectedRows)
{
    // The button is disabled meanwhile; a press that slips through changes nothing.
    if (uploading_ || asking_ || portLost_)
        return;
    // A listing reply still on its way must not be taken for a cast's information.
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    emitEffect({.kind = UploadEffect::Kind::DisarmMatcher});
    if (typedDirectory.isEmpty() || !QFileInfo(typedDirectory).isDir()) {
        error(uploadtext::InvalidDirectory);
        return;
    }
    if (selectedRows.empty()) {
        message(QStringLiteral("Warning"), MessageIcon::Exclamation, uploadtext::NothingSelected);
        return;
    }
    selectedCasts_ = selectedRows;
    targetDirectory_ = typedDirectory;
    toAsk_.clear();
    // Only casts whose files already exist are queued for a replace question. The rest go straight
    // to the upload.
    for (const int cast : selectedCasts_) {
        if (QFileInfo::exists(castFilePath(targetDirectory_, prefix(), cast)))
            toAsk_.push_back(cast);
    }
    // asking_ blocks a second upload while questions are open, and it lets answered() tell a
    // current answer from a stale one.
    asking_ = true;
    askNextReplacement();
}

// Questions are asked one at a time, and answered() calls back here after each one. Once none are
// left the upload starts, but only if a cast survived. After Cancel, or when every cast was
// skipped, nothing is sent.
void UploadSession::askNextReplacement()
{
    if (toAsk_.empty()) {
        asking_ = false;
        if (!selectedCasts_.empty())
            startUpload();
        return;
    }
    const QString path = QDir::toNativeSeparators(castFilePath(targetDirectory_, prefix(), toAsk_.front()));
    emitEffect({.kind = UploadEffect::Kind::Ask,
                .message = {QStringLiteral("Warning"), MessageIcon::Exclamation, uploadtext::Replace.arg(path),
                            MessageButtons::ReplaceSkipAllCancel},
                .question = UploadQuestion::ReplaceFile});
}

void UploadSession::answered(UploadQuestion question, MessageAnswer answer)
{
    // The stop-and-close question is answered apart from the replace queue. A No, or an answer
    // that arrives after the window has closed, changes nothing. A transfer still in flight is
    // stopped by closeButton before the window closes.
    if (question == UploadQuestion::StopAndClose) {
        if (answer != MessageAnswer::Yes || !windowOpen_)
            return;
        if (uploading_ || pausePending_ || file_.isOpen())
            closeButton();
        else
            emitEffect({.kind = UploadEffect::Kind::CloseWindow});
        return;
    }
    // An answer that arrives when no replace question is pending is ignored.
    if (!asking_ || toAsk_.empty())
        return;
    const int cast = toAsk_.front();
    toAsk_.erase(toAsk_.begin());
    // Yes replaces this file. YesToAll replaces every file still queued without asking. Cancel
    // drops the whole selection, so askNextReplacement then starts nothing.
    switch (answer) {
    case MessageAnswer::Yes:
        break;
    case MessageAnswer::YesToAll:
        toAsk_.clear();
        break;
    case MessageAnswer::Cancel:
        toAsk_.clear();
        selectedCasts_.clear();
        break;
    default: // Skip, or the box closed some other way: the file stays as it is.
        std::erase(selectedCasts_, cast);
        break;
    }
    // The port may have gone, or the window closed, while the question was open.
    if (portLost_ || !windowOpen_) {
        toAsk_.clear();
        selectedCasts_.clear();
    }
    askNextReplacement();
}

void UploadSession::startUpload()
{
    resetDisplay();
    // The count of casts is fixed here. nextCastOrEnd compares castIndex_ against it to find the
    // last cast.
    selectedCount_ = int(selectedCasts_.size());
    setLabel(UploadLabel::CastsToTransfer, selectedCount_);
    castIndex_ = 1;
    castsTransferred_ = 0;
    castsWithError_ = 0;
    uploading_ = true;
    enableControls(false);
    beginCast();
}

void UploadSession::beginCast(bool paused)
{
    infoSends_ = 0;
    // Each cast has a budget of re-requests of its own.
    datasetRetries_ = 0;
    // Every cast starts with the number check on and no suspect first-line number (-1) recorded.
    // acceptsNumber then judges the cast's first line afresh.
    numberCheck_ = true;
    firstLineNumber_ = -1;
    castResult_ = {.cast = currentCast()};
    requestCast(UploadState::CastInfo, currentCast());
    // The quiet spell after the last cast's final dataset was this pause.
    if (paused) {
        emitEffect({.kind = UploadEffect::Kind::CancelPause});
        pauseElapsed();
    }
}

// Every reply, whatever its content, stops the reply timer, disarms the matcher and clears the
// time-out count before being dispatched by state_.
void UploadSession::reply(const QByteArray &text)
{
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    emitEffect({.kind = UploadEffect::Kind::DisarmMatcher});
    timeoutCount_ = 0;
    switch (state_) {
    // The status reply's content is not read: any reply moves on to the memory status.
    case UploadState::StatusRequest:
        sendMemoryStatus();
        break;
    case UploadState::Prompt:
    case UploadState::Stopped:
        break;
    case UploadState::SensorList:
        onSensorList(text);
        break;
    case UploadState::MemoryStatus:
        onMemoryStatus(text);
        break;
    case UploadState::Listing:
        onListing(text);
        break;
    case UploadState::CastInfo:
        onCastInfo(text);
        break;
    case UploadState::Datasets:
        // During the quiet spell after the last dataset, any further "CD" line means the probe
        // sent more lines than the count it announced.
        if (listeningPastEnd_)
            moreThanAnnounced();
        else
            onDataset(text);
        break;
    // Any reply to "SO" counts as the probe having stopped. onResync then re-requests or gives up.
    case UploadState::Resync:
        onResync();
        break;
    }
}

void UploadSession::timeout()
{
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    // Nothing times out once the window has gone or the port is lost, nor in
    // the quiet spell after a cast's last dataset.
    if (!windowOpen_ || portLost_ || listeningPastEnd_)
        return;
    // Once the limit is passed the request is not sent again. The state stays as it is, so later
    // time-outs keep reporting the error until another request resets the count.
    if (++timeoutCount_ > MaxSendsWithoutReply - 1) {
        error(withCastNote(uploadtext::TimeoutError.arg(int(state_))));
        // A listing that gave up still leaves the casts it found to pick.
        if (state_ == UploadState::StatusRequest || state_ == UploadState::MemoryStatus
            || state_ == UploadState::Listing)
            enableButton(UploadButton::Upload, true);
        return;
    }
    switch (state_) {
    case UploadState::StatusRequest:
        sendStatusRequest(Repeat::Yes);
        break;
    case UploadState::Prompt:
        break;
    case UploadState::SensorList:
        sendSensorList(Repeat::Yes);
        break;
    case UploadState::MemoryStatus:
        sendMemoryStatus(Repeat::Yes);
        break;
    case UploadState::Listing:
        requestCast(UploadState::Listing, castIndex_, Repeat::Yes);
        break;
    case UploadState::CastInfo:
        requestCast(UploadState::CastInfo, currentCast(), Repeat::Yes);
        break;
    // A silent stream is treated like a bad line. "SO" goes out with a fresh count, and later
    // time-outs in Resync repeat "SO" with the count kept.
    case UploadState::Datasets:
        sendStop(UploadState::Resync);
        break;
    case UploadState::Resync:
        sendStop(UploadState::Resync, Repeat::Yes);
        break;
    case UploadState::Stopped:
        break;
    }
}

void UploadSession::stop()
{
    // The flag and the count are read before anything changes. settleCompleteCast and showResult
    // clear castResult_, and the stop report must still name the datasets written.
    const bool underway = castUnderway();
    const int written = castResult_.datasetsWritten;
    closeFile();
    if (pausePending_) {
        pausePending_ = false;
        emitEffect({.kind = UploadEffect::Kind::CancelPause});
    }
    // A cast still in its quiet spell counts as completed. Otherwise a cast in progress is Partial
    // once its file has a path and Failed before that, for example "stopped after 40 datasets".
    if (!settleCompleteCast() && underway) {
        showResult(castResult_.path.isEmpty() ? CastOutcome::Failed : CastOutcome::Partial,
                   QStringLiteral("stopped after %1 datasets").arg(written));
    }
    uploading_ = false;
    // sendStop does nothing after the port is lost, so then only the local state is reset.
    sendStop(UploadState::Stopped);
    if (!portLost_)
        enableControls(true);
}

void UploadSession::closeRequested(bool closeButtonPressed)
{
    // During an upload, closing only raises a question. answered() does the closing once Yes is
    // given.
    if (uploading_) {
        emitEffect({.kind = UploadEffect::Kind::Ask,
                    .message = {QStringLiteral("Warning"), MessageIcon::Exclamation,
                                uploadtext::StopAndClose.arg(castUnderway() ? castResultNote(castResult_)
                                                                            : QStringLiteral("The upload")),
                                MessageButtons::YesNo},
                    .question = UploadQuestion::StopAndClose});
        return;
    }
    // The Close button passes through stop(), which sends "SO" to the probe. The title bar outside
    // an upload just closes.
    if (closeButtonPressed)
        closeButton();
    else
        emitEffect({.kind = UploadEffect::Kind::CloseWindow});
}

void UploadSession::closeButton()
{
    stop();
    emitEffect({.kind = UploadEffect::Kind::CloseWindow});
}

void UploadSession::windowClosed()
{
    // The guard makes closing idempotent. It is why answered() and portReopened() can rely on
    // windowOpen_ to tell whether the window is still there.
    if (!windowOpen_)
        return;
    // Closing by the title bar mid-transfer stops it as the Close button does.
    if (uploading_ || file_.isOpen() || pausePending_)
        stop();
    windowOpen_ = false;
    asking_ = false;
    toAsk_.clear();
    emitEffect({.kind = UploadEffect::Kind::TerminalActive, .on = true});
    // The probe's prompt is ignored, so nothing listens for it and nothing
    // waits: the conversation ends with this line.
    state_ = UploadState::Prompt;
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    emitEffect({.kind = UploadEffect::Kind::DisarmMatcher});
    // "VT" goes out only over a live port. LinkReleased follows in either case, so the runner
    // drops its lease.
    if (!portLost_)
        emitEffect({.kind = UploadEffect::Kind::Send, .bytes = "VT\n"});
    emitEffect({.kind = UploadEffect::Kind::LinkReleased});
}

void UploadSession::portVanished()
{
    // Only the first loss counts until portReopened clears the flag.
    if (portLost_)
        return;
    portLost_ = true;
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    emitEffect({.kind = UploadEffect::Kind::DisarmMatcher});
    if (pausePending_) {
        pausePending_ = false;
        emitEffect({.kind = UploadEffect::Kind::CancelPause});
    }
    settleCompleteCast();
    // A file only counts as partial if it has been opened. A cast lost before that is Failed, and
    // it gets no message box, only its result.
    const bool partial = castUnderway() && !castResult_.path.isEmpty();
    if (partial)
        message(QStringLiteral("Error"), MessageIcon::Stop, withCastNote(uploadtext::PortLost));
    if (castUnderway())
        showResult(partial ? CastOutcome::Partial : CastOutcome::Failed, uploadtext::PortLost);
    closeFile();
    uploading_ = false;
    // Stopped makes reply() ignore anything that still arrives and timeout() resend nothing.
    state_ = UploadState::Stopped;
    // Nothing can be asked of the probe until the port is back.
    enableControls(false);
    emitEffect({.kind = UploadEffect::Kind::LinkReleased});
}

void UploadSession::portReopened()
{
    // The controls come back only while the window is open. The link is not taken again here.
    if (!portLost_)
        return;
    portLost_ = false;
    if (windowOpen_)
        enableControls(true);
}

// --- Replies ---------------------------------------------------------------

void UploadSession::onMemoryStatus(const QByteArray &text)
{
    // The cast count is the fifth integer after the reply's first word. For example, "MS 10 20 30
    // 40 7" gives 7. A reply with fewer numbers gives 0, and so does one that stops parsing early.
    const std::vector<qint64> numbers = integersAfterFirstWord(text);
    const qint32 count = numbers.size() >= 5 ? clamped(numbers[4]) : 0;
    if (count < 0)
        error(uploadtext::InvalidCastCount);
    castsInProbe_ = count;
    // Both a negative count and zero end in the "no casts" warning and the window closing. A
    // negative count reports its own error first.
    if (count <= 0) {
        message(QStringLiteral("Warning"), MessageIcon::Exclamation, uploadtext::NoCasts);
        emitEffect({.kind = UploadEffect::Kind::CloseWindow});
        return;
    }
    castIndex_ = 1;
    requestCast(UploadState::Listing, 1);
}

void UploadSession::onListing(const QByteArray &text)
{
    // "CS n 0" and nothing more is an unused place in the memory: the casts
    // in use have all been listed, whatever count the memory status gave.
    const std::vector<QByteArray> parts = words(text);
    if (parts.size() == 3 && parts[2] == "0") {
        enableButton(UploadButton::Upload, true);
        return;
    }
    // The list gets the reply minus its last three bytes. A reply shorter than that gives an empty
    // entry rather than a negative length.
    emitEffect(
        {.kind = UploadEffect::Kind::ListAppend, .bytes = text.left(qMax<qsizetype>(0, text.size() - 3))});
    ++castIndex_;
    requestCast(UploadState::Listing, castIndex_);
}

void UploadSession::onCastInfo(const QByteArray &text)
{
    const std::vector<QByteArray> parts = words(text);
    // The dataset count is the third word, taken whole. For example, "CS 4 120 ..." gives 120. A
    // missing word, a non-number or a negative value counts as a bad reply.
    const std::optional<qint32> count = parts.size() >= 3 ? wholeInteger(parts[2]) : std::nullopt;
    if (!count || *count < 0) {
        // Like a time-out of this state, with its own limit of sends.
        if (infoSends_ < MaxSendsWithoutReply) {
            requestCast(UploadState::CastInfo, currentCast(), Repeat::Yes);
            return;
        }
        error(withCastNote(uploadtext::DatasetError));
        castFailed(true, CastOutcome::Failed, QStringLiteral("no dataset count"));
        return;
    }
    datasetsInCast_ = *count;
    castResult_.datasetsInCast = datasetsInCast_;
    progress_ = 0;
    emitEffect({.kind = UploadEffect::Kind::ProgressRange, .number = 0, .maximum = datasetsInCast_});
    emitEffect({.kind = UploadEffect::Kind::ProgressValue, .number = 0});
    sendSensorList();
}

void UploadSession::resumeCast(int castNumber, int datasetsOnDisk)
{
    // The point is stored, not acted on. The next sensor-list reply takes it up through
    // resumeFile.
    resume_ = ResumePoint {castNumber, datasetsOnDisk};
}

bool UploadSession::resumeFile(const QByteArray &sensorList)
{
    // std::exchange uses the point up whether or not it applies, so one resume point affects at
    // most one sensor-list reply.
    const std::optional<ResumePoint> point = std::exchange(resume_, std::nullopt);
    // A resume needs the same cast and at least one dataset, but not all of them, already on disk.
    // For example, 40 of 120 continues from dataset 41; 0 or 120 opens a fresh file.
    if (!point || point->cast != currentCast() || point->datasetsOnDisk <= 0
        || point->datasetsOnDisk >= datasetsInCast_)
        return false;
    const QString path = castFilePath(targetDirectory_, prefix(), point->cast);
    if (!file_.resume(path, castHeader(sensorList, sensorNames_)))
        return false;
    emitEffect({.kind = UploadEffect::Kind::Caption, .text = castFileCaption(prefix(), point->cast)});
    castResult_.path = path;
    castResult_.datasetsWritten = point->datasetsOnDisk;
    emitEffect({.kind = UploadEffect::Kind::FileOpened, .text = path});
    progress_ = point->datasetsOnDisk;
    emitEffect({.kind = UploadEffect::Kind::ProgressValue, .number = progress_});
    datasetOrdinal_ = point->datasetsOnDisk + 1;
    requestDatasets(datasetOrdinal_);
    return true;
}

void UploadSession::onSensorList(const QByteArray &text)
{
    // A resumed file skips OpenCastFile and the zero-dataset case entirely, because resumeFile has
    // already asked for the datasets.
    if (resumeFile(text))
        return;
    const CastFileOpening opening =
        OpenCastFile(file_, text, currentCast(), targetDirectory_, prefix(), sensorNames_);
    emitEffect({.kind = UploadEffect::Kind::Caption, .text = opening.caption});
    // A file that cannot be created ends the whole upload, not only this cast (see
    // creationFailed).
    if (!opening.ok) {
        creationFailed(QDir::toNativeSeparators(opening.path) + QStringLiteral(": ") + file_.errorString());
        return;
    }
    castResult_.path = opening.path;
    emitEffect({.kind = UploadEffect::Kind::FileOpened, .text = opening.path});
    // A cast of zero datasets is completed with no "CD" and no pause. castCompleted(false) lets
    // the next cast's pause run normally.
    if (datasetsInCast_ == 0) {
        // Nothing to ask for: the header alone is the whole cast.
        const QString path = file_.path();
        if (!file_.close()) {
            writeFailed();
            return;
        }
        emitEffect({.kind = UploadEffect::Kind::FileClosed, .text = path});
        castCompleted(false);
        return;
    }
    datasetOrdinal_ = 1;
    requestDatasets(0);
}

bool UploadSession::acceptsNumber(const QByteArray &framing)
{
    // Only a five-digit framing is taken as an ordinal. Anything else passes unchecked, as does
    // every line once numberCheck_ is off.
    bool numbered = framing.size() == 5;
    for (const char c : framing)
        numbered = numbered && isDigit(c);
    const int number = numbered ? framing.toInt() : -1;
    // The comparison is modulo 100000 because the framing holds five digits. Ordinal 100001
    // expects "00001".
    if (!numbered || !numberCheck_ || number == datasetOrdinal_ % 100000)
        return true;
    // Only the first line of a cast may show that the probe numbers its
    // datasets its own way. A number just ahead is first taken for a lost
    // line; the same number again after the re-request is the probe's own.
    const bool firstLine = castResult_.datasetsWritten == 0;
    const bool justAhead = number > 1 && number <= 1 + DatasetRetryBudget;
    // Trace with expected ordinal 1: a first line numbered 3 is just ahead, so 3 is recorded and
    // the line refused, which forces a re-request. If 3 comes again the check is switched off and
    // the line accepted. A first line numbered 9 switches the check off at once. After the first
    // line, any mismatch is refused.
    if (!firstLine || (justAhead && firstLineNumber_ != number)) {
        if (firstLine)
            firstLineNumber_ = number;
        return false;
    }
    numberCheck_ = false;
    emitEffect({.kind = UploadEffect::Kind::TrafficNote,
                .text = uploadtext::NumberCheckOff.arg(currentCast()).arg(QString::fromLatin1(framing))});
    return true;
}

void UploadSession::onDataset(QByteArray text)
{
    // Only the first carriage return is removed before validation.
    const qsizetype cr = text.indexOf('\r');
    if (cr >= 0)
        text.remove(cr, 1);
    DatasetLine line = ValidateDatasetLine(text);
    // Where the framing carries the ordinal, a line out of turn (one lost on
    // the way, or a stale one) is as bad as a line with a wrong checksum.
    if (line.valid && !acceptsNumber(text.left(5)))
        line.valid = false;
    // A bad line is not written. "SO" stops the stream, and its reply leads to onResync
    // re-requesting from datasetOrdinal_, the line that failed.
    if (!line.valid) {
        sendStop(UploadState::Resync);
        return;
    }
    // The last line is the one whose ordinal equals the announced count. For example, with 120
    // datasets, ordinal 120 is written as last.
    const bool last = datasetOrdinal_ == datasetsInCast_;
    const QString path = file_.path();
    if (!WriteDataset(file_, line.text, last)) {
        writeFailed();
        return;
    }
    castResult_.datasetsWritten = datasetOrdinal_;
    setLabel(UploadLabel::Datasets, datasetsInCast_);
    setLabel(UploadLabel::Processed, datasetOrdinal_);
    setLabel(UploadLabel::ToProcess, datasetsInCast_ - datasetOrdinal_);
    emitEffect({.kind = UploadEffect::Kind::ProgressValue, .number = ++progress_});
    if (last) {
        emitEffect({.kind = UploadEffect::Kind::FileClosed, .text = path});
        // A line after the announced count would be lost silently: listen for
        // one during the pause that comes before the next cast anyway.
        listeningPastEnd_ = true;
        pausePending_ = true;
        pauseRepeat_ = Repeat::No;
        emitEffect({.kind = UploadEffect::Kind::ArmMatcher, .matcher = {"CD", "\n", false}});
        emitEffect({.kind = UploadEffect::Kind::StartPause, .millis = timing::UploadInfoPause});
        return;
    }
    ++datasetOrdinal_;
    // The probe streams the whole cast after one request: only listen again.
    emitEffect({.kind = UploadEffect::Kind::ArmMatcher, .matcher = {"CD", "\n", false}});
    emitEffect({.kind = UploadEffect::Kind::StartTimer, .millis = timing::UploadReplyTimeout});
}

void UploadSession::onResync()
{
    // The budget covers the whole cast, because only beginCast and castFailed reset it. Three
    // re-requests are allowed; the fourth failure fails the cast, as Partial if its file was
    // opened.
    if (datasetRetries_ < DatasetRetryBudget) {
        ++datasetRetries_;
        requestDatasets(datasetOrdinal_);
        return;
    }
    error(withCastNote(uploadtext::DatasetError));
    castFailed(true, castResult_.path.isEmpty() ? CastOutcome::Failed : CastOutcome::Partial,
               QStringLiteral("bad datasets after three re-requests"));
}

// --- Ends of casts -----------------------------------------------------------

void UploadSession::castCompleted(bool paused)
{
    // The paused flag is passed on. When the cast ended through the quiet spell, the next cast's
    // "CS" goes out at once instead of waiting a second pause.
    datasetOrdinal_ = 0;
    ++castsTransferred_;
    setLabel(UploadLabel::CastsTransferred, castsTransferred_);
    showResult(CastOutcome::Completed, {});
    nextCastOrEnd(paused);
}

bool UploadSession::settleCompleteCast()
{
    // This returns true only inside the quiet spell after the last dataset. stop and portVanished
    // use it to record such a cast as completed rather than as partial.
    if (!listeningPastEnd_)
        return false;
    // Every announced dataset is in: the cast is complete, whatever comes next.
    listeningPastEnd_ = false;
    ++castsTransferred_;
    setLabel(UploadLabel::CastsTransferred, castsTransferred_);
    showResult(CastOutcome::Completed, {});
    return true;
}

void UploadSession::moreThanAnnounced()
{
    // The pause is cancelled so pauseElapsed cannot also complete the cast. The probe is stopped,
    // and the cast counts as Partial with its file as written.
    listeningPastEnd_ = false;
    pausePending_ = false;
    emitEffect({.kind = UploadEffect::Kind::CancelPause});
    sendStop(UploadState::Stopped);
    error(withCastNote(uploadtext::DatasetError + QLatin1Char('\n')
                       + uploadtext::MoreThanAnnounced.arg(datasetsInCast_)));
    castFailed(false, CastOutcome::Partial, uploadtext::MoreThanAnnounced.arg(datasetsInCast_));
}

void UploadSession::castFailed(bool clearRetries, CastOutcome outcome, const QString &reason)
{
    // Whether or not the retries are reset here, beginCast resets them for the next cast.
    if (clearRetries)
        datasetRetries_ = 0;
    closeFile();
    showResult(outcome, reason);
    // Counted before the end is judged, shown after it as the window always did.
    ++castsWithError_;
    nextCastOrEnd();
    setLabel(UploadLabel::CastsWithError, castsWithError_);
}

void UploadSession::nextCastOrEnd(bool paused)
{
    // With 3 casts selected, the call after the third cast ends the upload instead of starting a
    // fourth.
    if (castIndex_ >= selectedCount_) {
        endUpload();
        return;
    }
    ++castIndex_;
    beginCast(paused);
}

void UploadSession::endUpload()
{
    // The final box depends only on castsWithError_. The transferred and error counters stay on
    // screen, while the per-cast counters and progress go back to 0.
    uploading_ = false;
    if (castsWithError_ == 0)
        message(QStringLiteral("Info"), MessageIcon::Information, uploadtext::Completed);
    else
        message(QStringLiteral("Warning"), MessageIcon::Exclamation, uploadtext::CompletedWithErrors);
    emitEffect({.kind = UploadEffect::Kind::Caption, .text = uploadtext::Caption});
    setLabel(UploadLabel::Datasets, 0);
    setLabel(UploadLabel::Processed, 0);
    setLabel(UploadLabel::ToProcess, 0);
    progress_ = 0;
    emitEffect({.kind = UploadEffect::Kind::ProgressValue, .number = 0});
    enableControls(true);
}

void UploadSession::writeFailed()
{
    // The probe may still be streaming this cast: stop it before anything else.
    const QString reason = QDir::toNativeSeparators(file_.path()) + QStringLiteral(": ") + file_.errorString();
    // The reason is taken while file_ still has its path and error. The stop comes before
    // closeFile and the report.
    sendStop(UploadState::Stopped);
    closeFile();
    error(withCastNote(uploadtext::DatasetError) + QLatin1Char('\n') + reason);
    castFailed(false, CastOutcome::Partial, reason);
}

void UploadSession::creationFailed(const QString &reason)
{
    // Unlike castFailed, nothing moves on to the next cast: endUpload runs directly after this
    // cast is counted as an error.
    error(QString::fromLatin1(CreationFailedText) + QLatin1Char('\n') + reason);
    // The medium that refused this file will refuse the next: the upload ends
    // here, with its summary.
    showResult(CastOutcome::Failed, reason);
    ++castsWithError_;
    setLabel(UploadLabel::CastsWithError, castsWithError_);
    endUpload();
}

} // namespace olvex::castupload
