/*
 * Runs a window-less readout as a chain of stages driven by signals and upload effects. A probe
 * job identifies the probe, and the link owner's return to no holder moves on to an UploadRunner.
 * Its effects come back through onUploadEffect: list entries collect until the Upload button is
 * enabled, afterListing picks the missing or partial casts, each FileClosed prints that cast's
 * line, and EnableControls ends the upload. A lost port detours through WaitingForDevice and lists
 * again on return. The Stopping stage waits out stopGrace_ before finish. reported_ keeps each
 * cast to one progress line across relistings.
 */
#include "readout/HeadlessReadout.h"

#include "castupload/CastFile.h"
#include "castupload/UploadRunner.h"
#include "castupload/UploadSession.h"
#include "common/Timings.h"
#include "comms/ComPort.h"

#include <QFileInfo>

namespace olvex::readout {

using castupload::CastOnDisk;
using castupload::UploadEffect;
using castupload::UploadSession;

namespace {

// A message's own text, without the lines that name the cast and its file:
// the progress line names them already.
QString firstLine(const QString &text)
{
    // Only the text before the first newline is kept, or all of it when there is none: "Timeout
    // error!\nCAST0003.txt" gives "Timeout error!".
    return text.section(QLatin1Char('\n'), 0, 0);
}

QString countText(int done, int total)
{
    // A negative total marks an unknown dataset count, so countText(5, -1) gives "5/?" and
    // countText(5, 12) gives "5/12".
    return total >= 0 ? QStringLiteral("%1/%2").arg(done).arg(total) : QStringLiteral("%1/?").arg(done);
}

} // namespace

// messages_ is built from output_.note and link_ from probe_ and messages_, so this relies on
// those members being declared in that order.
HeadlessReadout::HeadlessReadout(comms::ComPort &port, files::DataLocations dataLocations, ReadoutOptions options,
                                 ReadoutOutput output, QObject *parent)
    : QObject(parent), port_(port), options_(std::move(options)), output_(std::move(output)),
      messages_(output_.note), link_(port, probe_, messages_, std::move(dataLocations), *this),
      launcher_(link_, linkOwner_, probe_, messages_), reopener_(port_)
{
    stopGrace_.setSingleShot(true);
    returnDeadline_.setSingleShot(true);
    connect(&returnDeadline_, &QTimer::timeout, this, &HeadlessReadout::deviceStayedAway);
    connect(&reopener_, &comms::PortReopener::returned, this, &HeadlessReadout::deviceReturned);
    // An expired grace ends the run as AllComplete unless interrupted; finish then checks that
    // claim against the files on disk.
    connect(&stopGrace_, &QTimer::timeout, this, [this] {
        finish(interrupted_ ? ReadoutExit::SomeIncomplete : ReadoutExit::AllComplete);
    });
    // The identification job holds the link until its thread has ended.
    // The upload runner has closed the cast file when the port says it has
    // gone.
    connect(&port_, &comms::ComPort::vanished, this, &HeadlessReadout::portLost);
    // The stage test makes only the identification job's release count; later changes of holder
    // during the upload do not start a second listing.
    connect(&linkOwner_, &comms::LinkOwner::holderChanged, this, [this](comms::Conversation holder) {
        if (holder == comms::Conversation::None && stage_ == Stage::Identifying)
            afterIdentification();
    });
}

HeadlessReadout::~HeadlessReadout()
{
    launcher_.stopRunningJob();
}

void HeadlessReadout::start()
{
    // A port that cannot be opened ends the run at once with NoProbe, before any job starts.
    QString error;
    if (!port_.open(&error)) {
        output_.note(QStringLiteral("Cannot open port %1: %2").arg(port_.displayName(), error));
        finish(ReadoutExit::NoProbe);
        return;
    }
    stage_ = Stage::Identifying;
    launcher_.launch(probe::ProbeJob::Identify);
}

void HeadlessReadout::afterIdentification()
{
    // Any count other than one is a failure. The note depends on whether the job asked for manual
    // selection through showManualSelection.
    if (probe_.Identified() != 1) {
        output_.note(manualSelectionAsked_
                         ? QStringLiteral("The probe on %1 did not name a known probe type; "
                                          "identify it in the window (Probe > Identify) to read it out.")
                               .arg(port_.displayName())
                         : QStringLiteral("No probe answered on %1.").arg(port_.displayName()));
        finish(ReadoutExit::NoProbe);
        return;
    }
    probe_.BuildDescription();
    output_.progress(QStringLiteral("Probe: %1").arg(QString::fromLatin1(probe_.Description())));
    // The runner exists only after identification. Questions go to uploadAnswers_, and every
    // effect comes back through onUploadEffect.
    upload_ = std::make_unique<castupload::UploadRunner>(
        port_, linkOwner_, uploadAnswers_, [this](const UploadEffect &effect) { onUploadEffect(effect); }, this);
    listCasts();
}

void HeadlessReadout::listCasts()
{
    // The identification job has given the link back, and a lost port ends
    // the upload's hold on it.
    if (!upload_->takeLink()) {
        finish(ReadoutExit::SomeIncomplete);
        return;
    }
    stage_ = Stage::Listing;
    // The type is copied into the posted lambda, so the session does not read probe_ itself.
    const int probeType = probe_.ProbeType();
    upload_->post([probeType](UploadSession &s) { s.activate(probeType); });
}

MessageAnswer HeadlessReadout::UploadAnswers::show(const Message &message)
{
    // The readout picked only missing or cut casts, so a replace question gets YesToAll and any
    // other question gets No.
    switch (message.buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::ReplaceSkipAllCancel:
        return MessageAnswer::YesToAll;
    default:
        return MessageAnswer::No;
    }
}

void HeadlessReadout::portLost(const QString &reason)
{
    output_.note(QStringLiteral("The port %1 is no longer available (%2).").arg(port_.displayName(), reason));
    // Outside Listing and Uploading there is nothing to resume. A loss while Identifying is
    // NoProbe, while Stopping it is SomeIncomplete, and after Done finish ignores it.
    if (stage_ != Stage::Listing && stage_ != Stage::Uploading) {
        finish(stage_ == Stage::Identifying ? ReadoutExit::NoProbe : ReadoutExit::SomeIncomplete);
        return;
    }
    stage_ = Stage::WaitingForDevice;
    const auto wait = timing::scaled(timing::ReadoutDeviceReturnWait);
    output_.note(QStringLiteral("Waiting up to %1 s for the device to return.")
                     .arg(std::chrono::duration_cast<std::chrono::seconds>(timing::ReadoutDeviceReturnWait).count()));
    returnDeadline_.start(wait);
}

void HeadlessReadout::deviceReturned()
{
    if (stage_ != Stage::WaitingForDevice)
        return;
    // Both the deadline and the reopener check the stage, so whichever comes second does nothing.
    returnDeadline_.stop();
    output_.note(QStringLiteral("The device is back: listing the casts again."));
    // The list is rebuilt from scratch. reported_ and cutByLoss_ are kept, so casts already
    // reported stay silent and the cut cast can resume.
    listEntries_.clear();
    casts_.clear();
    listCasts();
}

void HeadlessReadout::deviceStayedAway()
{
    if (stage_ != Stage::WaitingForDevice)
        return;
    output_.note(QStringLiteral("The device did not return."));
    // Only the cast the loss cut gets its line here; the summary in finish accounts for the rest.
    for (const ListedCast &cast : casts_) {
        if (cutByLoss_ && cutByLoss_->first == cast.number) {
            output_.progress(QStringLiteral("%1 %2 partial: port lost")
                                 .arg(cast.fileName, countText(cutByLoss_->second, cast.datasets)));
            reported_.push_back(cast.number);
        }
    }
    finish(ReadoutExit::SomeIncomplete);
}

bool HeadlessReadout::reported(int castNumber) const
{
    return std::find(reported_.begin(), reported_.end(), castNumber) != reported_.end();
}

void HeadlessReadout::onUploadEffect(const UploadEffect &effect)
{
    using Kind = UploadEffect::Kind;
    switch (effect.kind) {
    case Kind::ShowMessage:
    case Kind::Ask:
        output_.note(effect.message.title + QStringLiteral(": ") + effect.message.text);
        // During Listing a time-out only marks the listing as cut. During Uploading it also stops
        // the probe, because nothing would move on by itself.
        if (effect.message.text.startsWith(QStringLiteral("Timeout error!"))) {
            // The dialogue stands still after its fourth time-out: a window
            // waits for the user, a readout ends.
            if (stage_ == Stage::Listing)
                listingCut_ = true;
            else if (stage_ == Stage::Uploading) {
                lastProblem_ = firstLine(effect.message.text);
                stopProbe();
            }
        } else if (stage_ == Stage::Uploading) {
            // Any other message during an upload becomes the reason given if the running cast ends
            // partial.
            lastProblem_ = firstLine(effect.message.text);
        }
        break;
    case Kind::ListAppend:
        listEntries_.push_back(effect.bytes);
        break;
    case Kind::EnableButton:
        // An enabled Upload button means the listing is over. afterListing runs later from the
        // event loop, not inside this effect.
        if (stage_ == Stage::Listing && effect.button == castupload::UploadButton::Upload && effect.on)
            QTimer::singleShot(0, this, &HeadlessReadout::afterListing);
        break;
    case Kind::CloseWindow:
        // "No cast data present inside the probe": nothing to read.
        if (stage_ == Stage::Listing) {
            // Setting listed_ makes finish print a summary even for a probe with no casts.
            listed_ = true;
            stage_ = Stage::Stopping;
            upload_->post([](UploadSession &s) { s.windowClosed(); });
            stopGrace_.start(timing::scaled(timing::ReadoutStopGrace));
        }
        break;
    case Kind::FileClosed:
        castFileClosed(effect.text);
        break;
    case Kind::EnableControls:
        // Whichever way an upload ends (done, abandoned, a file that could
        // not be created), the window gets its controls back.
        if (stage_ == Stage::Uploading && effect.on)
            QTimer::singleShot(0, this, &HeadlessReadout::uploadEnded);
        break;
    default:
        break;
    }
}

QString HeadlessReadout::filePath(const ListedCast &cast) const
{
    return castupload::castFilePath(options_.directory, options_.prefix, cast.number);
}

void HeadlessReadout::afterListing()
{
    if (stage_ != Stage::Listing)
        return;
    // No entries and a time-out count as a probe that never listed. No entries without a time-out
    // falls through to the empty-rows path and ends normally.
    if (listEntries_.empty() && listingCut_) {
        output_.note(QStringLiteral("The probe on %1 did not list its casts.").arg(port_.displayName()));
        finish(ReadoutExit::NoProbe);
        return;
    }
    listed_ = true;
    std::vector<int> rows;
    for (std::size_t i = 0; i < listEntries_.size(); ++i) {
        ListedCast cast;
        // List entry i stands for cast i.
        cast.number = int(i) + 1;
        // An entry whose count cannot be read gets -1, shown as "?" in its lines.
        cast.datasets = castupload::listedDatasetCount(listEntries_[i]).value_or(-1);
        cast.fileName = QFileInfo(filePath(cast)).fileName();
        cast.before = castupload::checkCastFile(filePath(cast), cast.datasets);
        switch (cast.before.state) {
        case CastOnDisk::State::Complete:
            // Without this check, a relisting after the device returns would print the same "on
            // disk" line again.
            if (!reported(cast.number)) {
                output_.progress(
                    QStringLiteral("%1 %2 on disk").arg(cast.fileName, countText(cast.datasets, cast.datasets)));
                reported_.push_back(cast.number);
            }
            break;
        case CastOnDisk::State::Foreign:
            if (reported(cast.number))
                break;
            output_.progress(QStringLiteral("%1 %2 failed: a file of that name is there and is not this cast; "
                                            "left as it is")
                                 .arg(cast.fileName, countText(0, cast.datasets)));
            reported_.push_back(cast.number);
            break;
        case CastOnDisk::State::Missing:
        case CastOnDisk::State::Partial:
            // Resumes only if the file still holds exactly the datasets recorded at the loss. For
            // example, cast 3 cut at 7 datasets whose file now shows 7 posts resumeCast(3, 7). In
            // every case the cast is still queued as a row.
            if (cutByLoss_ && cutByLoss_->first == cast.number && cast.before.datasets == cutByLoss_->second) {
                const int datasets = cutByLoss_->second;
                upload_->post([number = cast.number, datasets](UploadSession &s) { s.resumeCast(number, datasets); });
            }
            rows.push_back(cast.number);
            break;
        }
        casts_.push_back(cast);
    }
    // Nothing needs reading, so the session is closed and the grace timer leads to finish.
    if (rows.empty()) {
        stage_ = Stage::Stopping;
        upload_->post([](UploadSession &s) { s.windowClosed(); });
        stopGrace_.start(timing::scaled(timing::ReadoutStopGrace));
        return;
    }
    stage_ = Stage::Uploading;
    const QString directory = options_.directory;
    // The chosen path is posted before the upload so the session has its directory and prefix
    // first.
    const QString chosen = directory + QLatin1Char('/') + options_.prefix;
    upload_->post([chosen](UploadSession &s) { s.directoryChosen(chosen); });
    upload_->post([directory, rows](UploadSession &s) { s.upload(directory, rows); });
}

void HeadlessReadout::castFileClosed(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Casts are matched by file name alone.
    for (const ListedCast &cast : casts_) {
        if (cast.fileName != name)
            continue;
        const CastOnDisk now = castupload::checkCastFile(path, cast.datasets);
        // An incomplete file on a closed port is a loss, not a failure. No line is printed and the
        // cast stays unreported, so a relisting can resume it or deviceStayedAway can report it.
        if (now.state != CastOnDisk::State::Complete && !port_.isOpen()) {
            // The port has gone: said once the device has stayed away.
            cutByLoss_ = std::make_pair(cast.number, now.datasets);
            lastProblem_.clear();
            return;
        }
        // Any other close means the cut cast was not this one, or is over, so the record is
        // dropped.
        cutByLoss_.reset();
        if (now.state == CastOnDisk::State::Complete) {
            readNow_.push_back(cast.number);
            output_.progress(QStringLiteral("%1 %2 ok").arg(name, countText(now.datasets, cast.datasets)));
        } else {
            // Interruption wins over the last message, and with neither the reason is "stopped".
            const QString reason = interrupted_ ? QStringLiteral("interrupted")
                : lastProblem_.isEmpty()        ? QStringLiteral("stopped")
                                                : lastProblem_;
            output_.progress(
                QStringLiteral("%1 %2 partial: %3").arg(name, countText(now.datasets, cast.datasets), reason));
        }
        reported_.push_back(cast.number);
        // Cleared so the next cast does not inherit this cast's reason.
        lastProblem_.clear();
        return;
    }
}

void HeadlessReadout::uploadEnded()
{
    if (stage_ != Stage::Uploading)
        return;
    // Casts the upload never reached (a file it could not create ends it).
    for (const ListedCast &cast : casts_) {
        if (reported(cast.number))
            continue;
        output_.progress(QStringLiteral("%1 %2 failed: %3")
                             .arg(cast.fileName, countText(0, cast.datasets),
                                  lastProblem_.isEmpty() ? QStringLiteral("not read") : lastProblem_));
        reported_.push_back(cast.number);
    }
    stage_ = Stage::Stopping;
    upload_->post([](UploadSession &s) { s.windowClosed(); });
    stopGrace_.start(timing::scaled(timing::ReadoutStopGrace));
}

void HeadlessReadout::stopProbe()
{
    // The run ends when the grace timer expires, whether or not the session reports the stop.
    stage_ = Stage::Stopping;
    upload_->post([](UploadSession &s) { s.stop(); });
    stopGrace_.start(timing::scaled(timing::ReadoutStopGrace));
}

void HeadlessReadout::interrupt()
{
    // A second interrupt is recognised only in Stopping, where it skips the rest of the grace.
    const bool again = interrupted_;
    interrupted_ = true;
    switch (stage_) {
    case Stage::Idle:
    case Stage::Identifying:
        output_.note(QStringLiteral("Interrupted."));
        launcher_.stopRunningJob();
        finish(ReadoutExit::SomeIncomplete);
        break;
    case Stage::Listing:
    case Stage::Uploading:
        output_.note(QStringLiteral("Interrupted: stopping the probe."));
        stopProbe();
        break;
    case Stage::WaitingForDevice:
        output_.note(QStringLiteral("Interrupted."));
        // returnDeadline_ keeps running, but deviceStayedAway sees Done and returns.
        finish(ReadoutExit::SomeIncomplete);
        break;
    case Stage::Stopping:
        if (again)
            finish(ReadoutExit::SomeIncomplete);
        break;
    case Stage::Done:
        break;
    }
}

void HeadlessReadout::printSummary()
{
    // Counts come from the disk, so "partial or failed" also includes Foreign files.
    int complete = 0;
    for (const ListedCast &cast : casts_) {
        if (castupload::checkCastFile(filePath(cast), cast.datasets).state == CastOnDisk::State::Complete)
            ++complete;
    }
    const int readNow = int(readNow_.size());
    const int total = int(casts_.size());
    output_.progress(QStringLiteral("%1 cast(s) in the probe: %2 complete in %3 (%4 read now), %5 partial or failed")
                         .arg(total)
                         .arg(complete)
                         .arg(options_.directory)
                         .arg(readNow)
                         .arg(total - complete));
}

void HeadlessReadout::finish(ReadoutExit status)
{
    // The Done guard makes finished fire only once, however many paths reach here.
    if (stage_ == Stage::Done)
        return;
    stage_ = Stage::Done;
    stopGrace_.stop();
    // Every listed cast is looked at again on disk: the status says what
    // the directory holds, not what this run believed it wrote.
    if (status == ReadoutExit::AllComplete) {
        // Only AllComplete is rechecked: one incomplete file or a cut listing downgrades it to
        // SomeIncomplete.
        for (const ListedCast &cast : casts_) {
            if (castupload::checkCastFile(filePath(cast), cast.datasets).state != CastOnDisk::State::Complete)
                status = ReadoutExit::SomeIncomplete;
        }
        if (listingCut_)
            status = ReadoutExit::SomeIncomplete;
    }
    if (listed_)
        printSummary();
    emit finished(int(status));
}

} // namespace olvex::readout
