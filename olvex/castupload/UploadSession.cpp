#include "castupload/UploadSession.h"

#include "castupload/ReplyWords.h"
#include "common/Timings.h"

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

qint32 clamped(qint64 value)
{
    return qint32(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

constexpr int MaxSendsWithoutReply = 4;
constexpr int DatasetRetryBudget = 3;
const QByteArray StatusByte("\x14", 1);

} // namespace

UploadSession::UploadSession(Sink sink) : sink_(std::move(sink))
{ }

// --- Sending -------------------------------------------------------------

void UploadSession::send(UploadState state, const QByteArray &command, const QByteArray &start,
                         const QByteArray &end, bool includeStrings)
{
    state_ = state;
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    emitEffect({.kind = UploadEffect::Kind::ArmMatcher, .matcher = {start, end, includeStrings}});
    emitEffect({.kind = UploadEffect::Kind::StartTimer, .millis = timing::UploadReplyTimeout});
    emitEffect({.kind = UploadEffect::Kind::Send, .bytes = command});
}

void UploadSession::sendStatusRequest()
{
    send(UploadState::StatusRequest, StatusByte, "ER", "000", true);
}

void UploadSession::sendMemoryStatus()
{
    send(UploadState::MemoryStatus, "MS\n", "MS", "\r\n", true);
}

void UploadSession::sendSensorList()
{
    send(UploadState::SensorList, "SS\n", "SS", "\r\n", false);
}

void UploadSession::sendStop(UploadState state)
{
    send(state, "SO\n", "ER", "000", true);
}

void UploadSession::sendPrompt()
{
    send(UploadState::Prompt, "VT\n", "cm", "d>", true);
}

void UploadSession::requestCast(UploadState state, int castNumber)
{
    if (castNumber > castsInProbe_) {
        // Past the last cast the listing is over: Upload may now be used.
        if (state == UploadState::Listing)
            enableButton(UploadButton::Upload, true);
        return;
    }
    if (state == UploadState::CastInfo) {
        // The pause is a timer, so Stop and Close stay live during it.
        pausePending_ = true;
        emitEffect({.kind = UploadEffect::Kind::StartPause, .millis = timing::UploadInfoPause});
        return;
    }
    send(state, "CS " + QByteArray::number(castNumber) + "\n", "CS", "\r\n", true);
}

void UploadSession::pauseElapsed()
{
    if (!pausePending_)
        return;
    pausePending_ = false;
    ++infoSends_;
    send(UploadState::CastInfo, "CS " + QByteArray::number(currentCast()) + "\n", "CS", "\r\n", true);
}

void UploadSession::requestDatasets(int firstOrdinal)
{
    send(UploadState::Datasets,
         "CD " + QByteArray::number(currentCast()) + " " + QByteArray::number(firstOrdinal) + "\n", "CD",
         "\n", false);
}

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
    emitEffect({.kind = UploadEffect::Kind::TerminalActive, .on = false});
    emitEffect({.kind = UploadEffect::Kind::ListClear});
    resetDisplay();
    progress_ = 0;
    emitEffect({.kind = UploadEffect::Kind::ProgressRange, .number = 0, .maximum = datasetsInCast_});
    emitEffect({.kind = UploadEffect::Kind::ProgressValue, .number = 0});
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
    castsInProbe_ = 0;
    datasetRetries_ = 0;
    resume_.reset();
    sendStatusRequest();
}

void UploadSession::directoryChosen(const QString &path)
{
    const QFileInfo chosen(path);
    targetDirectory_ = chosen.absolutePath();
    filePrefix_ = chosen.fileName();
    emitEffect({.kind = UploadEffect::Kind::DirectoryText, .text = targetDirectory_});
}

void UploadSession::upload(const QString &typedDirectory, const std::vector<int> &selectedRows)
{
    // The button is disabled meanwhile; a press that slips through changes nothing.
    if (uploading_)
        return;
    if (typedDirectory.isEmpty() || !QFileInfo(typedDirectory).isDir()) {
        error(uploadtext::InvalidDirectory);
        return;
    }
    selectedCasts_ = selectedRows;
    if (selectedCasts_.empty()) {
        message(QStringLiteral("Warning"), MessageIcon::Exclamation, uploadtext::NothingSelected);
        return;
    }
    targetDirectory_ = typedDirectory;
    resetDisplay();
    selectedCount_ = int(selectedCasts_.size());
    setLabel(UploadLabel::CastsToTransfer, selectedCount_);
    castIndex_ = 1;
    castsTransferred_ = 0;
    castsWithError_ = 0;
    infoSends_ = 0;
    uploading_ = true;
    enableControls(false);
    requestCast(UploadState::CastInfo, currentCast());
}

