/*
 * Builds the entries of the port list. A location the system names becomes a numbered COMn entry
 * when it maps back to a port number in range, and a device entry by path otherwise. The list
 * merges the system's ports with the current settings' port, drops duplicates by system name and
 * sorts numbered entries before devices.
 */
#include "portui/PortChoices.h"

#include <algorithm>

namespace olvex::portui {

namespace {

// The highest port number a system name can map back to.
constexpr int MaxPortNumber = 256;

PortChoice numberedChoice(int number)
{
    const QString systemName = comms::ComPort::systemNameForNumber(number);
    const QString comName = QStringLiteral("COM%1").arg(number);
    // When the system name is just "COM3" the text is "COM3"; otherwise the system name follows in
    // parentheses.
    const QString text = systemName == comName ? comName : QStringLiteral("%1 (%2)").arg(comName, systemName);
    return {systemName, number, QString(), text};
}

PortChoice deviceChoice(const QString &path)
{
    return {path, 0, path, path};
}

} // namespace

void PortChoice::applyTo(comms::PortSettings &settings) const
{
    // A device choice has number 0, so the settings keep their old port number; the path, which is
    // empty for a numbered choice, always replaces the old one.
    if (portNumber > 0)
        settings.portNumber = portNumber;
    settings.devicePath = devicePath;
}

PortChoice choiceForLocation(const QString &systemLocation)
{
    const int number = comms::ComPort::numberForSystemName(systemLocation);
    // A number outside 1 to 256 falls back to a device entry named by the location itself.
    return number > 0 && number <= MaxPortNumber ? numberedChoice(number) : deviceChoice(systemLocation);
}

PortChoice choiceForSettings(const comms::PortSettings &settings)
{
    return settings.devicePath.isEmpty() ? numberedChoice(settings.portNumber)
                                         : deviceChoice(settings.devicePath);
}

QList<PortChoice> portChoices(const QStringList &systemLocations, const comms::PortSettings &current)
{
    // The current settings' entry goes in first, so a listed port they already name keeps their
    // form and the listed duplicate is dropped.
    QList<PortChoice> choices {choiceForSettings(current)};
    for (const QString &location : systemLocations) {
        // Windows lists \\.\COM3 for the port opened as COM3: one choice.
        const PortChoice listedChoice = choiceForLocation(location);
        const bool listed = std::any_of(choices.cbegin(), choices.cend(), [&](const PortChoice &choice) {
            return choice.systemName == listedChoice.systemName;
        });
        if (!listed)
            choices.append(listedChoice);
    }
    std::sort(choices.begin(), choices.end(), [](const PortChoice &a, const PortChoice &b) {
        const bool aNumbered = a.devicePath.isEmpty();
        const bool bNumbered = b.devicePath.isEmpty();
        // Numbered entries sort before devices; within each kind, numbers sort by value and paths
        // by string.
        if (aNumbered != bNumbered)
            return aNumbered;
        return aNumbered ? a.portNumber < b.portNumber : a.devicePath < b.devicePath;
    });
    return choices;
}

} // namespace olvex::portui
