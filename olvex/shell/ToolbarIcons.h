#pragma once
// The main window's 12-slot icon list, drawn in code so no image files ship.
#include <QIcon>

namespace olvex::shell {

// The slots of the icon list; the numbers are the list's order.
enum class ToolbarIcon {
    Identify = 0,
    Upgrade = 1,
    PortClosed = 2,
    PortOpen = 3,
    SendFile = 4,
    Capture = 5,
    Capturing = 6,
    StopCast = 7,
    Clock = 8,
    PortParameters = 9,
    Upload = 10,
    Telemetry = 11,
};

QIcon toolbarIcon(ToolbarIcon slot);

// The window icon: a probe on its cable.
QIcon windowIcon();

} // namespace olvex::shell
