#pragma once
// Ctrl+C (and a polite termination request) for a program without a window:
// `handler` runs on the thread that installed it, from its event loop, never
// inside the signal itself.
#include <functional>

namespace olvex::readout {

// A window program on Windows has no console: its lines go to the console it
// was started from, when there is one. Does nothing elsewhere.
void useStartingConsole();

// Installs the handler for the rest of the program's life. Call once, from
// the thread whose event loop should run it, after the application object
// exists.
void onInterruption(std::function<void()> handler);

} // namespace olvex::readout
