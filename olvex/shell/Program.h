#pragma once
// The program assembled: the main window and every window it opens, created
// once, in order, each handed the interfaces it needs. main() runs it; tests
// that work across windows run the same assembly.
#include "castplot/CastPlotWindows.h"
#include "shell/Olvex0.h"

#include <QStringList>

#include <memory>

namespace olvex::shell {

struct AssembledProgram {
    // Before the main window and gone after it: plot windows are its
    // children or the upload window's.
    std::unique_ptr<castplot::CastPlotWindows> castPlots;
    // Owns the other windows (they are its children).
    std::unique_ptr<TOlvexMainForm> mainForm;
    ProgramWindows windows;
};

// Creates the main window first (its creation reads the command line and the
// settings and opens the port), then the others, and hands them to it.
// `currentProbe` and what `services` refers to must outlive the program.
AssembledProgram assembleProgram(const QStringList &arguments, probe::CURRENTPROBE &currentProbe,
                                 const MainFormServices &services);

} // namespace olvex::shell
