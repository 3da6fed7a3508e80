#pragma once
// The probe-job worker: one thread per job, running one scripted
// conversation with the probe while the window waits in its event loop.
//
// The jobs are those of ProbeJob. The job writes and listens through the
// JobHost and polls the ReplyState; every change to the window goes through
// the JobHost as a synchronous call into the window thread, so that thread
// must keep running its event loop while the job runs. The launcher starts
// the thread with start(); to have it free itself at its end, as the
// program's launchers do, connect finished() to deleteLater().
#include "common/DataLocations.h"
#include "probe/JobCommand.h"
#include "probe/JobInterruption.h"
#include "probe/ProbeJob.h"

#include <QString>
#include <QThread>

#include <atomic>

namespace olvex::probe {

class CURRENTPROBE;
class JobHost;
class ProbeDialogue;
class ReplyState;

class TDetectProbe : public QThread {
    Q_OBJECT
public:
    // All references must outlive the thread. "CodeReference.txt" is looked
    // for in `dataLocations`. Jobs 30 and 40 send `command`, the job's own
    // copy (JobCommand::handOver()); they never read the record's texts.
    // Create it on the window thread: when a job has sent its pre-command,
    // the record's PreCommandPending is cleared there once the job has ended.
    TDetectProbe(ProbeJob probeJob, JobCommand command, CURRENTPROBE &probe, JobHost &host,
                 ReplyState &replies, files::DataLocations dataLocations, QObject *parent = nullptr);

    ~TDetectProbe() override;

    // Any thread: makes the running job end at its next wait, without any
    // further message or window change. The reply timer and matcher may be
    // left running; this is meant for a program that is shutting down.
    void requestStop();

    // Window thread: requestStop(), then waits for the thread to end while
    // serving the window calls the job has already made (the job may be
    // blocked in one of them).
    void stopAndWait();

protected:
    void run() override;

private:
    void Execute();

    bool upgradeNeeded(ProbeDialogue &dialogue);
    bool identify(ProbeDialogue &dialogue);
    bool prepareUpgrade(ProbeDialogue &dialogue);
    bool sendCommand(ProbeDialogue &dialogue);
    bool startUnattendedCast(ProbeDialogue &dialogue);
    bool stopCast(ProbeDialogue &dialogue);

    const ProbeJob probeJob_;
    const JobCommand command_;
    // Set on the job's thread when the pre-command step begins.
    std::atomic<bool> preCommandSent_ {false};
    CURRENTPROBE &probe_;
    JobHost &host_;
    ReplyState &replies_;
    const files::DataLocations dataLocations_;
    StopRequest stop_;
};

} // namespace olvex::probe
