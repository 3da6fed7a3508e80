/*
 * Checks the main window's start-up, terminal, port options, settings file and commands against
 * the simulator. Each test builds a form through the fixture and drives it by triggering named
 * actions or calling its methods. It then checks status-bar panels, action states, the scripted
 * messages, and the settings file bytes. Settings are read when the form is created and written
 * when it is destroyed with the port open. Tests therefore write the file before `create` and read
 * it after `reset`.
 */
#include "MainFormFixture.h"
#include "castplot/CastPlot.h"
#include "castplot/CastPlotWindows.h"
#include "testsupport/ModalAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace olvex;
using MainFormTest = olvex::shelltest::MainFormFixture;
using olvex::shell::TOlvexMainForm;

TEST_F(MainFormTest, OpensTheSimulatedProbeAndShowsThePortInTheStatusBar)
{
    auto form = createOnSimulator();
    EXPECT_TRUE(form->port().isOpen());
    // The panel holds a leading space, the device path, 8 data bits, no parity, 1 stop bit and
    // 9600 baud.
    EXPECT_EQ(panel(*form, "StatusPanelPort"), QStringLiteral(" %1 8 None 1 9600").arg(simulatorPath()));
    EXPECT_EQ(panel(*form, "StatusPanelOpen"), "Port Open");
    EXPECT_EQ(action(*form, "ToolButton3")->toolTip(), "Close Com Port");
    EXPECT_EQ(action(*form, "Open1")->text(), "Close");
    // Before identification, the caption carries no serial number.
    EXPECT_EQ(form->windowTitle(), "QUORVEL LUMEN KAROS 4xx Terminal Emulation");
    EXPECT_TRUE(messages.shown().empty());
    // Upgrade and Upload cast stay disabled until a probe is identified.
    EXPECT_FALSE(action(*form, "Upgrade1")->isEnabled());
    EXPECT_FALSE(action(*form, "ReadCast")->isEnabled());
}

TEST_F(MainFormTest, TypedKeysReachTheProbeAndItsRepliesAppearInTheTerminal)
{
    auto form = createOnSimulator();
    form->show();
    terminal::TerminalView &terminal = form->terminalView();
    QSignalSpy typed(&terminal, &terminal::TerminalView::bytesTyped);
    QTest::keyClicks(&terminal, "VT");
    QTest::keyClick(&terminal, Qt::Key_Return);
    // V, T and Return each emit bytesTyped once, giving three signals.
    ASSERT_EQ(typed.size(), 3);
    // The port writes from the event loop, so the test must keep it running.
    QTRY_COMPARE_WITH_TIMEOUT(simulator.commandCount("VT"), std::size_t(1), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(screenText(terminal).contains("cmd>"), 5000);
    EXPECT_FALSE(screenText(terminal).contains("VT")) << "no local echo";
}

TEST_F(MainFormTest, AMissingPortCannotBeOpened)
{
    // A path that does not exist gives an error box with a Stop icon, yet the panel still shows
    // the configured path.
    auto form = create({"--device", dir.filePath("no-such-port")});
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Cannot open port"});
    EXPECT_EQ(messages.shown()[0].title, "Error");
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Stop);
    EXPECT_FALSE(form->port().isOpen());
    EXPECT_EQ(panel(*form, "StatusPanelOpen"), "Port Close");
    EXPECT_EQ(panel(*form, "StatusPanelPort"),
              QStringLiteral(" %1 8 None 1 9600").arg(dir.filePath("no-such-port")));
    EXPECT_EQ(action(*form, "ToolButton3")->toolTip(), "Open Com Port");
    EXPECT_EQ(action(*form, "Open1")->text(), "Open");
}

TEST_F(MainFormTest, NoSettingsFileMeansComOneAt9600AndTheDesignedLook)
{
    // With no arguments and no settings file, the form falls back to COM1 at 9600.
    auto form = create({});
    EXPECT_EQ(panel(*form, "StatusPanelPort"), " COM1 8 None 1 9600");
    EXPECT_EQ(form->terminalView().textColor(), QColor(Qt::white));
    EXPECT_EQ(form->terminalView().backgroundColor(), QColor(Qt::black));
    EXPECT_FALSE(QFile::exists(iniPath())) << "reading never creates the file";
    // Closed before destruction, so shutdown takes the closed-port path.
    form->port().close();
    form.reset();
    EXPECT_FALSE(QFile::exists(iniPath())) << "a closed port at shutdown writes nothing";
}

