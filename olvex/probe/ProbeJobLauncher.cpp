#include "probe/ProbeJobLauncher.h"

#include "common/Messages.h"
#include "comms/ComPort.h"
#include "probe/LaunchRules.h"
#include "probe/ProbeLink.h"
#include "probe/TDetectProbe.h"

namespace olvex::probe {

ProbeJobLauncher::ProbeJobLauncher(ProbeLink &link, CURRENTPROBE &probe, MessageSink &messages)
    : link_(link), probe_(probe), messages_(messages)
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

void ProbeJobLauncher::launch(ProbeJob job)
{
    if (const std::optional<QString> refusal = jobRefusal(job, link_.port().isOpen())) {
        messages::error(messages_, *refusal);
        return;
    }
    // One job at a time: they share the reply matcher, its timer and the reply state.
    if (runningJob_) {
        messages::error(messages_,
                        QStringLiteral("The probe is busy with another operation. "
                                       "Please wait until it has finished."));
        return;
    }
    auto *thread = new TDetectProbe(job, probe_, link_, link_.replyState(), link_.dataLocations());
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    runningJob_ = thread;
    thread->start();
}

} // namespace olvex::probe
