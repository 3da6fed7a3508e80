#pragma once
// The cast upload dialogue as a state machine with no widget: it takes the
// window's events (activation, buttons, the reply matcher's replies and
// time-outs, the pause timer) and answers each with effects for its
// surroundings to carry out, in order: bytes to write to the port, matcher
// settings to arm, timers to start or stop, messages to show and changes to
// the window's labels, list and controls. The cast files are written here.
//
// The window drives it with a reply matcher on the main port and a single-shot
// reply timer; both call timeout(), the pause timer calls pauseElapsed().
// Times in the effects are nominal (common/Timings.h); the driver scales them.
#include "castupload/CastFile.h"
#include "castupload/CastResult.h"
#include "castupload/SensorNames.h"
#include "common/Messages.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace olvex::castupload {

// Dialogue states; the number is the code of "Timeout error! Code: %d".
enum class UploadState : qint8 {
    StatusRequest = 0,
    Prompt = 1,
    SensorList = 2,
    MemoryStatus = 3,
    Listing = 4,
    CastInfo = 5,
    Datasets = 6,
    Resync = 7,
    Stopped = 8,
};

// The reply matcher's settings for one command: the packet starts with
// `start` and ends with `end`, case-sensitive, packet size 0, not re-armed by
// itself, with a completion limit of `timeoutTicks` port-layer ticks counted
// from the start text.
struct MatcherArming {
    QByteArray start;
    QByteArray end;
    bool includeStrings = true;
    int timeoutTicks = 37;
    bool operator==(const MatcherArming &) const = default;
};

// The six number labels of the window.
enum class UploadLabel {
    Datasets,         // LabelNumeroDataset
    Processed,        // LabelNumeroDatasetElaborati
    ToProcess,        // LabelNumeroDatasetDaElaborare
    CastsToTransfer,  // LabelNumeroCast
    CastsTransferred, // LabelNumeroCastTrasferiti
    CastsWithError,   // LabelNumeroCastInErrore
};

// Buttons switched one by one (EnableControls switches the group).
enum class UploadButton { Directory, Upload, Stop };

// Questions the dialogue asks; their answers come back through answered().
enum class UploadQuestion {
    ReplaceFile,  // a picked cast's file exists: Replace / Skip / Replace all / Cancel
    StopAndClose, // Close or Esc while an upload runs: Yes / No
};

struct UploadEffect {
    enum class Kind {
        Send,           // bytes: write to the main port in one piece
        ArmMatcher,     // matcher: disable, set, enable
        DisarmMatcher,  //
        StartTimer,     // millis: (re)start the reply timer
        StopTimer,      //
        StartPause,     // millis: the pause before a cast-information request
        CancelPause,    //
        TerminalActive, // on: attach the main terminal to the port, or detach it
        CloseWindow,    //
        ShowMessage,    // message (OK only); the protocol does not wait for it
        Ask,            // message, question: answered() takes the answer whenever it comes
        Caption,        // text
        Label,          // label, text
        ProgressRange,  // number (minimum 0), maximum
        ProgressValue,  // number
        ListClear,      //
        ListAppend,     // bytes: one cast entry
        EnableControls, // on: Upload, the list, the edit box and "..."
        EnableButton,   // button, on
        DirectoryText,  // text: the edit box
        FileOpened,     // text: path
        FileClosed,     // text: path
        CastResult,     // result: shown beside the cast's list entry
        TrafficNote,    // text: a remark for the port's traffic trace
        LinkReleased,   // the conversation is over: the link may be given back
    };
    Kind kind;
    QByteArray bytes = {};
    QString text = {};
    int number = 0;
    int maximum = 0;
    bool on = false;
    UploadLabel label = UploadLabel::Datasets;
    UploadButton button = UploadButton::Upload;
    MatcherArming matcher = {};
    Message message = {};
    std::chrono::milliseconds millis {0};
    UploadQuestion question = UploadQuestion::ReplaceFile;
    castupload::CastResult result = {};
};

class UploadSession {
public:
    using Sink = std::function<void(const UploadEffect &)>;

    explicit UploadSession(Sink sink);

    // The window has been shown (activated) for a probe of `probeType`.
    void activate(int probeType);
    // The save dialog was confirmed with `path`; the prefix is its file name.
    void directoryChosen(const QString &path);
    // Upload with the edit box's text and the selected list rows (counted
    // from 1, in list order). Casts whose file exists are asked about first.
    void upload(const QString &typedDirectory, const std::vector<int> &selectedRows);
    // The answer to the question last asked of that kind.
    void answered(UploadQuestion question, MessageAnswer answer);
    void reply(const QByteArray &text);
    // The matcher's completion limit or the reply timer expired.
    void timeout();
    void pauseElapsed();
    void stop();
    // Close (`closeButton`) or Esc / the title bar: asks first while an upload runs.
    void closeRequested(bool closeButton);
    void closeButton();
    // The next upload of cast `castNumber` goes on after the
    // `datasetsOnDisk` whole datasets its file holds ("CD c k+1"), provided
    // the file still begins with the cast's header; otherwise the cast is
    // read whole. For a readout that lost its port in the middle of a cast.
    void resumeCast(int castNumber, int datasetsOnDisk);
    // The window has closed, whichever way.
    void windowClosed();
    // The port went away; the main window tells the user that, this dialogue
    // which cast file it left partial.
    void portVanished();
    // The port is open again: Upload and "..." may be used.
    void portReopened();

