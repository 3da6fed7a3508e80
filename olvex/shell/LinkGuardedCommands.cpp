/*
 * Keeps, for each guarded command, the enabled state last asked for. apply() enables a command
 * only when that request is true and the link is free, so a request made while the link is held
 * shows once the link is released.
 */
#include "shell/LinkGuardedCommands.h"

#include <QAction>

namespace olvex::shell {

void LinkGuardedCommands::guard(QAction *command)
{
    requested_.insert(command, command->isEnabled());
    apply(command);
}

void LinkGuardedCommands::request(QAction *command, bool enabled)
{
    requested_.insert(command, enabled);
    apply(command);
}

void LinkGuardedCommands::setLinkHeld(bool held)
{
    linkHeld_ = held;
    for (auto it = requested_.cbegin(); it != requested_.cend(); ++it)
        apply(it.key());
}

void LinkGuardedCommands::apply(QAction *command) const
{
    command->setEnabled(requested_.value(command) && !linkHeld_);
}

} // namespace olvex::shell
