/*
 * Pulls the simulator once its recorded command count reaches the plan's threshold, and restarts
 * it once it has been down for returnAfter, whoever stopped it.
 */
#include "probesim/Replug.h"

namespace probesim {

Replug::Event Replug::poll(Clock::time_point now)
{
    if (simulator_.isRunning()) {
        goneSince_.reset();
        if (pulled_ || plan_.vanishAfterCommands == 0
            || simulator_.commands().size() < plan_.vanishAfterCommands)
            return Event::None;
        pulled_ = true;
        simulator_.vanish();
        return Event::Pulled;
    }
    if (!plan_.returnAfter)
        return Event::None;
    if (!goneSince_)
        goneSince_ = now;
    // A failed start() keeps goneSince_, so later polls retry at once.
    if (now - *goneSince_ < *plan_.returnAfter || !simulator_.start(nullptr))
        return Event::None;
    goneSince_.reset();
    return Event::Returned;
}

} // namespace probesim
