// olvex: the probe terminal.
#include "acquisition/Remote0.h"
#include "acquisition/TimeSel0.h"
#include "castupload/ElaboraCast.h"
#include "common/Files.h"
#include "common/Messages.h"
#include "probe/CurrentProbe.h"
#include "probe/Deploy0.h"
#include "probe/car0.h"
#include "probe/mansel0.h"
#include "shell/Olvex0.h"
#include "shell/QtDialogs.h"
#include "telemetry/Telemetrytest.h"
#include "widgets/PendingWindow.h"

#include <QApplication>

#include <exception>

using namespace olvex;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    shell::QtMessageSink messages;
    try {
        QApplication::setApplicationName(ApplicationTitle);
        app.setProperty("helpFile", QStringLiteral("olvex.rtf"));

        probe::CURRENTPROBE CurrentProbe;
        shell::QtFileChooser files;
        shell::MainFormServices services {messages, files, files::executableDirectory()};

        // Every window is created once, the main window first: its creation
        // reads the command line and the settings and opens the port. The
        // others reach the port and the probe jobs only through the
        // interfaces handed to them here.
        shell::TOlvexMainForm mainForm(QApplication::arguments(), CurrentProbe, services);
        comms::PortAccess &portAccess = mainForm.portAccess();
        const auto pending = [&](const char *name, const QString &caption) {
            return new widgets::PendingWindow(QLatin1String(name), caption, &mainForm);
        };
        shell::ProgramWindows windows;
        windows.referenceEditor =
            new probe::TFormDeploy(messages, files, files::executableDirectory(), &mainForm);
        new probe::TCaronte(CurrentProbe, messages, files::executableDirectory(), &mainForm);
        windows.help = pending("HelpForm", QStringLiteral("Help"));
        windows.about = pending("AboutBox", QStringLiteral("About"));
        windows.manualSelection = new probe::TManualSel(CurrentProbe, messages, &mainForm);
        windows.timeSelect =
            new acquisition::TTimeSelect(mainForm.jobLauncher(), CurrentProbe, messages, &mainForm);
        windows.colors = pending("ColorDialog16", QStringLiteral("Color"));
        windows.remote = new acquisition::TRemote(mainForm.jobLauncher(), CurrentProbe, messages, &mainForm);
        windows.castUpload =
            new castupload::TLetturaCast(portAccess, CurrentProbe, messages, files, &mainForm);
        windows.telemetry = telemetry::createTelemetryWindow(portAccess, messages, &mainForm);
        windows.font = pending("FontDialog1", QStringLiteral("Font"));
        mainForm.setProgramWindows(windows);

        mainForm.show();
        return app.exec();
    } catch (const std::exception &error) {
        messages::showException(messages, error);
        return 1;
    }
}
