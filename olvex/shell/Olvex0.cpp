/*
 * Main terminal window. It joins a serial port to a terminal view, builds the commands and status
 * bar, reads the settings file when created and writes it back on destruction if the port is still
 * open. Construction runs createTerminal, connectCommands, createStatusBar and
 * guardCommandsByTheLink before FormCreate, which reads the command line and the settings and then
 * calls TogglePort. linkOwner_ records which conversation holds the port: guarded commands are
 * blocked while it is held, and typing on the terminal is dropped. The LinkPresenter methods at
 * the end are called by running jobs to show their state.
 */
#include "shell/Olvex0.h"

#include "acquisition/Popup.h"
#include "castupload/CastPlotter.h"
#include "common/Files.h"
#include "common/Text.h"
#include "portui/PortOptionsDialog.h"
#include "portui/ProtocolStatusWindow.h"
#include "portui/StatusLights.h"
#include "probe/LaunchRules.h"
#include "probe/car0.h"
#include "shell/CommandLine.h"
#include "shell/FontDialog1.h"
#include "shell/IniFile.h"
#include "shell/StandByPanel.h"
#include "shell/ToolbarIcons.h"
#include "terminal/TerminalView.h"
#include "terminal/VtEmulator.h"
#include "widgets/Placement.h"

#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include <type_traits>

