#pragma once
// What a window hands a command job (30: send a command; 40: start an
// unattended cast) together with its launch.
//
// The launcher takes it when it accepts the launch, never before, so a
// refused launch leaves the probe record as it was. The job's thread then
// reads only its own copy (handOver()): nothing a window writes into the
// record while the job runs can reach the probe.
#include <QByteArray>

#include <functional>
#include <optional>

namespace olvex::probe {

class CURRENTPROBE;

// Gives the Command text when the job's Command step writes it, on the job's
// thread, so that a clock line carries the time of writing. It may read only
// what it captured by value and the system clock.
using CommandComposer = std::function<QByteArray()>;

struct JobCommand {
    // Unset: the record's Command as it stands when the launch is accepted.
    CommandComposer command;
    // Unset: the record's PreCommand and PreCommandPending as they stand.
    std::optional<QByteArray> preCommand;
    std::optional<bool> preCommandPending;

    // A command whose text is composed when the job writes it.
    static JobCommand composed(CommandComposer compose);
    // A command whose text is known now.
    static JobCommand fixed(QByteArray text);

    // On the window thread, once the launch is accepted and before the job's
    // thread starts: stores what is set into `record` (which holds these
    // texts for everyone to see), and returns the job's own copy with every
    // field set.
    JobCommand handOver(CURRENTPROBE &record) const;
};

} // namespace olvex::probe
