/*
 * Refusal checks that look only at their arguments. Each returns the error text for the caller to
 * show, or nothing.
 */
#include "probe/LaunchRules.h"

#include "common/Text.h"

namespace olvex::probe {

namespace {

const QString PleaseOpenPort = QStringLiteral("Please open port first");

} // namespace

std::optional<QString> jobRefusal(ProbeJob job, bool portOpen)
{
    if (portOpen)
        return std::nullopt;
    // With the port closed, stopping a cast gets its own text, and every other job is asked to
    // open the port.
    return job == ProbeJob::StopCast ? QStringLiteral("Not connected!") : PleaseOpenPort;
}

std::optional<QString> unattendedCastRefusal(int probeType)
{
    if (probeType == 0)
        return QStringLiteral("Identify probe!");
    if (probeType == 411 || probeType == 412 || probeType == 413)
        return QStringLiteral("Remote Unattended function setup not supported");
    return std::nullopt;
}

std::optional<QString> castUploadRefusal(bool portOpen, int probeType, const QByteArray &fwVersionText)
{
    if (!portOpen)
        return PleaseOpenPort;
    // Only a 412 gets the firmware check: a version read as 7.0 is refused, and 7.1 passes.
    if (probeType == 412 && text::toLocaleFloat(fwVersionText) < 7.1)
        return QStringLiteral("This function requires firmware version 7.1 or later");
    return std::nullopt;
}

std::optional<QString> telemetryRefusal(bool portOpen)
{
    return portOpen ? std::nullopt : std::optional<QString>(PleaseOpenPort);
}

} // namespace olvex::probe