namespace olvex::shell {

namespace {

// Title shown from construction on; SetProbeCaption replaces it each time stand-by ends.
const QString DesignedCaption = QStringLiteral("QUORVEL LUMEN KAROS 4xx Terminal Emulation");
// Pairs of description and pattern separated by '|'. The same filter serves both the capture
// dialog and the send-text dialog.
const QString CaptureFilter =
    QStringLiteral("Text files (*.txt)|*.TXT|Log files (*.log)|*.LOG|All files (*.*)|*.*");

// Shows a modeless window and brings it to the front. A null window, one that windows_ does not
// supply, is ignored.
void showWindow(QDialog *window)
{
    if (window) {
        window->show();
        window->raise();
    }
}

// Runs a window modally; a null window is ignored, so its command does nothing.
void execWindow(QDialog *window)
{
    if (window)
        window->exec();
}

} // namespace

// The collaborators share ApdComPort1, linkOwner_ and the terminal by reference. The body's order
// matters: the status bar must exist before guardCommandsByTheLink connects the handler that
// writes statusLink_, and FormCreate comes last because it may open the port.
TOlvexMainForm::TOlvexMainForm(const QStringList &arguments, probe::CURRENTPROBE &currentProbe,
                               MainFormServices services, QWidget *parent)
    : QMainWindow(parent), CurrentProbe(currentProbe), messages_(services.messages), files_(services.files),
      dataLocations_(services.dataLocations), reopener_(ApdComPort1, nullptr, &linkOwner_),
      ApdTerminal1(new terminal::TerminalView(this)),
      portAccess_(ApdComPort1, linkOwner_, *ApdTerminal1),
      link_(ApdComPort1, currentProbe, messages_, dataLocations_, *this),
      launcher_(link_, linkOwner_, currentProbe, messages_), ApdSLController1(ApdComPort1), commands_(*this)
{
    setObjectName(QStringLiteral("OlvexMainForm"));
    createTerminal();
    connectCommands();
    createStatusBar();
    guardCommandsByTheLink();
    setWindowTitle(DesignedCaption);
    setWindowIcon(shell::windowIcon());
    // Designed size. The width is capped at 940 while the height may still grow.
    resize(813, 787);
    setMaximumWidth(940);
    widgets::centreOnScreen(*this);
    FormCreate(arguments);
}

TOlvexMainForm::~TOlvexMainForm()
{
    // A job cannot outlive the window it talks to.
    launcher_.stopRunningJob();
    // The capture is closed with a null error pointer, so no failure is collected while the window
    // goes away.
    if (Capturing)
        ApdTerminal1->stopCapture(nullptr);
    // Settings are written only when the port is still open at exit. The port is flushed before it
    // is closed.
    if (ApdComPort1.isOpen()) {
        writeSettings();
        ApdComPort1.flush();
        ApdComPort1.close();
    }
}

// ---------------------------------------------------------------------------
// Construction

void TOlvexMainForm::createTerminal()
{
    // The window's designed port settings; creation then sets 9600 baud, port 1.
    comms::PortSettings designed;
    designed.baudRate = 115200;
    designed.hardwareFlow = {false, true};
    ApdComPort1.setSettings(designed);

    ApdTerminal1->setObjectName(QStringLiteral("ApdTerminal1"));
    ApdTerminal1->emulator()->setObjectName(QStringLiteral("ApdEmulator1"));
    setCentralWidget(ApdTerminal1);
    // This connection is unconditional: received bytes reach the terminal whether or not a
    // conversation holds the link.
    connect(&ApdComPort1, &comms::ComPort::dataReceived, ApdTerminal1, &terminal::TerminalView::receive);
    // Keys typed while a conversation holds the link would land inside it.
    connect(ApdTerminal1, &terminal::TerminalView::bytesTyped, this, [this](const QByteArray &bytes) {
        if (!linkOwner_.isHeld())
            ApdComPort1.write(bytes);
    });
    // Losing and regaining the port are handled by onPortVanished and onPortReturned. When the
    // reopener stops waiting, it clears the device-watch panel.
    connect(&ApdComPort1, &comms::ComPort::vanished, this, &TOlvexMainForm::onPortVanished);
    connect(&reopener_, &comms::PortReopener::returned, this, &TOlvexMainForm::onPortReturned);
    connect(&reopener_, &comms::PortReopener::waitingEnded, this, [this] { statusDeviceWatch_->clear(); });
    // Said after the port has opened and the status bar shows it.
    connect(
        &ApdComPort1, &comms::ComPort::flowControlLimited, this,
        [this](const QString &notice) { messages::warning(messages_, notice); }, Qt::QueuedConnection);
    // A capture file that can no longer be written (disk full, medium gone)
    // has been closed by the terminal: say so and show capture as off.
    connect(ApdTerminal1, &terminal::TerminalView::captureFailed, this, [this](const QString &reason) {
        setCaptureControls(false);
        messages::error(messages_, QStringLiteral("Capture stopped: ") + reason);
    });
    // The sender's status window is placed through placeTransferStatus each time it is shown, so
    // it stays clear of the upgrade hint.
    ApdProtocolStatus1 = new portui::ProtocolStatusWindow(ApdProtocol1, this);
    ApdProtocolStatus1->setPlacement([this](QWidget &window) { placeTransferStatus(window); });
    // The port's loss is said once, with what it cut short: the transfer
    // ends (on the port's closing) before the loss is reported.
    connect(&ApdProtocol1, &transfer::AsciiSender::finished, this,
            [this](bool completed, const QString &message) {
                // The transfer's message is kept only when the transfer did not complete and the
                // port has a closing reason; otherwise it is reset to empty. onPortVanished
                // appends the kept message to its report and clears it.
                transferCutByLoss_ =
                    !completed && !ApdComPort1.closingReason().isEmpty() ? message : QString();
            });
}

void TOlvexMainForm::connectCommands()
{
    const MainFormCommands &c = commands_;
    // A disabled command does nothing when triggered; one that reaches its
    // handler all the same while the link is held is refused before it does
    // anything.
    const auto on = [this](QAction *command, auto handler) {
        connect(command, &QAction::triggered, this, [this, command, handler] {
            if (guarded_.guards(command) && linkOwner_.isHeld()) {
                messages::error(messages_, comms::LinkOwner::busyText());
                return;
            }
            if constexpr (std::is_member_function_pointer_v<decltype(handler)>)
                (this->*handler)();
            else
                handler();
        });
    };
    // Turns a job into a handler that starts it through launcher_ at once, with no confirmation.
    const auto launch = [this](probe::ProbeJob job) { return [this, job] { launcher_.launch(job); }; };

    // Does nothing when no cast plotter was supplied.
    on(c.PlotCastFile1, [this] {
        if (windows_.castPlotter)
            windows_.castPlotter->chooseAndPlotCastFile(QString(), this);
    });
    on(c.Exit1, &QWidget::close);
    on(c.Copy1, [this] { ApdTerminal1->copySelection(); });
    on(c.Clearwindow1, [this] { ApdTerminal1->clearScreen(); });
    // Each menu item and its toolbar button share one handler and are guarded alike.
    for (QAction *command : {c.Properties1, c.ToolButtonSetParameters})
        on(command, &TOlvexMainForm::Properties1Click);
    for (QAction *command : {c.Open1, c.ToolButton3})
        on(command, &TOlvexMainForm::TogglePort);
    for (QAction *command : {c.Detect1, c.ToolButton1})
        on(command, launch(probe::ProbeJob::Identify));
    // Upgrade goes through launchPreparation rather than launch, so that an accepted preparation
    // resets the upgrade hint.
    for (QAction *command : {c.Upgrade1, c.ToolButton2})
        on(command, &TOlvexMainForm::launchPreparation);
    for (QAction *command : {c.Set_Time, c.ToolButton_TimeSet})
        on(command, [this] { execWindow(windows_.timeSelect); });
    on(c.Remotecast1, &TOlvexMainForm::Remotecast1Click);
    on(c.Stop_Cast, &TOlvexMainForm::Stop_CastClick);
    on(c.ReadCast, &TOlvexMainForm::ReadCastClick);
    on(c.Telemetrytest1, &TOlvexMainForm::Telemetrytest1Click);
    // The font dialog is created on first use and kept afterwards, parented to the window.
    on(c.Font2, [this] {
        if (!fontDialog_)
            fontDialog_ = new TTerminalFontDialog(*ApdTerminal1, this);
        execWindow(fontDialog_);
    });
    on(c.Color1, [this] { execWindow(windows_.colors); });
    on(c.Sendtextfile1, &TOlvexMainForm::Sendtextfile1Click);
    for (QAction *command : {c.Capturetext1, c.ToolButton4})
        on(command, &TOlvexMainForm::Capturetext1Click);
    on(c.Contents1, [this] { showWindow(windows_.help); });
    on(c.About1, [this] { execWindow(windows_.about); });
    on(c.CodeReferencetxt1, [this] { showWindow(windows_.referenceEditor); });
    // A line without DTR (a pseudo-terminal) simply keeps it unlit.
    on(c.Raise1, [this] { ApdComPort1.setDtr(true); });
    on(c.Lower1, [this] { ApdComPort1.setDtr(false); });

    // A fixed 205-pixel gap places the status lights after the buttons. The lights show what
    // ApdSLController1 reports.
    auto *spacer = new QWidget(c.ToolBar1);
    spacer->setFixedWidth(205);
    c.ToolBar1->addWidget(spacer);
    auto *statusLights = new portui::StatusLights(c.ToolBar1);
    statusLights->setFixedWidth(232);
    statusLights->attach(ApdSLController1);
    c.ToolBar1->addWidget(statusLights);
}

// Panels from left to right are: port description, open state, probe text, device watch. The probe
// text has stretch 1 and takes the spare width. The link panel is permanent, so temporary status
// messages never cover it.
void TOlvexMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    statusPort_ = new QLabel(QStringLiteral("Not connected"), bar);
    statusPort_->setObjectName(QStringLiteral("StatusPanelPort"));
    statusPort_->setMinimumWidth(140);
    statusPort_->setAccessibleName(QStringLiteral("Port"));
    statusOpen_ = new QLabel(bar);
    statusOpen_->setObjectName(QStringLiteral("StatusPanelOpen"));
    statusOpen_->setMinimumWidth(90);
    statusOpen_->setAccessibleName(QStringLiteral("Port state"));
    statusProbe_ = new StandByPanel(bar);
    bar->addWidget(statusPort_);
    bar->addWidget(statusOpen_);
    statusDeviceWatch_ = new QLabel(bar);
    statusDeviceWatch_->setObjectName(QStringLiteral("StatusPanelDeviceWatch"));
    statusDeviceWatch_->setAccessibleName(QStringLiteral("Device"));
    statusDeviceWatch_->setContentsMargins(0, 0, 4, 0);
    bar->addWidget(statusProbe_, 1);
    bar->addWidget(statusDeviceWatch_);
    statusLink_ = new QLabel(bar);
    statusLink_->setObjectName(QStringLiteral("StatusPanelLink"));
    statusLink_->setAccessibleName(QStringLiteral("Terminal input"));
    bar->addPermanentWidget(statusLink_);
}

