#pragma once
// The enabled state of the main window's commands that start or disturb a
// conversation with the probe.
//
// Two things decide it: what the job logic asks for (a running job disables
// the probe commands; Upgrade waits for an identified probe) and whether any
// conversation holds the link. A command is enabled only when both allow it,
// so neither undoes the other: a job's end re-enables nothing while a file
// transfer still holds the link, and the link given back restores exactly
// what the job logic last asked for.
#include <QHash>

class QAction;

namespace olvex::shell {

class LinkGuardedCommands {
public:
    // Guards `command`; its current enabled state is what is asked for.
    void guard(QAction *command);
    bool guards(QAction *command) const { return requested_.contains(command); }

    // What the job logic asks for `command` (shown once the link is free).
    void request(QAction *command, bool enabled);
    bool requested(QAction *command) const { return requested_.value(command, false); }

    void setLinkHeld(bool held);
    bool isLinkHeld() const { return linkHeld_; }

private:
    void apply(QAction *command) const;

    QHash<QAction *, bool> requested_;
    bool linkHeld_ = false;
};

} // namespace olvex::shell
