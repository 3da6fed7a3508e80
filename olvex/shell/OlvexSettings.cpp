/*
 * Moves the program's settings between an IniFile and an OlvexSettings value, and turns the two
 * flow keys into port settings. readSettings starts from the caller's values and overwrites them
 * key by key. It stops at a font colour that cannot be converted. writeSettings sets every key,
 * but can copy the file's own port back in place of the one in use. withFlowControl needs no file
 * and works on the values alone.
 */
#include "shell/OlvexSettings.h"

#include "shell/IniFile.h"

namespace olvex::shell {

namespace {

const QString TerminalFontSection = QStringLiteral("TerminalFont");
const QString TerminalSection = QStringLiteral("Terminal");
const QString ComPortSection = QStringLiteral("ComPort");

} // namespace

SettingsReading readSettings(const IniFile &ini, OlvexSettings current, CommandLineChoices given)
{
    SettingsReading reading {current, std::nullopt};
    OlvexSettings &s = reading.settings;
    s.fontName = ini.readString(TerminalFontSection, QStringLiteral("Name"), s.fontName);
    // The colour is the only key read here whose conversion can throw. On failure the reading
    // returns at once, so the background, port, size and flow keys keep the values of `current`,
    // while fontName has already been replaced.
    try {
        s.fontColor = stringToColor(
            ini.readString(TerminalFontSection, QStringLiteral("Color"), colorToString(s.fontColor)));
    } catch (const text::ConversionError &error) {
        reading.error = error;
        return reading;
    }
    s.backgroundColor =
        ColorValue(ini.readInteger(TerminalSection, QStringLiteral("Color"), int(s.backgroundColor)));
    // The fallbacks of the port keys are fixed (9600, port 1, no device) rather than taken from
    // `current`. A value the command line gave is kept only because its key is then not read at
    // all.
    if (!given.baudRate)
        s.baudRate = ini.readInteger(ComPortSection, QStringLiteral("Baudrate"), 9600);
    if (!given.port) {
        s.portNumber = ini.readInteger(ComPortSection, QStringLiteral("PortNumber"), 1);
        s.devicePath = ini.readString(ComPortSection, QStringLiteral("Device"), QString());
    }
    s.fontSize = ini.readInteger(TerminalFontSection, QStringLiteral("Size"), s.fontSize);
    s.portFlowControl = ini.readInteger(ComPortSection, QStringLiteral("PortFlowControl"), 1);
    s.portSwControl = ini.readInteger(ComPortSection, QStringLiteral("PortSWControl"), 0);
    // The flag is stored as an integer; any non-zero value reads as true.
    s.reopenOnReturn = ini.readInteger(ComPortSection, QStringLiteral("ReopenOnReturn"), 1) != 0;
    return reading;
}

void writeSettings(IniFile &ini, const OlvexSettings &s, PortToSave port)
{
    ini.writeString(TerminalFontSection, QStringLiteral("Name"), s.fontName);
    ini.writeString(TerminalFontSection, QStringLiteral("Color"), colorToString(s.fontColor));
    ini.writeInteger(TerminalSection, QStringLiteral("Color"), int(s.backgroundColor));
    ini.writeInteger(TerminalFontSection, QStringLiteral("Size"), s.fontSize);
    ini.writeInteger(ComPortSection, QStringLiteral("Baudrate"), s.baudRate);
    // With FromFile the port number and device are read from the file and written back unchanged,
    // so a port given for this run leaves the saved one alone. A file without them gets 1 and an
    // empty device.
    const bool current = port == PortToSave::Current;
    const int portNumber =
        current ? s.portNumber : ini.readInteger(ComPortSection, QStringLiteral("PortNumber"), 1);
    const QString device =
        current ? s.devicePath : ini.readString(ComPortSection, QStringLiteral("Device"), QString());
    ini.writeInteger(ComPortSection, QStringLiteral("PortNumber"), portNumber);
    ini.writeInteger(ComPortSection, QStringLiteral("PortFlowControl"), s.portFlowControl);
    ini.writeInteger(ComPortSection, QStringLiteral("PortSWControl"), s.portSwControl);
    ini.writeString(ComPortSection, QStringLiteral("Device"), device);
    ini.writeInteger(ComPortSection, QStringLiteral("ReopenOnReturn"), s.reopenOnReturn ? 1 : 0);
}

comms::PortSettings withFlowControl(comms::PortSettings port, int portFlowControl, int portSwControl)
{
    // Worked cases: (0, x) clears both kinds of flow. (1, 0) sets the hardware pair and leaves
    // software flow as it was. (1, 2) clears hardware flow and casts 2 to SoftwareFlow. (1, 7)
    // clears hardware flow and leaves software flow unchanged.
    if (portFlowControl <= 0) {
        port.hardwareFlow = {};
        port.softwareFlow = comms::SoftwareFlow::None;
    } else if (portSwControl <= 0) {
        port.hardwareFlow = {false, true};
    } else {
        port.hardwareFlow = {};
        if (portSwControl <= 3)
            port.softwareFlow = static_cast<comms::SoftwareFlow>(portSwControl);
    }
    return port;
}

} // namespace olvex::shell