void TOlvexMainForm::guardCommandsByTheLink()
{
    const MainFormCommands &c = commands_;
    // The probe commands, the file transfer, and the port (closing it would
    // cut the conversation; the transfer has its own Cancel).
    const std::initializer_list<QAction *> probeCommands {
        c.Detect1,     c.ToolButton1, c.Upgrade1, c.ToolButton2,   c.Set_Time, c.ToolButton_TimeSet,
        c.Remotecast1, c.Stop_Cast,   c.ReadCast, c.Telemetrytest1};
    // The Port menu's own action is guarded too, so the whole menu greys out while the link is
    // held.
    const std::initializer_list<QAction *> portCommands {
        c.Sendtextfile1,         c.Open1, c.ToolButton3, c.Properties1, c.ToolButtonSetParameters,
        c.portMenu->menuAction()};
    // Each command's current enabled state becomes its first request. Upgrade1, ToolButton2 and
    // ReadCast therefore start off, and the rest start on.
    for (const auto &group : {probeCommands, portCommands})
        for (QAction *command : group)
            guarded_.guard(command);
    connect(&linkOwner_, &comms::LinkOwner::holderChanged, this, &TOlvexMainForm::onLinkHolderChanged);
}

void TOlvexMainForm::onLinkHolderChanged(comms::Conversation holder)
{
    // Any holder other than None disables every guarded command through the guard.
    guarded_.setLinkHeld(holder != comms::Conversation::None);
    const auto conversationName = [holder] {
        switch (holder) {
        case comms::Conversation::ProbeJob:
            return QStringLiteral("the probe command");
        case comms::Conversation::CastUpload:
            return QStringLiteral("the cast upload");
        case comms::Conversation::TelemetryTest:
            return QStringLiteral("the telemetry test");
        case comms::Conversation::FileTransfer:
            return QStringLiteral("the file transfer");
        case comms::Conversation::None:
            break;
        }
        // Reached only for None, whose text is never used.
        return QString();
    };
    // For example, a cast upload holding the link gives "Terminal read-only until the cast upload
    // ends". None clears both the panel and the terminal's accessible description.
    const QString readOnly = holder == comms::Conversation::None
        ? QString()
        : QStringLiteral("Terminal read-only until %1 ends").arg(conversationName());
    statusLink_->setText(readOnly);
    ApdTerminal1->setAccessibleDescription(readOnly);
}

