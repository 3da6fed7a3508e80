#pragma once
// The settings kept in "Olvex.ini": the terminal's look and the port, read
// at start-up and written back at exit, in the file's key order.
#include "common/Text.h"
#include "comms/ComPort.h"
#include "shell/ColorNames.h"

#include <QString>

#include <optional>

namespace olvex::shell {

class IniFile;

struct OlvexSettings {
    QString fontName;
    ColorValue fontColor = 0;
    ColorValue backgroundColor = 0;
    int fontSize = 0;
    qint32 baudRate = 9600;
    int portNumber = 1;
    QString devicePath; // names the device instead of portNumber when not empty
    // 0: no flow control; 1 or more: on (the port's flow state).
    int portFlowControl = 1;
    // 0: hardware flow control; 1 receive, 2 transmit, 3 both: software.
    int portSwControl = 0;
    // Reopen the port when its device returns after a loss.
    bool reopenOnReturn = true;
};

// What the command line set already; those keys are not read.
struct CommandLineChoices {
    bool baudRate = false;
    bool port = false; // the port number or the device
};

struct SettingsReading {
    // Complete when `error` is empty. Otherwise the font colour was neither
    // a colour name nor a number, and only `fontName`, read before it, was
    // taken from the file.
    OlvexSettings settings;
    std::optional<text::ConversionError> error;
};

// Reads the file over `current`: absent keys, and values that are not
// numbers, keep the current value. Absent flow keys mean the port's designed
// handshake, RTS/CTS without software flow.
SettingsReading readSettings(const IniFile &ini, OlvexSettings current, CommandLineChoices given);

// Which port the file keeps.
enum class PortToSave {
    Current,  // the port in use
    FromFile, // the one the file names: the port in use was given for this run only
};

// Sets every key of `settings` in `ini` (which the caller then saves).
void writeSettings(IniFile &ini, const OlvexSettings &settings, PortToSave port);

// The port settings with the flow control the two flow keys choose:
//   PortFlowControl <= 0: no hardware or software flow control;
//   PortSWControl <= 0: exactly RTS/CTS, software flow unchanged;
//   PortSWControl 1 to 3: no hardware flow, software flow on receive,
//   transmit or both; any other value: no hardware flow, software unchanged.
comms::PortSettings withFlowControl(comms::PortSettings port, int portFlowControl, int portSwControl);

} // namespace olvex::shell
