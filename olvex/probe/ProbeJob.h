#pragma once
// The probe jobs, by the codes the job worker knows them by.
namespace olvex::probe {

enum class ProbeJob {
    Identify = 10,
    PrepareUpgrade = 20,
    SendCommand = 30,         // the probe record's Command
    StartUnattendedCast = 40, // PreCommand if pending, then Command
    StopCast = 50,
};

} // namespace olvex::probe