// Creation steps: command line, settings file, flow control, port.
void TOlvexMainForm::FormCreate(const QStringList &arguments)
{
    openDialogDirectory_ = dataLocations_.writableDirectory();
    // The probe starts unidentified (0); EndStandBy treats only 1 as identified.
    CurrentProbe.SetIdentified(0);
    comms::PortSettings settings = ApdComPort1.settings();
    settings.baudRate = 9600;
    settings.portNumber = 1;
    ApdComPort1.setSettings(settings);

    const CommandLineOptions options = parseCommandLine(arguments, messages_);
    if (options.admin)
        commands_.showAdministratorMenus();
    // Command-line values override the defaults above. Which of them were given is passed on to
    // applySettingsFile.
    if (options.baudRate)
        ApdComPort1.setBaudRate(*options.baudRate);
    if (options.portNumber)
        ApdComPort1.setPortNumber(*options.portNumber);
    if (options.devicePath)
        ApdComPort1.setDevicePath(*options.devicePath);
    // Only a device path given on the command line makes writeSettings keep the file's port
    // (PortToSave::FromFile). Properties1Click clears this flag.
    portGivenForThisRun_ = options.devicePath.has_value();
    // The second flag is true when either a port number or a device path was given.
    applySettingsFile({options.baudRate.has_value(), options.portNumber || options.devicePath});
}

