#pragma once
// How a window starts a probe job. The launcher refuses, with a message box,
// a job that cannot run now (port closed, another job running); a job it
// starts runs on its own thread and the call returns at once.
#include "probe/ProbeJob.h"

namespace olvex::probe {

class JobLauncher {
public:
    virtual ~JobLauncher() = default;
    virtual void launch(ProbeJob job) = 0;
};

} // namespace olvex::probe
