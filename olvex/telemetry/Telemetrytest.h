#pragma once
// The telemetry test window.
class QDialog;
class QWidget;

namespace olvex::comms {
class PortAccess;
}

namespace olvex::telemetry {

// Creates the telemetry window over the main port. The telemetry test runs
// the port without software flow control (its binary data would be cut by
// XON/XOFF bytes), so the port's software flow is switched off here, once,
// when the window is created; only the port options can switch it on again.
QDialog *createTelemetryWindow(comms::PortAccess &access, QWidget *parent);

} // namespace olvex::telemetry
