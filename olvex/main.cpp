// olvex: the probe terminal.
#include "acquisition/Remote0.h"
#include "acquisition/TimeSel0.h"
#include "castplot/CastPlotWindows.h"
#include "castupload/ElaboraCast.h"
#include "common/DataLocations.h"
#include "common/Messages.h"
#include "probe/CurrentProbe.h"
#include "probe/Deploy0.h"
#include "probe/car0.h"
#include "probe/mansel0.h"
#include "readout/ReadoutArguments.h"
#include "readout/ReadoutMain.h"
#include "shell/About0.h"
#include "shell/FontDialog1.h"
#include "shell/Olvex0.h"
#include "shell/QtDialogs.h"
#include "shell/colord0.h"
#include "shell/help0.h"
#include "telemetry/Telemetrytest.h"

#include <QApplication>

#include <exception>

using namespace olvex;

int main(int argc, char *argv[])
{
    // A readout without a window needs no display: decided before any
    // application object exists.
    if (readout::asksForReadout(argc, argv))
        return readout::runReadout(argc, argv);
    QApplication app(argc, argv);
    shell::QtMessageSink messages;
    try {
        QApplication::setApplicationName(ApplicationTitle);
        app.setProperty("helpFile", QStringLiteral("olvex.rtf"));

        probe::CURRENTPROBE CurrentProbe;
        shell::QtFileChooser files;
        const files::DataLocations &data = files::programDataLocations();
        // Before the main window: plot windows are its children or the upload window's.
        castplot::CastPlotWindows castPlots(messages, files);
        shell::MainFormServices services {messages, files, data};

        // Every window is created once, the main window first: its creation
        // reads the command line and the settings and opens the port. The
        // others reach the port and the probe jobs only through the
        // interfaces handed to them here.
        shell::TOlvexMainForm mainForm(QApplication::arguments(), CurrentProbe, services);
        comms::PortAccess &portAccess = mainForm.portAccess();
        shell::ProgramWindows windows;
        windows.referenceEditor = new probe::TFormDeploy(messages, files, data, &mainForm);
        windows.upgradeHint = new probe::TCaronte(CurrentProbe, messages, data, &mainForm);
        windows.help =
            new shell::THelpForm(messages, data.readablePath(QStringLiteral("Olvex.rtf")), &mainForm);
        windows.about = new shell::TAboutBox(&mainForm);
        windows.manualSelection = new probe::TManualSel(CurrentProbe, messages, &mainForm);
        windows.timeSelect =
            new acquisition::TTimeSelect(mainForm.jobLauncher(), CurrentProbe, messages, &mainForm);
        windows.colors = new shell::TColorDialog16(mainForm.terminalView(), &mainForm);
        windows.remote = new acquisition::TRemote(mainForm.jobLauncher(), CurrentProbe, messages, &mainForm);
        auto *castUpload = new castupload::TLetturaCast(portAccess, CurrentProbe, messages, files, &mainForm);
        castUpload->setCastPlotter(&castPlots);
        windows.castUpload = castUpload;
        windows.castPlotter = &castPlots;
        windows.telemetry =
            telemetry::createTelemetryWindow(portAccess, messages, data.writableDirectory(), &mainForm);
        windows.font = new shell::TTerminalFontDialog(mainForm.terminalView(), &mainForm);
        mainForm.setProgramWindows(windows);

        mainForm.show();
        return app.exec();
    } catch (const std::exception &error) {
        messages::showException(messages, error);
        return 1;
    }
}
