#pragma once
// The program's JobLauncher: one probe job at a time, on the probe link.
#include "probe/JobLauncher.h"

#include <QPointer>

namespace olvex {
class MessageSink;
}
namespace olvex::comms {
class LinkOwner;
}

namespace olvex::probe {

class CURRENTPROBE;
class ProbeLink;
class TDetectProbe;

class ProbeJobLauncher : public JobLauncher {
public:
    // All references must outlive the launcher.
    ProbeJobLauncher(ProbeLink &link, comms::LinkOwner &linkOwner, CURRENTPROBE &probe, MessageSink &messages);
    // Stops a running job and waits for its end.
    ~ProbeJobLauncher() override;

    // Refuses with "Please open port first" ("Not connected!" for stopping a
    // cast) while the port is closed, and with the busy text while another
    // conversation (a job among them) holds the link, leaving the record as
    // it is. A job holds the link until its thread has finished.
    void launch(ProbeJob job, JobCommand command) override;
    using JobLauncher::launch;
    bool isJobRunning() const { return !runningJob_.isNull(); }
    // Makes a running job end at its next wait and waits for it, serving the
    // window calls it has made meanwhile. For a program that is shutting down.
    void stopRunningJob();

private:
    ProbeLink &link_;
    comms::LinkOwner &linkOwner_;
    CURRENTPROBE &probe_;
    MessageSink &messages_;
    QPointer<TDetectProbe> runningJob_;
};

} // namespace olvex::probe
