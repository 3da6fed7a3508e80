/*
 * Records each JobHost call that a job makes as a timestamped text, under a mutex, and then
 * forwards the call to the wrapped ProbeLink. The link shows its windows through FlagPresenter,
 * which keeps the window state as flags and runs the test's hooks. calls() returns the full
 * record, and actions() drops the conversation calls from it.
 */
#include "testsupport/RecordingJobHost.h"

namespace olvex::testsupport {

namespace {

// Formats a flag call the way the tests spell it: flag("setUpgradeCommandEnabled", false) gives
// "setUpgradeCommandEnabled(false)".
QString flag(const char *name, bool value)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name),
                                        value ? QStringLiteral("true") : QStringLiteral("false"));
}

// Matches by prefix. Of the recorded texts, only those from armReplyMatcher, writeToPort and
// setReplyTimerRunning start with these words.
bool isConversationCall(const QString &text)
{
    return text.startsWith(QLatin1String("armReplyMatcher")) || text.startsWith(QLatin1String("write"))
        || text.startsWith(QLatin1String("setReplyTimerRunning"));
}

} // namespace

void RecordingJobHost::FlagPresenter::showManualSelection()
{
    // If the test has set no hook, showing the window does nothing.
    if (host.onManualSelection)
        host.onManualSelection();
}

void RecordingJobHost::FlagPresenter::showStandByInstructions()
{
    if (host.onStandByInstructions)
        host.onStandByInstructions();
}

// presenter_ is declared before link_, so it is built before the link receives a reference to it.
RecordingJobHost::RecordingJobHost(comms::ComPort &port, probe::CURRENTPROBE &probe, MessageSink &messages,
                                   const QString &logDirectory)
    : link_(port, probe, messages, files::DataLocations::inOneDirectory(logDirectory), presenter_)
{ }

void RecordingJobHost::record(const QString &text)
{
    // The lock lets a job record calls while the test reads or clears them from another thread.
    std::lock_guard lock(mutex_);
    calls_.push_back({std::chrono::steady_clock::now(), text});
}

std::vector<RecordingJobHost::Call> RecordingJobHost::calls() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller iterates without holding the lock.
    return calls_;
}

std::vector<QString> RecordingJobHost::actions() const
{
    std::vector<QString> out;
    // Filters the snapshot that calls() took, so the lock is not held during filtering.
    for (const Call &call : calls())
        if (!isConversationCall(call.text))
            out.push_back(call.text);
    return out;
}

void RecordingJobHost::clearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void RecordingJobHost::armReplyMatcher(const QByteArray &start, const QByteArray &end, bool include)
{
    // Only the start marker goes into the text; end and include are not recorded.
    record(QStringLiteral("armReplyMatcher(%1)").arg(QString::fromLatin1(start)));
    link_.armReplyMatcher(start, end, include);
}

bool RecordingJobHost::writeToPort(const QByteArray &bytes)
{
    // The bytes are not recorded, only the fact that a write was made.
    record(QStringLiteral("write"));
    return link_.writeToPort(bytes);
}

void RecordingJobHost::setReplyTimerRunning(bool running)
{
    record(flag("setReplyTimerRunning", running));
    link_.setReplyTimerRunning(running);
}

bool RecordingJobHost::isUpgradeCommandEnabled()
{
    // A query, not an action: it is not recorded.
    return link_.isUpgradeCommandEnabled();
}

void RecordingJobHost::setUpgradeCommandEnabled(bool enabled)
{
    record(flag("setUpgradeCommandEnabled", enabled));
    link_.setUpgradeCommandEnabled(enabled);
}

void RecordingJobHost::setProbeCommandsEnabled(bool enabled)
{
    record(flag("setProbeCommandsEnabled", enabled));
    link_.setProbeCommandsEnabled(enabled);
}

void RecordingJobHost::setTerminalInputEnabled(bool enabled)
{
    record(flag("setTerminalInputEnabled", enabled));
    link_.setTerminalInputEnabled(enabled);
}

void RecordingJobHost::ShowStandBy()
{
    record(QStringLiteral("ShowStandBy"));
    link_.ShowStandBy();
}

void RecordingJobHost::EndStandBy()
{
    record(QStringLiteral("EndStandBy"));
    link_.EndStandBy();
}

void RecordingJobHost::startTrafficLog(const QString &fileName)
{
    record(QStringLiteral("startTrafficLog(%1)").arg(fileName));
    link_.startTrafficLog(fileName);
}

void RecordingJobHost::stopTrafficLog()
{
    record(QStringLiteral("stopTrafficLog"));
    link_.stopTrafficLog();
}

bool RecordingJobHost::TogglePort()
{
    record(QStringLiteral("TogglePort"));
    return link_.TogglePort();
}

void RecordingJobHost::setIdentified()
{
    record(QStringLiteral("setIdentified"));
    link_.setIdentified();
}

void RecordingJobHost::showManualSelection()
{
    record(QStringLiteral("showManualSelection"));
    link_.showManualSelection();
}

void RecordingJobHost::showStandByInstructions()
{
    record(QStringLiteral("showStandByInstructions"));
    link_.showStandByInstructions();
}

void RecordingJobHost::showUpgradeHint()
{
    record(QStringLiteral("showUpgradeHint"));
    link_.showUpgradeHint();
}

} // namespace olvex::testsupport