void TOlvexMainForm::applySettingsFile(CommandLineChoices given)
{
    // The terminal's and the port's present values are handed to readSettings together with the
    // file and the command-line choices.
    OlvexSettings current;
    QFont font = ApdTerminal1->terminalFont();
    current.fontName = font.family();
    current.fontColor = colorValue(ApdTerminal1->textColor());
    current.backgroundColor = colorValue(ApdTerminal1->backgroundColor());
    current.fontSize = font.pointSize();
    current.baudRate = ApdComPort1.settings().baudRate;
    current.portNumber = ApdComPort1.settings().portNumber;
    current.devicePath = ApdComPort1.settings().devicePath;

    const IniFile ini(dataLocations_.settingsFile());
    // A file that cannot be read is reported as a warning. readSettings still runs, on the empty
    // contents the file then has.
    if (!ini.unreadable().isEmpty())
        messages::warning(messages_, ini.unreadable());
    const SettingsReading reading = shell::readSettings(ini, current, given);
    const OlvexSettings &read = reading.settings;
    // The font family is applied before the error check, so it holds even when reading fails.
    font.setFamily(read.fontName);
    ApdTerminal1->setTerminalFont(font);
    if (reading.error) {
        // A colour the file cannot express stops creation here: the port stays closed.
        messages::showException(messages_, *reading.error);
        return;
    }
    ApdTerminal1->setTextColor(toQColor(read.fontColor));
    ApdTerminal1->setBackgroundColor(toQColor(read.backgroundColor));
    readColors_ = {read.fontColor, read.backgroundColor};
    ApdTerminal1->clearScreen();
    font.setPointSize(read.fontSize);
    ApdTerminal1->setTerminalFont(font);

    comms::PortSettings port = ApdComPort1.settings();
    port.baudRate = read.baudRate;
    port.portNumber = read.portNumber;
    port.devicePath = read.devicePath;
    // Flow control from the file is folded into the port settings before they are set.
    // UpdateComInfo shows the new settings, and TogglePort runs last.
    ApdComPort1.setSettings(withFlowControl(port, read.portFlowControl, read.portSwControl));
    // Whether the port is reopened when its device returns comes from the file.
    reopener_.setEnabled(read.reopenOnReturn);
    UpdateComInfo();
    statusProbe_->setText(QString());
    TogglePort();
}

void TOlvexMainForm::writeSettings()
{
    const QFont font = ApdTerminal1->terminalFont();
    const comms::PortSettings &port = ApdComPort1.settings();
    OlvexSettings settings;
    settings.fontName = font.family();
    // A colour the file named (a system colour such as clBtnFace) is written
    // back by its name while the terminal still shows it.
    const auto unlessUnchanged = [](ColorValue read, const QColor &shown) {
        return toQColor(read) == shown ? read : colorValue(shown);
    };
    settings.fontColor = unlessUnchanged(readColors_.first, ApdTerminal1->textColor());
    settings.backgroundColor = unlessUnchanged(readColors_.second, ApdTerminal1->backgroundColor());
    settings.fontSize = font.pointSize();
    settings.baudRate = port.baudRate;
    settings.portNumber = port.portNumber;
    settings.devicePath = port.devicePath;
    // The flow state is taken from the port itself, not from the settings struct.
    settings.portFlowControl = ApdComPort1.flowState();
    settings.portSwControl = int(port.softwareFlow);
    settings.reopenOnReturn = reopener_.isEnabled();

    IniFile ini(dataLocations_.settingsFile());
    // The user has been told at start-up that this file is left as it is.
    if (!ini.unreadable().isEmpty())
        return;
    // With a command-line device path the file's port keys are kept as read; otherwise the current
    // port is saved.
    shell::writeSettings(ini, settings, portGivenForThisRun_ ? PortToSave::FromFile : PortToSave::Current);
    QString error;
    // A failed save is reported and nothing else is done. This also runs from the destructor.
    if (!ini.save(&error))
        messages::error(messages_,
                        QStringLiteral("Cannot write ") + dataLocations_.settingsFile() + QStringLiteral(": ")
                            + error);
}

// ---------------------------------------------------------------------------
// Port control and status display

void TOlvexMainForm::UpdateComInfo()
{
    const comms::PortSettings &s = ApdComPort1.settings();
    // A leading space, then display name, data bits, parity name, stop bits and baud rate. For
    // example, 8 data bits and 1 stop bit at 9600 baud end in "8 <parity> 1 9600".
    const QString description = QStringLiteral(" %1 %2 %3 %4 %5")
                                    .arg(ApdComPort1.displayName())
                                    .arg(s.dataBits)
                                    .arg(comms::parityName(s.parity))
                                    .arg(s.stopBits)
                                    .arg(s.baudRate);
    const bool open = ApdComPort1.isOpen();
    // The port toggle's icon, caption and tool tip and the Open item's caption follow the port's
    // state. Callers run this after each open, close, loss or return.
    commands_.ToolButton3->setIcon(toolbarIcon(open ? ToolbarIcon::PortOpen : ToolbarIcon::PortClosed));
    const QString hint = open ? QStringLiteral("Close Com Port") : QStringLiteral("Open Com Port");
    commands_.ToolButton3->setText(hint);
    commands_.ToolButton3->setToolTip(hint);
    commands_.Open1->setText(open ? QStringLiteral("Close") : QStringLiteral("Open"));
    statusPort_->setText(description);
    statusOpen_->setText(open ? QStringLiteral("Port Open") : QStringLiteral("Port Close"));
}

