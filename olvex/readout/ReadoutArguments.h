#pragma once
// The command line of a readout without a window:
//   olvex --upload-all DIR [--device PATH | -p N] [-b BAUD] [--prefix P]
#include <QString>
#include <QStringList>

#include <optional>

namespace olvex::readout {

struct ReadoutOptions {
    QString directory;                 // where the cast files go; exists
    std::optional<QString> devicePath; // else the port of "Olvex.ini"
    std::optional<int> portNumber;
    std::optional<int> baudRate;
    QString prefix = QStringLiteral("CAST");
};

struct ReadoutArguments {
    std::optional<ReadoutOptions> options;
    QString error; // why the line was refused, when `options` is empty
};

// True when the program's arguments ask for a readout.
bool asksForReadout(int argc, char *argv[]);

// Reads a readout command line; every argument must belong to it.
ReadoutArguments parseReadoutArguments(const QStringList &arguments);

// The usage text, printed with a refused command line.
QString readoutUsage();

} // namespace olvex::readout
