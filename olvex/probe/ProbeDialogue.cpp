/*
 * Runs command-and-reply exchanges on the job's thread. attempt() writes any preamble, and
 * exchange() arms the matcher, writes the composed bytes one at a time, then polls the shared
 * reply state until a reply arrives or times out. run() repeats attempts with the given pauses.
 * Every pause and write checks the StopRequest and throws JobInterrupted, which unwinds the job.
 */
#include "probe/ProbeDialogue.h"

#include "probe/JobHost.h"
#include "probe/ReplyState.h"

namespace olvex::probe {

namespace {

QByteArray toBytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

// This throws before showing anything, so no box appears once a stop has been raised.
MessageAnswer ProbeDialogue::StopAwareMessages::show(const Message &message)
{
    if (stop_.isRaised())
        throw JobInterrupted {JobInterrupted::Cause::StopRequested};
    return target_.show(message);
}

ProbeDialogue::ProbeDialogue(JobHost &host, ReplyState &replies, const JobCommand &command, StopRequest &stop)
    : host_(host), replies_(replies), command_(command), stop_(stop), messages_(host.messages(), stop)
{ }

ProbeDialogue::Reply ProbeDialogue::SendAndWait(const QByteArray &bytes, const QByteArray &start,
                                                const QByteArray &end, bool include)
{
    return exchange([&bytes] { return bytes; }, start, end, include);
}

ProbeDialogue::Reply ProbeDialogue::exchange(const CommandComposer &compose, const QByteArray &start,
                                             const QByteArray &end, bool include)
{
    host_.armReplyMatcher(start, end, include);
    pause(timing::BeforeCommand);
    // The bytes are composed after the quiet pause, so a clock command carries the time it is
    // written.
    const QByteArray bytes = compose();
    for (char byte : bytes) {
        pause(timing::BetweenBytes);
        write(QByteArray(1, byte));
    }
    host_.setReplyTimerRunning(true);
    for (;;) {
        // The time-out flag is read before the packet flag, so a reply that lands between the two
        // reads still counts as arrived.
        const bool timedOut = replies_.ReplyTimedOut();
        if (replies_.PacketArrived())
            return settle(Reply::Arrived);
        pause(timing::ReplyPoll);
        if (timedOut)
            return settle(Reply::TimedOut);
    }
}

std::optional<QByteArray> ProbeDialogue::run(CommandStep step, Retries retries)
{
    const StepDefinition &definition = stepDefinition(step);
    // A step gets retries.size()+1 attempts; UpToTwice has one zero pause, so a second attempt
    // follows at once.
    for (std::size_t retry = 0;; ++retry) {
        if (attempt(definition) == Reply::Arrived)
            return cleanReply(definition.cleaning, replies_.ReplyText());
        if (retry == retries.size())
            return std::nullopt;
        pause(retries[retry]);
    }
}

ProbeDialogue::Reply ProbeDialogue::attempt(const StepDefinition &definition)
{
    switch (definition.preamble) {
    case StepPreamble::None:
        break;
    case StepPreamble::LoneLineFeed:
        write("\n");
        pause(timing::ServiceLinePause);
        break;
    }
    return exchange(bytesOf(definition), toBytes(definition.start), toBytes(definition.end), definition.include);
}

CommandComposer ProbeDialogue::bytesOf(const StepDefinition &definition) const
{
    switch (definition.source) {
    case StepBytes::Fixed:
        return [fixed = toBytes(definition.bytes)] { return fixed; };
    case StepBytes::CommandText:
        // Without a composer, the step falls through to the empty text below.
        if (command_.command)
            return command_.command;
        break;
    case StepBytes::PreCommandText:
        // This captures this, so the composer must not outlive the dialogue.
        return [this] { return command_.preCommand.value_or(QByteArray()); };
    }
    return [] { return QByteArray(); };
}

void ProbeDialogue::write(const QByteArray &data)
{
    checkStop();
    if (!host_.writeToPort(data))
        throw JobInterrupted {JobInterrupted::Cause::PortLost};
}

// Both outcomes stop the reply timer and wait the after-reply time before the next step arms the
// matcher.
ProbeDialogue::Reply ProbeDialogue::settle(Reply reply)
{
    checkStop();
    host_.setReplyTimerRunning(false);
    pause(timing::AfterReply);
    return reply;
}

void ProbeDialogue::pause(timing::Millis duration)
{
    // A false from waitFor() is taken as a stop request.
    if (!stop_.waitFor(timing::scaled(duration)))
        throw JobInterrupted {JobInterrupted::Cause::StopRequested};
}

void ProbeDialogue::checkStop() const
{
    if (stop_.isRaised())
        throw JobInterrupted {JobInterrupted::Cause::StopRequested};
}

} // namespace olvex::probe
