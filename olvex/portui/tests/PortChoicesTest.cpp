/*
 * Tests how portChoices builds the list of ports to offer, how a choice changes settings, and how
 * ComPort maps system names to port numbers and back. Each case turns every choice into the
 * settings it would produce and compares them as a list of numbers or paths. The name cases differ
 * between Windows and other systems.
 */
#include "portui/PortChoices.h"

#include <gtest/gtest.h>

#include <vector>

using namespace olvex;
using comms::ComPort;
using portui::PortChoice;
using portui::portChoices;

namespace {

// Settings that name only a port number, with no device path.
comms::PortSettings numbered(int number)
{
    comms::PortSettings settings;
    settings.portNumber = number;
    return settings;
}

comms::PortSettings device(const QString &path, int number = 1)
{
    comms::PortSettings settings = numbered(number);
    settings.devicePath = path;
    return settings;
}

// What settings a choice turns into, written as "n" or "path".
std::vector<QString> chosen(const QList<PortChoice> &choices)
{
    std::vector<QString> result;
    for (const PortChoice &choice : choices) {
        // Starting from number 99 makes a numbered choice that left the number alone show up as
        // "99" instead of the expected number.
        comms::PortSettings settings = numbered(99);
        choice.applyTo(settings);
        // A choice that leaves a device path is written as that path; otherwise it is written as
        // its number.
        result.push_back(settings.devicePath.isEmpty() ? QString::number(settings.portNumber)
                                                       : settings.devicePath);
    }
    return result;
}

struct ChoicesCase {
    const char *name;
    QStringList locations;
    comms::PortSettings current;
    std::vector<QString> expected;
};

} // namespace

TEST(PortChoices, ListTheMachinesPortsAndAlwaysTheConfiguredOne)
{
    const QString com1 = ComPort::systemNameForNumber(1);
    const QString com3 = ComPort::systemNameForNumber(3);
    // In these cases numbered ports come before device paths, in ascending order, and the
    // configured port is always present. If the configured device path is a numbered port's name,
    // it stays a device path and is not listed a second time as a number.
    const std::vector<ChoicesCase> cases = {
        {"system names map back to numbers, others stay devices",
         {com3, "/dev/ttyUSB0", com1},
         numbered(1),
         {"1", "3", "/dev/ttyUSB0"}},
        {"configured number the machine does not list", {com1}, numbered(5), {"1", "5"}},
        {"configured device the machine does not list", {com1}, device("/dev/pts/4"), {"1", "/dev/pts/4"}},
        {"configured device that is a numbered port's name stays as configured",
         {com1, com3},
         device(com1),
         {"3", com1}},
        {"nothing on the machine", {}, numbered(2), {"2"}},
    };
    for (const ChoicesCase &c : cases)
        EXPECT_EQ(chosen(portChoices(c.locations, c.current)), c.expected) << c.name;
}

TEST(PortChoices, ApplyingAChoiceNamesThatPortAndKeepsTheRest)
{
    comms::PortSettings settings = device("/dev/ttyUSB3", 4);
    settings.baudRate = 9600;

    // A numbered choice sets the number and clears the path, and leaves the baud rate alone.
    portui::choiceForLocation(ComPort::systemNameForNumber(7)).applyTo(settings);
    EXPECT_EQ(settings.portNumber, 7);
    EXPECT_TRUE(settings.devicePath.isEmpty());
    EXPECT_EQ(settings.baudRate, 9600);

    // A device choice sets the path but keeps the old number.
    portui::choiceForLocation("/dev/ttyACM0").applyTo(settings);
    EXPECT_EQ(settings.devicePath, "/dev/ttyACM0");
    EXPECT_EQ(settings.portNumber, 7) << "the number is kept for when the path is cleared";
}

TEST(PortChoices, EveryFormOfANumberedPortsNameMapsBackToItsNumber)
{
    struct NameCase {
        QString name;
        int number;
    };
    // A result of 0 means the name is not a numbered port's. On Windows the "\\.\" prefix and
    // lower case are accepted; elsewhere /dev/ttySn maps to n + 1. Trailing text, a bare prefix,
    // other devices and numbers too long to fit all give 0.
    const std::vector<NameCase> cases = {
#ifdef Q_OS_WIN
        {"COM3", 3},         {"\\\\.\\COM3", 3}, {"com3", 3},           {"\\\\.\\COM12", 12},
        {"COM0", 0},         {"COM3x", 0},        {"\\\\.\\pipe\\COM3", 0}, {"COM99999999999", 0},
#else
        {"/dev/ttyS0", 1},   {"/dev/ttyS11", 12}, {"/dev/ttyS", 0},      {"/dev/ttyUSB0", 0},
        {"/dev/ttyS1x", 0},  {"ttyS1", 0},        {"/dev/ttyS99999999999", 0},
#endif
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(ComPort::numberForSystemName(c.name), c.number) << c.name.toStdString();
    // Each number must survive the round trip through its system name, including numbers of two
    // and three digits.
    for (int number : {1, 9, 10, 99, 256})
        EXPECT_EQ(ComPort::numberForSystemName(ComPort::systemNameForNumber(number)), number) << number;
#ifdef Q_OS_WIN
    // Windows opens COM10 and up only by their device names.
    EXPECT_EQ(ComPort::systemNameForNumber(9), "COM9");
    EXPECT_EQ(ComPort::systemNameForNumber(10), "\\\\.\\COM10");
    // The machine lists its ports by device name, the configured one is COM3.
    EXPECT_EQ(chosen(portChoices({"\\\\.\\COM3", "\\\\.\\COM1"}, numbered(3))), (std::vector<QString> {"1", "3"}));
#endif
}