TEST_F(MainFormTest, ParametersAreRefusedWhileThePortIsOpen)
{
    auto form = createOnSimulator();
    // Options are refused while the port is open, with a single error box.
    action(*form, "Properties1")->trigger();
    EXPECT_EQ(messages.texts(), std::vector<QString> {"Close port before changing properties"});
    EXPECT_EQ(messages.shown()[0].title, "Error");
}

TEST_F(MainFormTest, CommandLineBaudAndPortBeatTheSettingsFile)
{
    // The file says 19200 baud and port 7, and the command line overrides both.
    writeIni("[ComPort]\r\nBaudrate=19200\r\nPortNumber=7\r\n");
    {
        auto form = create({"-b", "57600", "-p", "4"});
        EXPECT_EQ(panel(*form, "StatusPanelPort"), " COM4 8 None 1 57600");
    }
    messages.clear();
    {
        // Baud 100 is rejected with a message, so the file's 19200 stays while `-p 2` still
        // applies.
        auto form = create({"-b", "100", "-p", "2"});
        EXPECT_EQ(messages.texts().front(), "Not a valid baud rate");
        EXPECT_EQ(panel(*form, "StatusPanelPort"), " COM2 8 None 1 19200");
    }
}

TEST_F(MainFormTest, AdminMenusOnlyWithTheExactOption)
{
    const auto adminMenusShown = [](TOlvexMainForm &form) {
        return testsupport::namedChild<QMenu>(form, "Deploy1").menuAction()->isVisible()
            && testsupport::namedChild<QMenu>(form, "DTR1").menuAction()->isVisible();
    };
    // The uppercase option does not show the admin menus; only the exact lowercase spelling does.
    EXPECT_FALSE(adminMenusShown(*create({"--ADMIN"})));
    EXPECT_TRUE(adminMenusShown(*create({"--admin"})));
}

TEST_F(MainFormTest, ShutdownWithThePortOpenWritesEveryKeyInOrder)
{
    // A section the program does not know is kept at the start of the rewritten file.
    writeIni("[Other]\r\nKeep=1\r\n");
    auto form = createOnSimulator({"-b", "115200"});
    // The family is read from the view, so the expected text does not depend on which font the
    // system supplies.
    const QByteArray fontName = form->terminalView().terminalFont().family().toLatin1();
    form.reset();
    // Sections follow in this order, separated by blank CRLF lines. Device is empty because a
    // device given on the command line is not saved.
    const QByteArray expected = "[Other]\r\nKeep=1\r\n\r\n"
                                "[TerminalFont]\r\nName="
        + fontName
        + "\r\nColor=clWhite\r\nSize=11\r\n\r\n"
          "[Terminal]\r\nColor=0\r\n\r\n"
          "[ComPort]\r\nBaudrate=115200\r\nPortNumber=1\r\nPortFlowControl=1\r\nPortSWControl=0\r\n"
          "Device=\r\nReopenOnReturn=1\r\n";
    EXPECT_EQ(readIni().toStdString(), expected.toStdString());
}

TEST_F(MainFormTest, ADeviceGivenForOneRunIsNotSavedUnlessChosenInThePortOptions)
{
    writeIni("[ComPort]\r\nPortNumber=5\r\n");
    // Building and destroying the form at once runs the shutdown write alone.
    createOnSimulator().reset();
    EXPECT_TRUE(readIni().contains("PortNumber=5\r\n")) << readIni().toStdString();
    EXPECT_TRUE(readIni().contains("Device=\r\n")) << "the next plain start opens COM5 again";

    // Chosen in the port options, the device is the user's choice and kept.
    auto form = createOnSimulator();
    form->port().close();
    // Accepting the dialog unchanged still makes the current device the user's choice.
    testsupport::ModalAnswer answer([](QDialog &dialog) { dialog.accept(); });
    action(*form, "Properties1")->trigger();
    ASSERT_TRUE(answer.answered());
    action(*form, "Open1")->trigger();
    ASSERT_TRUE(form->port().isOpen());
    form.reset();
    EXPECT_TRUE(readIni().contains("Device=" + simulatorPath().toLocal8Bit() + "\r\n"))
        << readIni().toStdString();
}

