/*
 * Builds the window set in one fixed order. The plot-window collection comes first, then the main
 * window, whose constructor does the port and settings work. Each secondary window follows,
 * parented to the main window. Finally all of them are copied into the main window at once.
 */
#include "shell/Program.h"

#include "acquisition/Remote0.h"
#include "acquisition/TimeSel0.h"
#include "castupload/ElaboraCast.h"
#include "probe/Deploy0.h"
#include "probe/car0.h"
#include "probe/mansel0.h"
#include "shell/About0.h"
#include "shell/colord0.h"
#include "shell/help0.h"
#include "telemetry/Telemetrytest.h"

namespace olvex::shell {

AssembledProgram assembleProgram(const QStringList &arguments, probe::CURRENTPROBE &currentProbe,
                                 const MainFormServices &services)
{
    MessageSink &messages = services.messages;
    FileChooser &files = services.files;
    const files::DataLocations &data = services.dataLocations;

    AssembledProgram program;
    // Made before the main window because both the upload window and windows.castPlotter point at
    // it; the unique_ptr keeps it outside Qt's parent ownership.
    program.castPlots = std::make_unique<castplot::CastPlotWindows>(messages, files);
    program.mainForm = std::make_unique<TOlvexMainForm>(arguments, currentProbe, services);
    TOlvexMainForm &mainForm = *program.mainForm;
    // The others reach the port, the link and the probe jobs only through
    // the interfaces handed to them here.
    comms::PortAccess &portAccess = mainForm.portAccess();
    ProgramWindows &windows = program.windows;
    // Each window takes &mainForm as its Qt parent, so it is deleted with the main window; the
    // pointers in `windows` do not own anything.
    windows.referenceEditor = new probe::TFormDeploy(messages, files, data, &mainForm);
    windows.upgradeHint =
        new probe::TCaronte(currentProbe, portAccess.linkOwner(), messages, data, &mainForm);
    windows.help = new THelpForm(messages, data.readablePath(QStringLiteral("Olvex.rtf")), &mainForm);
    windows.about = new TAboutBox(&mainForm);
    windows.manualSelection = new probe::TManualSel(currentProbe, messages, &mainForm);
    // Time selection and remote casts start probe jobs through the launcher and get no port
    // access.
    windows.timeSelect =
        new acquisition::TTimeSelect(mainForm.jobLauncher(), &mainForm);
    windows.colors = new TColorDialog16(mainForm.terminalView(), &mainForm);
    windows.remote = new acquisition::TRemote(mainForm.jobLauncher(), currentProbe, messages, &mainForm);
    // The upload window also gets the plotter before it is stored, so plots it opens share the
    // collection that "Plot cast file…" uses.
    auto *castUpload = new castupload::TLetturaCast(portAccess, currentProbe, messages, files, &mainForm);
    castUpload->setCastPlotter(program.castPlots.get());
    windows.castUpload = castUpload;
    windows.castPlotter = program.castPlots.get();
    windows.telemetry =
        telemetry::createTelemetryWindow(portAccess, messages, data.writableDirectory(), &mainForm);
    // Handed over only now, after every window exists, so the main window's construction above
    // could not reach any of them.
    mainForm.setProgramWindows(windows);
    return program;
}

} // namespace olvex::shell
