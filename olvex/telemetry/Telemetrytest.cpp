#include "telemetry/Telemetrytest.h"

#include "comms/ComPort.h"
#include "comms/PortAccess.h"
#include "widgets/PendingWindow.h"

namespace olvex::telemetry {

QDialog *createTelemetryWindow(comms::PortAccess &access, QWidget *parent)
{
    access.port().setSoftwareFlow(comms::SoftwareFlow::None);
    return new widgets::PendingWindow(QStringLiteral("Telemetry"), QStringLiteral("Telemetry test"), parent);
}

} // namespace olvex::telemetry