TEST_F(MainFormTest, SettingsRoundTripKeepsColoursSizeAndFlowControl)
{
    // `$00123456` puts the low byte in red, giving (0x56, 0x34, 0x12). Terminal colour 255 is pure
    // red, and hex baud 0x4B00 reads as 19200.
    writeIni("[TerminalFont]\r\nName=Courier New\r\nColor=$00123456\r\nSize=14\r\n"
             "[Terminal]\r\nColor=255\r\n"
             "[ComPort]\r\nBaudrate=0x4B00\r\nPortFlowControl=1\r\nPortSWControl=2\r\n");
    {
        auto form = createOnSimulator();
        EXPECT_EQ(form->terminalView().textColor(), QColor(0x56, 0x34, 0x12));
        EXPECT_EQ(form->terminalView().backgroundColor(), QColor(255, 0, 0));
        EXPECT_EQ(form->terminalView().terminalFont().pointSize(), 14);
        EXPECT_EQ(form->port().settings().baudRate, 19200);
        EXPECT_EQ(form->port().settings().softwareFlow, comms::SoftwareFlow::Transmit);
        EXPECT_EQ(form->port().settings().hardwareFlow, comms::HardwareFlow {});
    }
    // Colours are written back in their original form, but the baud rate comes back as decimal
    // 19200.
    const QByteArray written = readIni();
    for (const char *line :
         {"Name=Courier New\r\n", "Color=$00123456\r\n", "Size=14\r\n", "[Terminal]\r\nColor=255\r\n",
          "Baudrate=19200\r\n", "PortFlowControl=1\r\n", "PortSWControl=2\r\n"})
        EXPECT_TRUE(written.contains(line)) << line << " in\n" << written.constData();
}

TEST_F(MainFormTest, ASystemColourIsWrittenBackByItsName)
{
    writeIni("[TerminalFont]\r\nColor=clBtnFace\r\n");
    createOnSimulator().reset();
    // A named system colour survives by name, and reading it raises no warning.
    EXPECT_TRUE(readIni().contains("Color=clBtnFace\r\n")) << readIni().toStdString();
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(MainFormTest, AFileTheProgramCannotReadIsReportedAndLeftAsItIs)
{
    // UTF-32 little endian, with its byte-order mark.
    const QByteArray utf32("\xFF\xFE\x00\x00[\x00\x00\x00", 8);
    writeIni(utf32);
    createOnSimulator().reset();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "Warning");
    // The unreadable file is left byte for byte as it was.
    EXPECT_EQ(readIni(), utf32);
}

TEST_F(MainFormTest, FlowControlZeroSwitchesEverythingOff)
{
    writeIni("[ComPort]\r\nPortFlowControl=0\r\nPortSWControl=3\r\n");
    {
        auto form = createOnSimulator();
        EXPECT_EQ(form->port().settings().softwareFlow, comms::SoftwareFlow::None);
        EXPECT_EQ(form->port().settings().hardwareFlow, comms::HardwareFlow {});
        EXPECT_EQ(form->port().flowState(), 0);
    }
    // Flow control 0 also writes the software setting back as 0 rather than 3.
    EXPECT_TRUE(readIni().contains("PortFlowControl=0\r\nPortSWControl=0\r\n"));
}

TEST_F(MainFormTest, AnUnreadableColourStopsCreationWithThePortClosed)
{
    writeIni("[TerminalFont]\r\nColor=pinkish\r\n[ComPort]\r\nBaudrate=19200\r\n");
    auto form = createOnSimulator();
    ASSERT_EQ(messages.shown().size(), 1u);
    // The parse error stops creation before the port opens, so the panel reads "Not connected"
    // even though a device was given.
    EXPECT_EQ(messages.shown()[0].text, "'pinkish' is not a valid integer value");
    EXPECT_EQ(messages.shown()[0].title, ApplicationTitle);
    EXPECT_FALSE(form->port().isOpen());
    EXPECT_EQ(panel(*form, "StatusPanelPort"), "Not connected");
}

TEST_F(MainFormTest, AVanishingPortIsClosedAndReportedOnce)
{
    auto form = createOnSimulator();
    ASSERT_TRUE(form->port().isOpen());
    simulator.vanish();
    QTRY_COMPARE_WITH_TIMEOUT(panel(*form, "StatusPanelOpen"), QString("Port Close"), 5000);
    // Waits on after the close, so a second report would have time to appear.
    QTest::qWait(200);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(
        QStringLiteral("The port %1 is no longer available").arg(simulatorPath())));
    EXPECT_EQ(action(*form, "ToolButton3")->toolTip(), "Open Com Port");

    // The user plugs the adapter back in and opens the port again.
    std::string error;
    ASSERT_TRUE(simulator.start(&error)) << error;
    // Points the port at the restarted simulator's path before reopening.
    form->port().setDevicePath(simulatorPath());
    action(*form, "Open1")->trigger();
    EXPECT_TRUE(form->port().isOpen());
    EXPECT_EQ(panel(*form, "StatusPanelOpen"), "Port Open");
    EXPECT_EQ(messages.shown().size(), 1u) << "reopening says nothing";
}

