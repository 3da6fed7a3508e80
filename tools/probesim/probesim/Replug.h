#pragma once

#include "probesim/ProbeSimulator.h"

#include <chrono>
#include <cstddef>
#include <optional>

namespace probesim {

// When the simulated device is pulled and plugged back in.
struct ReplugPlan {
    // Pull the device once this many commands have arrived (0: never).
    std::size_t vanishAfterCommands = 0;
    // Plug a pulled device back in after this long, under the same link
    // (however it was pulled); unset: it stays away.
    std::optional<std::chrono::milliseconds> returnAfter;
};

// Carries out a ReplugPlan on a running simulator. The device is pulled at
// most once for vanishAfterCommands; it comes back after every loss.
class Replug {
public:
    using Clock = ProbeSimulator::Clock;

    Replug(ProbeSimulator &simulator, ReplugPlan plan) : simulator_(simulator), plan_(plan) { }

    enum class Event { None, Pulled, Returned };
    // Does what is due at `now`; call it every few milliseconds from a
    // thread other than the simulator's.
    Event poll(Clock::time_point now);

private:
    ProbeSimulator &simulator_;
    ReplugPlan plan_;
    bool pulled_ = false;
    std::optional<Clock::time_point> goneSince_;
};

} // namespace probesim
