/*
 * Runs the window-less readout as its own small program. It parses the arguments and reads the
 * port settings, refusing early with exit status 3 or 2. It then drives HeadlessReadout from a
 * core event loop, whose exit code is the readout's status. Progress lines go to stdout and notes
 * to stderr.
 */
#include "readout/ReadoutMain.h"

#include "common/DataLocations.h"
#include "comms/ComPort.h"
#include "readout/HeadlessReadout.h"
#include "readout/Interruption.h"
#include "readout/ReadoutArguments.h"
#include "shell/IniFile.h"
#include "shell/OlvexSettings.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace olvex::readout {

namespace {

void printTo(FILE *stream, const QString &line)
{
    // Each line is flushed as it is written, so stdout and stderr lines keep their order when both
    // go to one console.
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The port as the window would open it: the settings file's port and
// speed, unless the command line names them. The file is only read.
std::optional<comms::PortSettings> readoutPortSettings(const QString &settingsFile, const ReadoutOptions &options,
                                                       QString *error)
{
    shell::OlvexSettings given;
    if (options.baudRate)
        given.baudRate = *options.baudRate;
    if (options.portNumber)
        given.portNumber = *options.portNumber;
    if (options.devicePath)
        given.devicePath = *options.devicePath;
    const shell::IniFile ini(settingsFile);
    // The flags tell readSettings which values the command line already gave: the speed, and a
    // port given either as a number or as a path.
    const shell::SettingsReading reading = shell::readSettings(
        ini, given, {options.baudRate.has_value(), options.portNumber || options.devicePath});
    if (reading.error) {
        *error = settingsFile + QStringLiteral(": ") + QString::fromLocal8Bit(reading.error->what());
        return std::nullopt;
    }
    const shell::OlvexSettings &read = reading.settings;
    comms::PortSettings port;
    port.baudRate = read.baudRate;
    port.portNumber = read.portNumber;
    port.devicePath = read.devicePath;
    return shell::withFlowControl(port, read.portFlowControl, read.portSwControl);
}

} // namespace

int runReadout(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    useStartingConsole();
    const auto progress = [](const QString &line) { printTo(stdout, line); };
    const auto note = [](const QString &line) { printTo(stderr, line); };

    const ReadoutArguments arguments = parseReadoutArguments(QCoreApplication::arguments());
    if (!arguments.options) {
        note(arguments.error);
        note(readoutUsage());
        return int(ReadoutExit::BadArguments);
    }
    const files::DataLocations &data = files::programDataLocations();
    QString settingsError;
    const std::optional<comms::PortSettings> settings =
        readoutPortSettings(data.settingsFile(), *arguments.options, &settingsError);
    if (!settings) {
        note(settingsError);
        // A broken settings file leaves no port to open, so it ends like a port failure.
        return int(ReadoutExit::NoProbe);
    }
    comms::ComPort port;
    port.setSettings(*settings);
    HeadlessReadout readout(port, data, *arguments.options, {progress, note});
    // Queued, so the loop is told to exit only after finish has returned.
    QObject::connect(&readout, &HeadlessReadout::finished, &app, [](int status) { QCoreApplication::exit(status); },
                     Qt::QueuedConnection);
    onInterruption([&readout] { readout.interrupt(); });
    // start runs once the event loop is running, so its finished signal can reach the loop.
    QTimer::singleShot(0, &readout, &HeadlessReadout::start);
    const int status = app.exec();
    // Closed after the loop ends, while the readout object still exists.
    port.close();
    return status;
}

} // namespace olvex::readout