void UploadSession::reply(const QByteArray &text)
{
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    emitEffect({.kind = UploadEffect::Kind::DisarmMatcher});
    timeoutCount_ = 0;
    switch (state_) {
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
        onDataset(text);
        break;
    case UploadState::Resync:
        onResync();
        break;
    }
}

void UploadSession::timeout()
{
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    if (++timeoutCount_ > MaxSendsWithoutReply - 1) {
        error(uploadtext::TimeoutError.arg(int(state_)));
        // A listing that gave up still leaves the casts it found to pick.
        if (state_ == UploadState::StatusRequest || state_ == UploadState::MemoryStatus
            || state_ == UploadState::Listing)
            enableButton(UploadButton::Upload, true);
        return;
    }
    switch (state_) {
    case UploadState::StatusRequest:
        sendStatusRequest();
        break;
    case UploadState::Prompt:
        sendPrompt();
        break;
    case UploadState::SensorList:
        sendSensorList();
        break;
    case UploadState::MemoryStatus:
        sendMemoryStatus();
        break;
    case UploadState::Listing:
        requestCast(UploadState::Listing, castIndex_);
        break;
    case UploadState::CastInfo:
        requestCast(UploadState::CastInfo, currentCast());
        break;
    case UploadState::Datasets:
    case UploadState::Resync:
        sendStop(UploadState::Resync);
        break;
    case UploadState::Stopped:
        break;
    }
}

void UploadSession::stop()
{
    closeFile();
    if (pausePending_) {
        pausePending_ = false;
        emitEffect({.kind = UploadEffect::Kind::CancelPause});
    }
    uploading_ = false;
    sendStop(UploadState::Stopped);
    enableControls(true);
}

void UploadSession::closeButton()
{
    stop();
    emitEffect({.kind = UploadEffect::Kind::CloseWindow});
}

void UploadSession::windowClosed()
{
    // Closing by the title bar mid-transfer stops it as the Close button does.
    if (uploading_ || file_.isOpen() || pausePending_)
        stop();
    emitEffect({.kind = UploadEffect::Kind::TerminalActive, .on = true});
    sendPrompt();
}

void UploadSession::portVanished()
{
    emitEffect({.kind = UploadEffect::Kind::StopTimer});
    emitEffect({.kind = UploadEffect::Kind::DisarmMatcher});
    if (pausePending_) {
        pausePending_ = false;
        emitEffect({.kind = UploadEffect::Kind::CancelPause});
    }
    closeFile();
    uploading_ = false;
    state_ = UploadState::Stopped;
    enableControls(true);
}

// --- Replies ---------------------------------------------------------------

void UploadSession::onMemoryStatus(const QByteArray &text)
{
    const std::vector<qint64> numbers = integersAfterFirstWord(text);
    const qint32 count = numbers.size() >= 5 ? clamped(numbers[4]) : 0;
    if (count < 0)
        error(uploadtext::InvalidCastCount);
    castsInProbe_ = count;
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
    emitEffect(
        {.kind = UploadEffect::Kind::ListAppend, .bytes = text.left(qMax<qsizetype>(0, text.size() - 3))});
    ++castIndex_;
    requestCast(UploadState::Listing, castIndex_);
}

void UploadSession::onCastInfo(const QByteArray &text)
{
    const std::vector<QByteArray> parts = words(text);
    const std::optional<qint32> count = parts.size() >= 3 ? wholeInteger(parts[2]) : std::nullopt;
    if (!count || *count < 0) {
        // Like a time-out of this state, with its own limit of sends.
        if (infoSends_ < MaxSendsWithoutReply) {
            requestCast(UploadState::CastInfo, currentCast());
            return;
        }
        error(uploadtext::DatasetError);
        castFailed(true);
        return;
    }
    datasetsInCast_ = *count;
    progress_ = 0;
    emitEffect({.kind = UploadEffect::Kind::ProgressRange, .number = 0, .maximum = datasetsInCast_});
    emitEffect({.kind = UploadEffect::Kind::ProgressValue, .number = 0});
    sendSensorList();
}

void UploadSession::resumeCast(int castNumber, int datasetsOnDisk)
{
    resume_ = ResumePoint {castNumber, datasetsOnDisk};
}

bool UploadSession::resumeFile(const QString &prefix, const QByteArray &sensorList)
{
    const std::optional<ResumePoint> point = std::exchange(resume_, std::nullopt);
    if (!point || point->cast != currentCast() || point->datasetsOnDisk <= 0
        || point->datasetsOnDisk >= datasetsInCast_)
        return false;
    const QString path = castFilePath(targetDirectory_, prefix, point->cast);
    if (!file_.resume(path, castHeader(sensorList, sensorNames_)))
        return false;
    emitEffect({.kind = UploadEffect::Kind::Caption, .text = castFileCaption(prefix, point->cast)});
    emitEffect({.kind = UploadEffect::Kind::FileOpened, .text = path});
    progress_ = point->datasetsOnDisk;
    emitEffect({.kind = UploadEffect::Kind::ProgressValue, .number = progress_});
    datasetOrdinal_ = point->datasetsOnDisk + 1;
    requestDatasets(datasetOrdinal_);
    return true;
}