void TOlvexMainForm::SetProbeCaption(const QByteArray &statusText, const QByteArray &serialNumber)
{
    // Both texts arrive as Windows-1252 bytes. An empty serial number gives the plain title.
    statusProbe_->setText(text::fromCp1252(statusText));
    if (serialNumber.isEmpty())
        setWindowTitle(QStringLiteral("LUMEN KAROS 4xx Olvex"));
    else
        setWindowTitle(QStringLiteral("LUMEN KAROS 4xx Olvex - Probe Serial Number: ")
                       + text::fromCp1252(serialNumber));
}

void TOlvexMainForm::onPortVanished(const QString &reason)
{
    // Line-state monitoring stops first, and the panels then show the port as closed.
    ApdSLController1.setMonitoring(false);
    UpdateComInfo();
    QString text = QStringLiteral("The port %1 is no longer available (%2). It has been closed.")
                       .arg(ApdComPort1.displayName(), reason);
    if (!transferCutByLoss_.isEmpty())
        text += QLatin1Char('\n') + std::exchange(transferCutByLoss_, QString());
    // The waiting notice is added only while the reopener waits for the device.
    if (reopener_.isWaiting()) {
        statusDeviceWatch_->setText(QStringLiteral("Port vanished: waiting for the device"));
        text += QStringLiteral(" It will be reopened when the device returns.");
    }
    messages::error(messages_, text);
}

// The terminal takes up again by itself; no conversation the loss ended is resumed.
void TOlvexMainForm::onPortReturned()
{
    ApdSLController1.setMonitoring(true);
    UpdateComInfo();
    statusDeviceWatch_->setText(QStringLiteral("Device returned: port reopened"));
}

void TOlvexMainForm::Properties1Click()
{
    // Settings change only while the port is closed. The dialog is created once and reloaded with
    // the current settings and reopen choice on each use.
    if (ApdComPort1.isOpen()) {
        messages::error(messages_, QStringLiteral("Close port before changing properties"));
        return;
    }
    if (!portOptions_)
        portOptions_ = new portui::PortOptionsDialog(this);
    portOptions_->load(ApdComPort1.settings());
    portOptions_->setReopenOnReturn(reopener_.isEnabled());
    if (portOptions_->exec() == QDialog::Accepted) {
        // Other settings mean another device, or the user's own choice of when to open.
        if (portOptions_->settings() != ApdComPort1.settings())
            reopener_.cancel();
        reopener_.setEnabled(portOptions_->reopenOnReturn());
        ApdComPort1.setSettings(portOptions_->settings());
        // Settings chosen by hand replace a command-line device path, so writeSettings saves the
        // current port again.
        portGivenForThisRun_ = false;
    }
}

// ---------------------------------------------------------------------------
// Probe commands

bool TOlvexMainForm::allowed(const std::optional<QString> &refusal)
{
    // A refusal text is shown as an error and means no; nullopt lets the command go on.
    if (refusal)
        messages::error(messages_, *refusal);
    return !refusal;
}

void TOlvexMainForm::Stop_CastClick()
{
    // Stopping a cast asks for confirmation first, then runs as a probe job.
    if (messages::confirm(messages_, QStringLiteral("OK to stop cast?")))
        launcher_.launch(probe::ProbeJob::StopCast);
}

void TOlvexMainForm::Remotecast1Click()
{
    if (allowed(probe::unattendedCastRefusal(CurrentProbe.ProbeType())))
        showWindow(windows_.remote);
}

