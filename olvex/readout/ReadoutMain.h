#pragma once
// olvex --upload-all: the readout without a window, as a whole program.

namespace olvex::readout {

// Runs the readout the command line asks for and returns the exit status.
// Creates its own application object: call it instead of starting the
// window program. Needs no display.
int runReadout(int argc, char *argv[]);

} // namespace olvex::readout