void UploadSession::onSensorList(const QByteArray &text)
{
    const QString prefix = filePrefix_.isEmpty() ? uploadtext::DefaultPrefix : filePrefix_;
    if (resumeFile(prefix, text))
        return;
    const CastFileOpening opening =
        OpenCastFile(file_, text, currentCast(), targetDirectory_, prefix, sensorNames_);
    emitEffect({.kind = UploadEffect::Kind::Caption, .text = opening.caption});
    if (!opening.ok) {
        error(QString::fromLatin1(CreationFailedText));
        uploading_ = false;
        enableControls(true);
        return;
    }
    emitEffect({.kind = UploadEffect::Kind::FileOpened, .text = opening.path});
    if (datasetsInCast_ == 0) {
        // Nothing to ask for: the header alone is the whole cast.
        const QString path = file_.path();
        if (!file_.close()) {
            writeFailed();
            return;
        }
        emitEffect({.kind = UploadEffect::Kind::FileClosed, .text = path});
        castCompleted();
        return;
    }
    datasetOrdinal_ = 1;
    requestDatasets(0);
}

void UploadSession::onDataset(QByteArray text)
{
    const qsizetype cr = text.indexOf('\r');
    if (cr >= 0)
        text.remove(cr, 1);
    DatasetLine line = ValidateDatasetLine(text);
    // Where the framing carries the ordinal, a line out of turn (one lost on
    // the way, or a stale one) is as bad as a line with a wrong checksum.
    const QByteArray framing = text.left(5);
    bool numbered = framing.size() == 5;
    for (const char c : framing)
        numbered = numbered && isDigit(c);
    if (line.valid && numbered && framing.toInt() != datasetOrdinal_ % 100000)
        line.valid = false;
    if (!line.valid) {
        sendStop(UploadState::Resync);
        return;
    }
    const bool last = datasetOrdinal_ == datasetsInCast_;
    const QString path = file_.path();
    if (!WriteDataset(file_, line.text, last)) {
        writeFailed();
        return;
    }
    setLabel(UploadLabel::Datasets, datasetsInCast_);
    setLabel(UploadLabel::Processed, datasetOrdinal_);
    setLabel(UploadLabel::ToProcess, datasetsInCast_ - datasetOrdinal_);
    emitEffect({.kind = UploadEffect::Kind::ProgressValue, .number = ++progress_});
    if (last) {
        emitEffect({.kind = UploadEffect::Kind::FileClosed, .text = path});
        castCompleted();
        return;
    }
    ++datasetOrdinal_;
    // The probe streams the whole cast after one request: only listen again.
    emitEffect({.kind = UploadEffect::Kind::ArmMatcher, .matcher = {"CD", "\n", false}});
    emitEffect({.kind = UploadEffect::Kind::StartTimer, .millis = timing::UploadReplyTimeout});
}

void UploadSession::onResync()
{
    if (datasetRetries_ < DatasetRetryBudget) {
        ++datasetRetries_;
        requestDatasets(datasetOrdinal_);
        return;
    }
    error(uploadtext::DatasetError);
    castFailed(true);
}

// --- Ends of casts -----------------------------------------------------------

void UploadSession::castCompleted()
{
    datasetOrdinal_ = 0;
    ++castsTransferred_;
    setLabel(UploadLabel::CastsTransferred, castsTransferred_);
    nextCastOrEnd();
}

void UploadSession::castFailed(bool clearRetries)
{
    if (clearRetries)
        datasetRetries_ = 0;
    closeFile();
    // Counted before the end is judged, shown after it as the window always did.
    ++castsWithError_;
    nextCastOrEnd();
    setLabel(UploadLabel::CastsWithError, castsWithError_);
}

void UploadSession::nextCastOrEnd()
{
    if (castIndex_ >= selectedCount_) {
        endUpload();
        return;
    }
    ++castIndex_;
    infoSends_ = 0;
    requestCast(UploadState::CastInfo, currentCast());
}

void UploadSession::endUpload()
{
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
    const QString path = file_.path();
    sendStop(UploadState::Stopped);
    file_.close();
    emitEffect({.kind = UploadEffect::Kind::FileClosed, .text = path});
    error(uploadtext::CannotWrite + path);
    castFailed(false);
}

} // namespace olvex::castupload