    UploadState state() const { return state_; }
    int castsInProbe() const { return castsInProbe_; }
    int castsTransferred() const { return castsTransferred_; }
    int castsWithError() const { return castsWithError_; }
    int datasetRetries() const { return datasetRetries_; }
    bool uploading() const { return uploading_; }
    bool fileOpen() const { return file_.isOpen(); }
    QString filePrefix() const { return filePrefix_; }

private:
    void emitEffect(UploadEffect effect) { sink_(effect); }
    void send(UploadState state, const QByteArray &command, const QByteArray &start, const QByteArray &end,
              bool includeStrings);
    void requestDatasets(int firstOrdinal);
    void enableControls(bool on);
    void enableButton(UploadButton button, bool on);
    void resetDisplay();
    void setLabel(UploadLabel label, int value);
    void message(const QString &title, MessageIcon icon, const QString &text);
    void error(const QString &text) { message(QStringLiteral("Error"), MessageIcon::Stop, text); }
    // A repeat (the same command again after a time-out) keeps the count of
    // time-outs; any other command starts it afresh.
    enum class Repeat { No, Yes };
    void requestCast(UploadState state, int castNumber, Repeat repeat = Repeat::No);
    void sendStatusRequest(Repeat repeat = Repeat::No);
    void sendMemoryStatus(Repeat repeat = Repeat::No);
    void sendSensorList(Repeat repeat = Repeat::No);
    void sendStop(UploadState state, Repeat repeat = Repeat::No);
    void closeFile();
    int currentCast() const;
    bool castUnderway() const { return uploading_ && castResult_.cast != 0; }
    // The design's text, then the cast and its file.
    QString withCastNote(const QString &text) const;
    void showResult(CastOutcome outcome, const QString &reason);
    void askNextReplacement();
    QString prefix() const;
    void startUpload();
    // `paused`: the pause before the cast's information request has passed.
    void beginCast(bool paused = false);
    bool acceptsNumber(const QByteArray &framing);

    void onMemoryStatus(const QByteArray &text);
    void onListing(const QByteArray &text);
    void onCastInfo(const QByteArray &text);
    void onSensorList(const QByteArray &text);
    void onDataset(QByteArray text);
    void onResync();
    void castCompleted(bool paused);
    // A cast whose last dataset is in counts as complete when it ends early.
    bool settleCompleteCast();
    void moreThanAnnounced();
    void castFailed(bool clearRetries, CastOutcome outcome, const QString &reason);
    void nextCastOrEnd(bool paused = false);
    void endUpload();
    void writeFailed();
    void creationFailed(const QString &reason);

    struct ResumePoint {
        int cast = 0;
        int datasetsOnDisk = 0;
    };
    // Opens the current cast's file to go on after a resume point; false
    // when there is none for this cast or the file cannot take it.
    bool resumeFile(const QByteArray &sensorList);

    Sink sink_;
    std::optional<ResumePoint> resume_;
    UploadState state_ = UploadState::Stopped;
    CastFile file_;
    std::vector<int> selectedCasts_;
    SensorNameMap sensorNames_;
    int castsInProbe_ = 0;
    int selectedCount_ = 0;
    int castsTransferred_ = 0;
    int castsWithError_ = 0;
    int datasetsInCast_ = 0;
    int castIndex_ = 1;
    int datasetOrdinal_ = 0;
    int datasetRetries_ = 0;
    int timeoutCount_ = 0;
    int infoSends_ = 0; // cast-information requests for the current cast
    int progress_ = 0;  // position of the progress bar
    bool pausePending_ = false;
    Repeat pauseRepeat_ = Repeat::No; // the request after the pause repeats one that timed out
    bool uploading_ = false;  // from Upload to the end of the last cast
    bool windowOpen_ = false; // from activation to closing
    bool portLost_ = false;   // from a lost port until it is open again
    // After the last announced dataset, until the pause before the next cast
    // (or the end) has passed, a further dataset line is an error of the cast.
    bool listeningPastEnd_ = false;
    // The dataset-number check of the current cast, and the number of the
    // first line when it was out of turn once (a lost first line, or the
    // probe's own numbering if it comes again).
    bool numberCheck_ = true;
    int firstLineNumber_ = -1;
    CastResult castResult_;     // of the cast being transferred (cast 0: none)
    std::vector<int> toAsk_;    // picked casts whose file exists, not yet asked about
    bool asking_ = false;       // a replace question is open
    QString targetDirectory_; // where files go: the edit box's text at Upload
    QString filePrefix_;      // the dialog's file name; empty until it was confirmed
};

// Texts of the window, as the user sees them.
namespace uploadtext {
inline const QString Caption = QStringLiteral("Upload Cast");
inline const QString TimeoutError = QStringLiteral("Timeout error! Code: %1");
inline const QString InvalidCastCount = QStringLiteral("Invalid number of cast");
inline const QString NoCasts = QStringLiteral("No cast data present inside the probe");
inline const QString InvalidDirectory = QStringLiteral("Invalid directory");
inline const QString NothingSelected = QStringLiteral("Must select at least one cast before uploading");
inline const QString DatasetError = QStringLiteral("Error uploading dataset");
inline const QString Completed = QStringLiteral("Upload completed");
inline const QString CompletedWithErrors = QStringLiteral("Upload completed with errors");
inline const QString Replace = QStringLiteral("The file %1 already exists. Replace it?");
inline const QString StopAndClose =
    QStringLiteral("An upload is running. Stop it and close the window?\n%1 will be left partial.");
inline const QString PortLost = QStringLiteral("The port was lost: the upload has stopped.");
inline const QString MoreThanAnnounced = QStringLiteral("The probe sent more datasets than the %1 it announced.");
inline const QString NumberCheckOff = QStringLiteral(
    "Cast %1: its first dataset is numbered %2, not 1; this probe numbers its datasets its own way, "
    "so their numbers are not checked for this cast (their checksums are).");
inline const QString DefaultPrefix = QStringLiteral("CAST");
} // namespace uploadtext

} // namespace olvex::castupload
