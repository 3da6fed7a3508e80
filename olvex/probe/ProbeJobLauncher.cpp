#include "probe/ProbeJobLauncher.h"

#include "common/Messages.h"
#include "comms/ComPort.h"
#include "comms/LinkOwner.h"
#include "probe/LaunchRules.h"
#include "probe/ProbeLink.h"
#include "probe/TDetectProbe.h"

namespace olvex::probe {

ProbeJobLauncher::ProbeJobLauncher(ProbeLink &link, comms::LinkOwner &linkOwner, CURRENTPROBE &probe,
                                   MessageSink &messages)
    : link_(link), linkOwner_(linkOwner), probe_(probe), messages_(messages)
{ }

ProbeJobLauncher::~ProbeJobLauncher()
{
    // A job cannot outlive the link it talks through.
    stopRunningJob();
}

void ProbeJobLauncher::stopRunningJob()
{
    if (runningJob_)
        runningJob_->stopAndWait();
}

void ProbeJobLauncher::launch(ProbeJob job, JobCommand command)
{
    if (const std::optional<QString> refusal = jobRefusal(job, link_.port().isOpen())) {
        messages::error(messages_, *refusal);
        return;
    }
    // One conversation at a time: jobs share the reply matcher, its timer and
    // the reply state, and every conversation shares the port.
    if (!linkOwner_.tryTake(comms::Conversation::ProbeJob)) {
        messages::error(messages_, comms::LinkOwner::busyText());
        return;
    }
    const bool sendsCommand = job == ProbeJob::SendCommand || job == ProbeJob::StartUnattendedCast;
    auto *thread = new TDetectProbe(job, sendsCommand ? command.handOver(probe_) : JobCommand {}, probe_, link_,
                                    link_.replyState(), link_.dataLocations());
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, &linkOwner_,
                     [owner = &linkOwner_] { owner->giveBack(comms::Conversation::ProbeJob); });
    runningJob_ = thread;
    thread->start();
}

} // namespace olvex::probe
