/*
 * Implements the JobHost calls of the probe link. Each call is wrapped in runOnThreadOf, so a call
 * from a job's thread runs on the window thread, where the port, reply channel, presenter and
 * probe record are used, and returns only after it has run there. Because the caller waits, the
 * lambdas can capture arguments and locals by reference. The reply channel is built on the same
 * port and the link's own reply state, so the matcher's deliveries land in the state the jobs
 * poll.
 */
#include "probe/ProbeLink.h"

#include "common/WindowThread.h"
#include "comms/ComPort.h"
#include "probe/CurrentProbe.h"
#include "probe/TrafficLog.h"

namespace olvex::probe {

// replyState_ is declared before replyChannel_, so it already exists when the channel is handed a
// reference to it.
ProbeLink::ProbeLink(comms::ComPort &port, CURRENTPROBE &probe, MessageSink &messages,
                     files::DataLocations dataLocations, LinkPresenter &presenter, QObject *parent)
    : QObject(parent), port_(port), probe_(probe), messages_(messages),
      dataLocations_(std::move(dataLocations)), presenter_(presenter), replyChannel_(port, replyState_)
{ }

void ProbeLink::armReplyMatcher(const QByteArray &start, const QByteArray &end, bool include)
{
    // Arming also clears the previous step's outcome in the reply state (see
    // ProbeReplyChannel::arm).
    runOnThreadOf(this, [&] { replyChannel_.arm(start, end, include); });
}

bool ProbeLink::writeToPort(const QByteArray &bytes)
{
    return runOnThreadOf(this, [&] { return port_.write(bytes); });
}

void ProbeLink::setReplyTimerRunning(bool running)
{
    runOnThreadOf(this, [&] { replyChannel_.setTimerRunning(running); });
}

bool ProbeLink::isUpgradeCommandEnabled()
{
    return runOnThreadOf(this, [&] { return presenter_.isUpgradeCommandEnabled(); });
}

void ProbeLink::setUpgradeCommandEnabled(bool enabled)
{
    runOnThreadOf(this, [&] { presenter_.setUpgradeCommandEnabled(enabled); });
}

void ProbeLink::setProbeCommandsEnabled(bool enabled)
{
    runOnThreadOf(this, [&] { presenter_.setProbeCommandsEnabled(enabled); });
}

void ProbeLink::setTerminalInputEnabled(bool enabled)
{
    runOnThreadOf(this, [&] { presenter_.setTerminalInputEnabled(enabled); });
}

void ProbeLink::ShowStandBy()
{
    runOnThreadOf(this, [&] { presenter_.ShowStandBy(); });
}

void ProbeLink::EndStandBy()
{
    runOnThreadOf(this, [&] { presenter_.EndStandBy(); });
}

void ProbeLink::startTrafficLog(const QString &fileName)
{
    runOnThreadOf(this, [&] {
        trafficlog::start(port_.trace(), dataLocations_.writableDirectory(), fileName, messages_);
    });
}

void ProbeLink::stopTrafficLog()
{
    runOnThreadOf(this, [&] { trafficlog::stop(port_.trace()); });
}

// The outcome is reported as the port's state, so callers need not know which branch ran.
bool ProbeLink::TogglePort()
{
    return runOnThreadOf(this, [&] {
        if (port_.isOpen()) {
            // The presenter refused to let the port go. The port is still open, so the call
            // returns true, and portStateChanged is not raised because nothing changed.
            if (!presenter_.releasePort())
                return true;
            port_.close();
        } else if (!port_.open()) {
            messages::error(messages_, QStringLiteral("Cannot open port"));
        }
        presenter_.portStateChanged();
        return port_.isOpen();
    });
}

void ProbeLink::setIdentified()
{
    // The record is written here on the window thread, so a job never writes it from its own
    // thread.
    runOnThreadOf(this, [&] { probe_.SetIdentified(1); });
}

void ProbeLink::showManualSelection()
{
    runOnThreadOf(this, [&] { presenter_.showManualSelection(); });
}

void ProbeLink::showStandByInstructions()
{
    runOnThreadOf(this, [&] { presenter_.showStandByInstructions(); });
}

void ProbeLink::showUpgradeHint()
{
    runOnThreadOf(this, [&] { presenter_.showUpgradeHint(); });
}

} // namespace olvex::probe
