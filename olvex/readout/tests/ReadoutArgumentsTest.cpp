/*
 * Checks parseReadoutArguments against a table of command lines, some accepted and some refused,
 * then checks the fields it fills from one full line. A refusal is checked by looking for a phrase
 * inside the error text, so each expected reason is a fragment and not the whole message. An
 * accepted line must give options, and its error is printed to explain any failure.
 */
#include "readout/ReadoutArguments.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace olvex::readout;

TEST(ReadoutArguments, TakesTheReadoutLineAndRefusesEverythingElseWithAReason)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    struct Case {
        QStringList arguments;
        // Matched as a substring of the parse error, so only the telling part of the message is
        // written here.
        const char *refusal; // nullptr: accepted
    };
    const Case cases[] = {
        {{"--upload-all", d}, nullptr},
        {{"--upload-all", d, "--device", "/dev/ttyUSB0", "-b", "9600", "--prefix", "LAKE"}, nullptr},
        {{"-p", "3", "--upload-all", d}, nullptr},
        {{"--upload-all"}, "--upload-all needs a value"},
        {{"--upload-all", d + "/missing"}, "Not a directory"},
        {{"--upload-all", d, "-p", "3", "--device", "/dev/x"}, "not both"},
        {{"--upload-all", d, "-b", "12345"}, "Not a valid baud rate"},
        {{"--upload-all", d, "-p", "zero"}, "Not a port number"},
        {{"--upload-all", d, "--prefix", "a/b"}, "Not a file-name prefix"},
        {{"--upload-all", d, "--admin"}, "Unknown argument: --admin"},
        {{"--device", "/dev/x"}, "DIR is missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The program name is put first because the parser is given the whole argument list, the
        // same way it gets it from the command line.
        const ReadoutArguments parsed = parseReadoutArguments(QStringList {"olvex"} + c.arguments);
        if (!c.refusal) {
            EXPECT_TRUE(parsed.options) << parsed.error.toStdString();
        } else {
            EXPECT_FALSE(parsed.options);
            EXPECT_TRUE(parsed.error.contains(QString::fromLatin1(c.refusal))) << parsed.error.toStdString();
        }
    }
    const ReadoutArguments full = parseReadoutArguments(
        {"olvex", "--upload-all", d, "--device", "/dev/ttyUSB0", "-b", "9600", "--prefix", "LAKE"});
    ASSERT_TRUE(full.options);
    // The directory is stored as an absolute path, whatever form was given.
    EXPECT_EQ(full.options->directory, QDir(d).absolutePath());
    EXPECT_EQ(full.options->devicePath, QString("/dev/ttyUSB0"));
    EXPECT_EQ(full.options->baudRate, 9600);
    EXPECT_EQ(full.options->prefix, "LAKE");
}
