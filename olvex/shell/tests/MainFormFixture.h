/*
 * Gives each test a fresh temporary directory, a running probe simulator, and scripted message and
 * file services. `create` hands all of these to every `TOlvexMainForm` it builds, so a test can
 * read back the messages shown and the settings file the window writes. Derived fixtures must call
 * this `SetUp` first, because `create` needs the directory and the running simulator. The static
 * helpers read status-bar panels, actions and terminal rows by object name.
 */
#pragma once
// A main window on the probe simulator, with scripted message boxes and file
// dialogs and a temporary program directory.
#include "probe/CurrentProbe.h"
#include "shell/Olvex0.h"
#include "terminal/TerminalView.h"
#include "terminal/VtEmulator.h"
#include "testsupport/NamedChild.h"
#include "testsupport/ScriptedFiles.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestApplication.h"
#include "testsupport/TestFiles.h"

#include <probesim/ProbeSimulator.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace olvex::shelltest {

using olvex::shell::TOlvexMainForm;

class MainFormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureApplication();
        // ASSERT inside SetUp stops the test before any form is built on a missing directory.
        ASSERT_TRUE(dir.isValid());
        std::string error;
        // On failure, start fills the error string, and it is streamed into the failure message.
        ASSERT_TRUE(simulator.start(&error)) << error;
    }

    QString simulatorPath() const { return QString::fromStdString(simulator.devicePath()); }
    QString iniPath() const { return dir.filePath("Olvex.ini"); }

    void writeIni(const QByteArray &contents) { testsupport::writeFile(iniPath(), contents); }
    QByteArray readIni() const { return testsupport::readFile(iniPath()); }

    std::unique_ptr<TOlvexMainForm> create(QStringList arguments)
    {
        // The list then reads like a real command line whose first entry is the program itself.
        arguments.prepend("olvex");
        return std::make_unique<TOlvexMainForm>(
            arguments, currentProbe,
            shell::MainFormServices {messages, files,
                                     olvex::files::DataLocations::inOneDirectory(dir.path())});
    }

    std::unique_ptr<TOlvexMainForm> createOnSimulator(QStringList arguments = {})
    {
        return create(QStringList {"--device", simulatorPath()} + arguments);
    }

    static QString panel(TOlvexMainForm &form, const char *name)
    {
        return testsupport::namedChild<QLabel>(form, QLatin1String(name)).text();
    }

    static QString screenText(terminal::TerminalView &terminal)
    {
        QString text;
        // Joins every emulator row with a newline, so `contains` can find text anywhere on the
        // screen.
        for (int row = 0; row < terminal::VtEmulator::Rows; ++row)
            text += terminal.emulator()->rowText(row) + QLatin1Char('\n');
        return text;
    }

    static QAction *action(TOlvexMainForm &form, const char *name)
    {
        return &testsupport::namedChild<QAction>(form, QLatin1String(name));
    }

    QTemporaryDir dir;
    testsupport::ScriptedMessages messages;
    testsupport::ScriptedFiles files;
    // Passed by reference to each form, so tests set probe state before triggering and read it
    // back afterwards.
    olvex::probe::CURRENTPROBE currentProbe;
    probesim::ProbeSimulator simulator;
};

} // namespace olvex::shelltest
