// olvex: the probe terminal.
#include "common/DataLocations.h"
#include "common/Messages.h"
#include "probe/CurrentProbe.h"
#include "readout/ReadoutArguments.h"
#include "readout/ReadoutMain.h"
#include "shell/Program.h"
#include "shell/QtDialogs.h"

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
    // The sink is made outside the try so the catch can still use it to show the exception.
    shell::QtMessageSink messages;
    try {
        QApplication::setApplicationName(ApplicationTitle);
        app.setProperty("helpFile", QStringLiteral("olvex.rtf"));

        // The probe, the chooser and the services are locals of the try, so they live until
        // app.exec returns.
        probe::CURRENTPROBE CurrentProbe;
        shell::QtFileChooser files;
        const shell::MainFormServices services {messages, files, files::programDataLocations()};
        const shell::AssembledProgram program =
            shell::assembleProgram(QApplication::arguments(), CurrentProbe, services);
        program.mainForm->show();
        return app.exec();
    } catch (const std::exception &error) {
        // An exception thrown while the program is assembled or running is shown through the sink,
        // and the program exits with 1.
        messages::showException(messages, error);
        return 1;
    }
}
