/*
 * Checks a readout command line and turns it into ReadoutOptions, or into a reason for refusing
 * it. Every argument after the program name must be a known option followed by its value. The
 * directory must exist and becomes absolute; --device and -p exclude each other.
 */
#include "readout/ReadoutArguments.h"

#include "shell/CommandLine.h"

#include <QDir>
#include <QFileInfo>

namespace olvex::readout {

namespace {

const QString ReadoutSwitch = QStringLiteral("--upload-all");
const QStringList KnownOptions {ReadoutSwitch, QStringLiteral("--device"), QStringLiteral("-p"), QStringLiteral("-b"),
                                QStringLiteral("--prefix")};

std::optional<int> positiveNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Zero, negative and non-numeric text all give nullopt, so "-p 0" is refused.
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

ReadoutArguments refused(const QString &why)
{
    return {std::nullopt, why};
}

} // namespace

bool asksForReadout(int argc, char *argv[])
{
    const QByteArray readoutSwitch = ReadoutSwitch.toLatin1();
    // Skips the program name and needs an exact match, so "--upload-all=DIR" does not count.
    for (int i = 1; i < argc; ++i) {
        if (readoutSwitch == argv[i])
            return true;
    }
    return false;
}

ReadoutArguments parseReadoutArguments(const QStringList &arguments)
{
    ReadoutOptions options;
    std::optional<QString> directory;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        if (!KnownOptions.contains(name))
            return refused(QStringLiteral("Unknown argument: %1").arg(name));
        if (i + 1 >= arguments.size())
            return refused(QStringLiteral("%1 needs a value").arg(name));
        // The next argument is always taken as the value, even if it looks like an option:
        // "--prefix --device" makes "--device" the prefix.
        const QString &value = arguments[++i];
        if (name == ReadoutSwitch) {
            // A repeated option keeps its last value.
            directory = value;
        } else if (name == QStringLiteral("--device")) {
            options.devicePath = value;
        } else if (name == QStringLiteral("-p")) {
            options.portNumber = positiveNumber(value);
            if (!options.portNumber)
                return refused(QStringLiteral("Not a port number: %1").arg(value));
        } else if (name == QStringLiteral("-b")) {
            options.baudRate = positiveNumber(value);
            if (!options.baudRate || !shell::isAcceptedBaudRate(*options.baudRate))
                return refused(QStringLiteral("Not a valid baud rate: %1").arg(value));
        } else {
            // Slashes are refused so the prefix cannot lead cast files out of the directory.
            if (value.isEmpty() || value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\')))
                return refused(QStringLiteral("Not a file-name prefix: %1").arg(value));
            options.prefix = value;
        }
    }
    if (!directory)
        return refused(QStringLiteral("%1 DIR is missing").arg(ReadoutSwitch));
    if (options.devicePath && options.portNumber)
        return refused(QStringLiteral("Give --device or -p, not both"));
    if (!QFileInfo(*directory).isDir())
        return refused(QStringLiteral("Not a directory: %1").arg(*directory));
    // A relative directory is resolved against the current directory.
    options.directory = QDir(*directory).absolutePath();
    return {options, QString()};
}

QString readoutUsage()
{
    return QStringLiteral(
        "Usage: olvex --upload-all DIR [--device PATH | -p N] [-b BAUD] [--prefix P]\n"
        "Reads out every cast of the probe on the port that is not complete in DIR,\n"
        "into files named P0001.txt, P0002.txt, ... (P is CAST unless given).\n"
        "The port and speed are those of Olvex.ini unless given.\n"
        "Exit status: 0 every cast complete, 1 some cast partial or failed,\n"
        "2 no probe answered or the port cannot be opened, 3 bad arguments.\n");
}

} // namespace olvex::readout