void TOlvexMainForm::ReadCastClick()
{
    // text::ConversionError thrown by the refusal check or by the upload window is caught and
    // shown as an exception.
    try {
        if (allowed(probe::castUploadRefusal(ApdComPort1.isOpen(), CurrentProbe.ProbeType(),
                                             CurrentProbe.FwVersionText())))
            execWindow(windows_.castUpload);
    } catch (const text::ConversionError &error) {
        messages::showException(messages_, error);
    }
}

void TOlvexMainForm::Telemetrytest1Click()
{
    if (allowed(probe::telemetryRefusal(ApdComPort1.isOpen())))
        execWindow(windows_.telemetry);
}

// ---------------------------------------------------------------------------
// Capture and file sending

void TOlvexMainForm::setCaptureControls(bool capturing)
{
    // The only place in this window's code that sets Capturing. While a capture runs, the button
    // and menu item offer to stop it.
    Capturing = capturing;
    commands_.ToolButton4->setIcon(toolbarIcon(capturing ? ToolbarIcon::Capturing : ToolbarIcon::Capture));
    const QString hint = capturing ? QStringLiteral("Stop capture") : QStringLiteral("Capture");
    commands_.ToolButton4->setText(hint);
    commands_.ToolButton4->setToolTip(hint);
    commands_.Capturetext1->setText(capturing ? QStringLiteral("Stop capture")
                                              : QStringLiteral("Capture to file"));
}

bool TOlvexMainForm::stopCapture()
{
    QString error;
    // On failure the controls still show capture as on, and Capturing stays true; the caller sees
    // false.
    if (!ApdTerminal1->stopCapture(&error)) {
        messages::showException(messages_, std::runtime_error(error.toStdString()));
        return false;
    }
    setCaptureControls(false);
    return true;
}

void TOlvexMainForm::Capturetext1Click()
{
    if (Capturing) {
        stopCapture();
        return;
    }
    // Capture needs an open port. The chosen name is cut to 255 characters and refused when
    // files::fileInUse reports it.
    if (!ApdComPort1.isOpen()) {
        messages::warning(messages_, QStringLiteral("Port not open!"));
        return;
    }
    const std::optional<QString> chosen = files_.chooseFileToSave(
        {QStringLiteral("Capture text: choose file"), CaptureFilter, QStringLiteral("txt"), QString()});
    if (!chosen)
        return;
    const QString name = chosen->left(255);
    if (files::fileInUse(name)) {
        messages::error(messages_, QStringLiteral("Cannot open file ") + name);
        return;
    }
    QString error;
    // The controls switch to capturing only after the terminal has accepted the file.
    if (!ApdTerminal1->startCapture(name, &error)) {
        messages::showException(messages_, std::runtime_error(error.toStdString()));
        return;
    }
    setCaptureControls(true);
}

void TOlvexMainForm::Sendtextfile1Click()
{
    // The dialog starts in the writable data directory that FormCreate set.
    const std::optional<QString> chosen = files_.chooseFileToOpen(
        {QStringLiteral("Send text: choose file"), CaptureFilter, QString(), openDialogDirectory_});
    if (!chosen)
        return;
    startTransfer(*chosen);
}

void TOlvexMainForm::startTransfer(const QString &path)
{
    // Serves both Send text and firmware sent from the upgrade hint. A busy link gives the busy
    // text as a plain error, and other failures are shown as exceptions. The status window appears
    // only after the transfer has started.
    QString error;
    if (!ApdProtocol1.start(path, ApdComPort1, &error)) {
        if (error == comms::LinkOwner::busyText())
            messages::error(messages_, error);
        else
            messages::showException(messages_, std::runtime_error(error.toStdString()));
        return;
    }
    ApdProtocolStatus1->show();
}

// The transfer's status window stays clear of the upgrade hint, whose codes
// the user compares with the probe's report as the firmware goes out.
void TOlvexMainForm::placeTransferStatus(QWidget &window) const
{
    const QWidget *hint = windows_.upgradeHint;
    if (hint && hint->isVisible())
        widgets::placeClearOf(window, hint->frameGeometry());
    else
        widgets::centreOnScreen(window);
}

// A new preparation makes the hint of the last one stale, whatever it ends
// in: it is filled again only when this one succeeds.
void TOlvexMainForm::launchPreparation()
{
    // The launch counts as accepted only if the link was free before and a probe job holds it
    // afterwards. For example, while a file transfer holds the link, linkWasFree is false and the
    // last hint is kept.
    const bool linkWasFree = !linkOwner_.isHeld();
    launcher_.launch(probe::ProbeJob::PrepareUpgrade);
    const bool accepted = linkWasFree && linkOwner_.holder() == comms::Conversation::ProbeJob;
    if (accepted && windows_.upgradeHint)
        windows_.upgradeHint->forgetPreparation();
}

