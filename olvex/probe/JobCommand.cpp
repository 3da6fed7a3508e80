/*
 * Builds job commands. handOver() stores whatever fields are set into the probe record, then
 * returns a copy whose fields all come from that record.
 */
#include "probe/JobCommand.h"

#include "probe/CurrentProbe.h"

namespace olvex::probe {

JobCommand JobCommand::composed(CommandComposer compose)
{
    return JobCommand {std::move(compose), std::nullopt, std::nullopt};
}

JobCommand JobCommand::fixed(QByteArray text)
{
    return composed([text = std::move(text)] { return text; });
}

JobCommand JobCommand::handOver(CURRENTPROBE &record) const
{
    if (command)
        record.SetCommand(command());
    if (preCommand)
        record.SetPreCommand(*preCommand);
    if (preCommandPending)
        record.SetPreCommandPending(*preCommandPending ? 1 : 0);
    // With no composer, the record's Command is frozen as fixed text now, so later edits to the
    // record cannot reach the job.
    JobCommand own = command ? *this : fixed(record.Command());
    own.preCommand = record.PreCommand();
    own.preCommandPending = record.PreCommandPending() == 1;
    return own;
}

} // namespace olvex::probe
