#pragma once
// How a window starts a probe job. The launcher refuses, with a message box,
// a job that cannot run now (port closed, another conversation holds the
// link); a job it starts runs on its own thread and the call returns at once.
#include "probe/JobCommand.h"
#include "probe/ProbeJob.h"

namespace olvex::probe {

class JobLauncher {
public:
    virtual ~JobLauncher() = default;

    // `command` is what jobs 30 and 40 send (the other jobs ignore it). It is
    // handed to the job, and stored in the probe record, only when the launch
    // is accepted: a refused launch changes nothing.
    virtual void launch(ProbeJob job, JobCommand command) = 0;
    // A job with nothing of its own to send; jobs 30 and 40 then send what
    // the record holds when the launch is accepted.
    void launch(ProbeJob job) { launch(job, JobCommand {}); }
};

} // namespace olvex::probe