// ---------------------------------------------------------------------------
// LinkPresenter: on the window thread, while a job waits for each call.

bool TOlvexMainForm::releasePort()
{
    // A job calls this before using the port. With no capture the answer is yes; otherwise the
    // user must agree to stop the capture and the stop must succeed.
    if (!Capturing)
        return true;
    return messages::warningQuestion(messages_, QStringLiteral("Stop capturing?")) && stopCapture();
}

void TOlvexMainForm::portStateChanged()
{
    // Monitoring of line states follows the port's open state.
    ApdSLController1.setMonitoring(ApdComPort1.isOpen());
    UpdateComInfo();
    // The device-watch text is cleared unless the reopener is still waiting, so its "waiting for
    // the device" notice survives other state changes.
    if (!reopener_.isWaiting())
        statusDeviceWatch_->clear();
}

// What the job logic asks for; a held link keeps the commands disabled
// whatever it asks (LinkGuardedCommands).
bool TOlvexMainForm::isUpgradeCommandEnabled() const
{
    return guarded_.requested(commands_.Upgrade1);
}

void TOlvexMainForm::setUpgradeCommandEnabled(bool enabled)
{
    // The menu item and its toolbar button are requested together.
    guarded_.request(commands_.Upgrade1, enabled);
    guarded_.request(commands_.ToolButton2, enabled);
}

void TOlvexMainForm::setProbeCommandsEnabled(bool enabled)
{
    const MainFormCommands &c = commands_;
    // These requests cover the probe commands except Upgrade and the telemetry test, plus the port
    // toggle button and the Port menu's action.
    for (QAction *command : {c.Remotecast1, c.Stop_Cast, c.ReadCast, c.Detect1, c.ToolButton1, c.Set_Time,
                             c.ToolButton_TimeSet, c.ToolButton3, c.portMenu->menuAction()})
        guarded_.request(command, enabled);
    // The Port menu widget is also disabled directly, outside the guard.
    c.portMenu->setEnabled(enabled);
}

void TOlvexMainForm::setTerminalInputEnabled(bool enabled)
{
    ApdTerminal1->setEnabled(enabled);
    // Focus returns to the terminal when input is enabled again.
    if (enabled)
        ApdTerminal1->setFocus();
}

void TOlvexMainForm::ShowStandBy()
{
    // Stand-by shows in red; EndStandBy sets the colour back to blue.
    statusProbe_->setColor(QColor(255, 0, 0));
    statusProbe_->setText(QStringLiteral("Please stand by"));
}

void TOlvexMainForm::EndStandBy()
{
    statusProbe_->setColor(QColor(0, 0, 255));
    statusProbe_->setText(QString());
    // Only Identified() == 1 rebuilds the description and shows it, with the serial number in the
    // title. Any other value gives the plain title and an empty status.
    if (CurrentProbe.Identified() == 1) {
        CurrentProbe.BuildDescription();
        SetProbeCaption(CurrentProbe.Description(), CurrentProbe.SerialNumber());
        statusProbe_->setText(text::fromCp1252(CurrentProbe.Description()));
    } else {
        SetProbeCaption({}, {});
    }
}

void TOlvexMainForm::showManualSelection()
{
    execWindow(windows_.manualSelection);
}

void TOlvexMainForm::showStandByInstructions()
{
    // A modal popup, created afresh on the stack each time.
    acquisition::TFormPopup popup(this);
    popup.exec();
}

void TOlvexMainForm::showUpgradeHint()
{
    // Does nothing when there is no upgrade hint window. The firmware sender is set again each
    // time, before the hint is filled and shown.
    probe::TCaronte *hint = windows_.upgradeHint;
    if (!hint)
        return;
    // The firmware goes out through the terminal's own text-file sender, so
    // that its status window shows the transfer as for any text file.
    hint->setFirmwareSender([this](const QString &path) { startTransfer(path); });
    hint->FillAndShow();
}

} // namespace olvex::shell