TEST_F(MainFormTest, ParametersChangedWhileClosedShowAtTheNextOpen)
{
    auto form = createOnSimulator({"-b", "115200"});
    form->port().close();
    // Refreshed while closed, so `before` is what the panel shows before the options change.
    form->UpdateComInfo();
    const QString before = panel(*form, "StatusPanelPort");

    testsupport::ModalAnswer accept([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Com Port Options");
        auto *baud = dialog.findChild<QComboBox *>("ComboBaud");
        ASSERT_NE(baud, nullptr);
        // The combo items carry the baud rate as data, so 9600 is found by value.
        baud->setCurrentIndex(baud->findData(9600));
        dialog.accept();
    });
    action(*form, "ToolButtonSetParameters")->trigger();
    ASSERT_TRUE(accept.answered());
    EXPECT_EQ(form->port().settings().baudRate, 9600);
    EXPECT_EQ(panel(*form, "StatusPanelPort"), before) << "the panel follows only at the next open";

    action(*form, "Open1")->trigger();
    EXPECT_EQ(panel(*form, "StatusPanelPort"), QStringLiteral(" %1 8 None 1 9600").arg(simulatorPath()));

    // Cancel changes nothing.
    form->port().close();
    testsupport::ModalAnswer cancel([](QDialog &dialog) {
        auto *baud = dialog.findChild<QComboBox *>("ComboBaud");
        ASSERT_NE(baud, nullptr);
        // 300 is chosen and then rejected, so the baud rate stays 9600.
        baud->setCurrentIndex(baud->findData(300));
        dialog.reject();
    });
    action(*form, "Properties1")->trigger();
    ASSERT_TRUE(cancel.answered());
    EXPECT_EQ(form->port().settings().baudRate, 9600);
}

TEST_F(MainFormTest, PlotCastFileAsksForTheFileAndOpensItsPlot)
{
    auto form = createOnSimulator();
    // The plot windows share the scripted services, and setProgramWindows gives the form this
    // plotter.
    castplot::CastPlotWindows plots(messages, files);
    shell::ProgramWindows windows;
    windows.castPlotter = &plots;
    form->setProgramWindows(windows);
    QAction *command = action(*form, "PlotCastFile1");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Plot cast file\u2026"));
    // The command is the first entry of the File menu.
    EXPECT_EQ(form->findChild<QMenu *>("File1")->actions().first(), command);

    const QString cast = dir.filePath("CAST0001.txt");
    // A minimal cast file: a header line and one data row.
    testsupport::writeFile(cast, "      Date       Time     Pres\r\n02-01-2024 08:00:00    1.000");
    // An empty answer acts as a cancelled file dialog.
    files.answer(std::nullopt);
    command->trigger();
    EXPECT_EQ(form->findChild<castplot::TCastPlot *>(), nullptr) << "Cancel opens nothing";
    files.answer(cast);
    command->trigger();
    // Both triggers asked for a file, including the cancelled one.
    ASSERT_EQ(files.requests().size(), 2U);
    // The plot window is created as a child of the form.
    auto *plot = form->findChild<castplot::TCastPlot *>();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->windowTitle(), "Plot: CAST0001.txt");
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(MainFormTest, TheFontDialogIsMadeWhenFirstAskedForAndKept)
{
    auto form = createOnSimulator();
    EXPECT_EQ(form->findChild<QDialog *>(QStringLiteral("FontDialog1")), nullptr) << "not made at start-up";
    std::vector<QDialog *> shown;
    for (int i = 0; i < 2; ++i) {
        testsupport::ModalAnswer answer([&](QDialog &dialog) {
            shown.push_back(&dialog);
            dialog.reject();
        });
        action(*form, "Font2")->trigger();
        ASSERT_TRUE(answer.answered());
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->objectName(), "FontDialog1");
    // The same dialog object is shown both times, so it is kept after its first use.
    EXPECT_EQ(shown[0], shown[1]);
}
