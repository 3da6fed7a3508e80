/*
 * Runs one probe job on its own thread. Execute finds the job's row in a fixed table and builds a
 * ProbeDialogue and a JobFrame over the host. It then checks the optional precondition, runs the
 * frame's start actions and the conversation, and runs the end actions. Stop requests and a lost
 * port arrive as JobInterrupted: a stop ends the job with no window change, while a lost port
 * reports failure and still runs the end actions. The pre-command flag is set on the job's thread
 * and read in the finished handler, which runs on the window thread.
 */
#include "probe/TDetectProbe.h"

#include "common/Messages.h"
#include "common/Text.h"
#include "common/WindowThread.h"
#include "probe/CodeReference.h"
#include "probe/CurrentProbe.h"
#include "probe/Identification.h"
#include "probe/JobFrame.h"
#include "probe/JobHost.h"
#include "probe/ProbeDialogue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>

namespace olvex::probe {

namespace {

// The conversations of jobs 20 to 50 end with this message on failure.
bool reportFailure(ProbeDialogue &dialogue)
{
    // Returns false so it can end an `steps || reportFailure(d)` chain. When the steps succeed the
    // chain is true and nothing is shown. When any step fails the message is shown and the chain
    // is false.
    messages::probeJobFailed(dialogue.messages());
    return false;
}

} // namespace

TDetectProbe::TDetectProbe(ProbeJob probeJob, JobCommand command, CURRENTPROBE &probe, JobHost &host,
                           ReplyState &replies, files::DataLocations dataLocations, QObject *parent)
    : QThread(parent), probeJob_(probeJob), command_(std::move(command)), probe_(probe), host_(host),
      replies_(replies), dataLocations_(std::move(dataLocations))
{
    // The pending pre-command is consumed as soon as the job tries it, as the
    // record has always said; the record itself is written on the window
    // thread, where every other writer of it runs.
    connect(this, &QThread::finished, this, [this] {
        // The flag is set before the pre-command step runs, so even a failed or interrupted
        // pre-command clears PreCommandPending here. It is atomic because it is stored on the
        // job's thread and read on the window thread.
        if (preCommandSent_.load())
            probe_.SetPreCommandPending(0);
    });
}

void TDetectProbe::requestStop()
{
    stop_.raise();
}

void TDetectProbe::stopAndWait()
{
    requestStop();
    // Waits in 10 ms slices while running events, so window calls the job is blocked in can
    // complete. User input is excluded, so clicks and keys do not act while the program waits.
    while (!wait(QDeadlineTimer(10)))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TDetectProbe::~TDetectProbe()
{
    // Deleted once the thread has finished (QThread::finished, then a
    // deferred delete through Qt's event queue): all the job did comes first.
    detail::takeOver(this);
}

void TDetectProbe::run()
{
    Execute();
    detail::handOver(this);
}

void TDetectProbe::Execute()
{
    using Action = JobFrame::StartAction;
    using Restore = JobFrame::UpgradeRestore;
    struct Job {
        ProbeJob code;
        JobFrame::Plan frame;
        // Decides, before anything in the window changes, whether the job
        // goes on; none when it always does.
        bool (TDetectProbe::*precondition)(ProbeDialogue &);
        bool (TDetectProbe::*conversation)(ProbeDialogue &);
        bool showsUpgradeHint; // after the end actions, on success
    };
    // Rows are {code, {start actions in order, traffic log name, restore rule}, precondition,
    // conversation, upgrade hint}. The two logging jobs differ in order: PrepareUpgrade starts its
    // log before ShowStandBy, while Identify starts it last. The three command jobs keep no log
    // and restore only what was enabled at start.
    static const Job jobs[] = {
        {ProbeJob::Identify,
         {{Action::DisableUpgrade, Action::DisableProbeCommands, Action::DisableTerminalInput,
           Action::ShowStandBy, Action::StartTrafficLog},
          QStringLiteral("detect.log"),
          Restore::WhenIdentified},
         nullptr,
         &TDetectProbe::identify,
         false},
        {ProbeJob::PrepareUpgrade,
         {{Action::DisableUpgrade, Action::StartTrafficLog, Action::ShowStandBy, Action::DisableProbeCommands,
           Action::DisableTerminalInput},
          QStringLiteral("upgrade.log"),
          Restore::WhenIdentified},
         &TDetectProbe::upgradeNeeded,
         &TDetectProbe::prepareUpgrade,
         true},
        {ProbeJob::SendCommand,
         {{Action::DisableUpgrade, Action::ShowStandBy, Action::DisableProbeCommands,
           Action::DisableTerminalInput},
          {},
          Restore::WhenEnabledAtStart},
         nullptr,
         &TDetectProbe::sendCommand,
         false},
        {ProbeJob::StartUnattendedCast,
         {{Action::DisableUpgrade, Action::ShowStandBy, Action::DisableProbeCommands,
           Action::DisableTerminalInput},
          {},
          Restore::WhenEnabledAtStart},
         nullptr,
         &TDetectProbe::startUnattendedCast,
         false},
        {ProbeJob::StopCast,
         {{Action::DisableUpgrade, Action::ShowStandBy, Action::DisableProbeCommands,
           Action::DisableTerminalInput},
          {},
          Restore::WhenEnabledAtStart},
         nullptr,
         &TDetectProbe::stopCast,
         false},
    };

    const Job *job = std::find_if(std::begin(jobs), std::end(jobs),
                                  [this](const Job &candidate) { return candidate.code == probeJob_; });
    // An unknown job code does nothing at all: no window change and no message.
    if (job == std::end(jobs))
        return;

    // The dialogue shares stop_, so a stop raised from any thread is seen at the dialogue's waits
    // and thrown as JobInterrupted.
    ProbeDialogue dialogue(host_, replies_, command_, stop_);
    JobFrame frame(host_, probe_, job->frame);
    try {
        // The precondition runs before frame.start(). A refusal, such as a missing reference file
        // or no upgrade needed, leaves the window untouched and needs no finish.
        if (job->precondition && !(this->*job->precondition)(dialogue))
            return;
        frame.start();
        const bool succeeded = (this->*job->conversation)(dialogue);
        // A stop raised during the last step is thrown here, before finish(), so a stopped job
        // makes no further window change.
        dialogue.checkStop();
        // The end actions run whether the conversation succeeded or failed.
        frame.finish();
        // The hint comes only after the end actions, so the window has been restored when it
        // appears.
        if (succeeded && job->showsUpgradeHint)
            host_.showUpgradeHint();
    } catch (const JobInterrupted &interruption) {
        // A port failure that arrives while a stop is raised is treated as the stop: no message
        // and no end actions.
        if (interruption.cause == JobInterrupted::Cause::StopRequested || stop_.isRaised())
            return;
        // The port has gone away: retrying or resetting it would only wait
        // for time-outs that cannot end otherwise.
        messages::probeJobFailed(host_.messages());
        frame.finish();
    }
}

bool TDetectProbe::identify(ProbeDialogue &dialogue)
{
    return Identification(dialogue, probe_, host_).run();
}

bool TDetectProbe::upgradeNeeded(ProbeDialogue &dialogue)
{
    MessageSink &messages = dialogue.messages();
    const QString referenceFile = dataLocations_.readablePath(CodeReferenceFileName);
    if (!QFileInfo::exists(referenceFile)) {
        messages::error(messages, QStringLiteral("CodeReference.txt missing. Contact QUORVEL SRL"));
        return false;
    }
    // A non-zero lookup result ends the job here without a further message from this function.
    if (ReferenceLookup(probe_, messages, referenceFile) != 0)
        return false;

    // The versions are compared as the probe and the reference file state
    // them, to single precision: 7.1 and 7.1000001 are the same firmware.
    const std::optional<double> present = text::parseLocaleFloat(probe_.FwVersionText());
    if (!present) {
        messages::showException(
            messages,
            text::ConversionError(QStringLiteral("'%1' is not a valid floating point value")
                                      .arg(text::fromCp1252(probe_.FwVersionText()))
                                      .toStdString()));
        return false;
    }
    // Example: FwVersionText "7.1", FileRev 7.5 and FWPartialVersionNumber 7.2 give 7.1f < 7.5f,
    // so an upgrade is needed. Since 7.1 is not above 7.2, PartialUpgrade is set to 0 and the
    // complete code is used. With a threshold of 7.0 it would be set to 1.
    const float version = static_cast<float>(*present);
    const float offered = static_cast<float>(probe_.FileRev());
    const float threshold = static_cast<float>(probe_.FWPartialVersionNumber());
    // Written as !(a < b), so equal versions, and any comparison that is false, take the "no need"
    // path. The job then ends before anything in the window changes.
    if (!(version < offered)) {
        messages.show({QStringLiteral("Warning"), MessageIcon::Warning,
                       QStringLiteral("Your probe has firmware version ")
                           + text::fromCp1252(probe_.FwVersionText())
                           + QStringLiteral(".\n There is no need to upgrade "),
                       MessageButtons::Ok});
        return false;
    }
    probe_.SetPartialUpgrade(version > threshold ? 1 : 0);
    return true;
}

bool TDetectProbe::prepareUpgrade(ProbeDialogue &dialogue)
{
    // Service is run with retries::UpToTwice and UpgradeEntry with no retry policy given. The
    // second step is not sent unless the first one succeeded.
    return (dialogue.run(CommandStep::Service, retries::UpToTwice) && dialogue.run(CommandStep::UpgradeEntry))
        || reportFailure(dialogue);
}

bool TDetectProbe::sendCommand(ProbeDialogue &dialogue)
{
    // Status, Command and Prompt are run in that order, and the first failure stops the chain.
    return (dialogue.run(CommandStep::Status, retries::UpToTwice)
            && dialogue.run(CommandStep::Command, retries::UpToTwice) && dialogue.run(CommandStep::Prompt))
        || reportFailure(dialogue);
}

bool TDetectProbe::startUnattendedCast(ProbeDialogue &dialogue)
{
    const auto preCommand = [this, &dialogue] {
        // Stored before the step is sent, so the record is cleared even if the step then fails or
        // is interrupted.
        preCommandSent_.store(true);
        return dialogue.run(CommandStep::PreCommand, retries::UpToTwice).has_value();
    };
    const bool started = dialogue.run(CommandStep::Status, retries::UpToTwice)
        && (!command_.preCommandPending.value_or(false) || preCommand())
        && dialogue.run(CommandStep::Command, retries::UpToTwice);
    if (!started)
        return reportFailure(dialogue);
    // Shown only after the command step has succeeded, and before Execute runs the end actions.
    host_.showStandByInstructions();
    return true;
}

bool TDetectProbe::stopCast(ProbeDialogue &dialogue)
{
    // Stop uses the retries::StopCast policy, and the following Prompt uses retries::UpToTwice.
    return (dialogue.run(CommandStep::Stop, retries::StopCast)
            && dialogue.run(CommandStep::Prompt, retries::UpToTwice))
        || reportFailure(dialogue);
}

} // namespace olvex::probe
