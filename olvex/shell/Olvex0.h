#pragma once
// The main window: a VT100 terminal on the program's one serial port, with
// the menus and toolbar that start the probe jobs and open the other windows.
//
// The window wires and draws. The port's probe side (reply matcher, traffic
// log, port reset) is the ProbeLink, the jobs start through the
// ProbeJobLauncher and the settings file is read and written by
// OlvexSettings; the window shows what they do (it is the link's presenter).
#include "common/DataLocations.h"
#include "common/FileChooser.h"
#include "common/Messages.h"
#include "comms/ComPort.h"
#include "comms/LineStatusMonitor.h"
#include "comms/LinkOwner.h"
#include "comms/PortReopener.h"
#include "probe/CurrentProbe.h"
#include "probe/ProbeJobLauncher.h"
#include "probe/ProbeLink.h"
#include "shell/LinkGuardedCommands.h"
#include "shell/MainFormCommands.h"
#include "shell/OlvexSettings.h"
#include "shell/TerminalPortAccess.h"
#include "transfer/AsciiSender.h"

#include <QDialog>
#include <QMainWindow>

class QLabel;

namespace olvex::terminal {
class TerminalView;
}
namespace olvex::probe {
class TCaronte;
}
namespace olvex::castupload {
class CastPlotter;
}
namespace olvex::portui {
class PortOptionsDialog;
class ProtocolStatusWindow;
} // namespace olvex::portui

namespace olvex::shell {

class StandByPanel;

// The windows the main window opens; they are created after it (so its own
// creation touches none of them) and handed over once they exist.
struct ProgramWindows {
    QDialog *manualSelection = nullptr;     // shown modally when identification asks for it
    QDialog *timeSelect = nullptr;          // probe clock, modal
    QDialog *remote = nullptr;              // unattended casts, not modal
    QDialog *castUpload = nullptr;          // modal
    QDialog *telemetry = nullptr;           // modal
    QDialog *referenceEditor = nullptr;     // not modal
    QDialog *help = nullptr;                // not modal
    QDialog *about = nullptr;               // modal
    QDialog *colors = nullptr;              // modal
    probe::TCaronte *upgradeHint = nullptr; // not modal, after an upgrade was prepared
    castupload::CastPlotter *castPlotter = nullptr; // "Plot cast file…": a plot window per file
};

// What the main window needs from its surroundings: where its files live and
// how it talks to the user.
struct MainFormServices {
    MessageSink &messages;
    FileChooser &files;
    files::DataLocations dataLocations; // "Olvex.ini", the traffic logs and the reference file
};

class TOlvexMainForm : public QMainWindow, private probe::LinkPresenter {
    Q_OBJECT
public:
    // Runs the creation steps: command line, settings file, port opened.
    TOlvexMainForm(const QStringList &arguments, probe::CURRENTPROBE &currentProbe, MainFormServices services,
                   QWidget *parent = nullptr);
    // Stops a running job, writes the settings back when the port is open,
    // then flushes and closes it.
    ~TOlvexMainForm() override;

    void setProgramWindows(const ProgramWindows &windows) { windows_ = windows; }

    // What the other windows are handed (by main()).
    comms::PortAccess &portAccess() { return portAccess_; }
    probe::JobLauncher &jobLauncher() { return launcher_; }

    comms::ComPort &port() { return ApdComPort1; }
    terminal::TerminalView &terminalView() { return *ApdTerminal1; }
    bool isCapturing() const { return Capturing; }
    bool isJobRunning() const { return launcher_.isJobRunning(); }

    // Port control and status display.
    void TogglePort() { link_.TogglePort(); }
    void UpdateComInfo();
    void SetProbeCaption(const QByteArray &statusText, const QByteArray &serialNumber);

    // Launchers used by other windows (clock dialog, unattended casts).
    void launchSendCommand() { launcher_.launch(probe::ProbeJob::SendCommand); }
    void launchUnattendedCast() { launcher_.launch(probe::ProbeJob::StartUnattendedCast); }

private:
    void createTerminal();
    void connectCommands();
    void createStatusBar();
    void FormCreate(const QStringList &arguments);
    void applySettingsFile(CommandLineChoices given);
    void writeSettings();

    // Commands.
    void Properties1Click();
    void Stop_CastClick();
    void Remotecast1Click();
    void ReadCastClick();
    void Telemetrytest1Click();
    void Capturetext1Click();
    void Sendtextfile1Click();

    // Shows a refusal; true when there is none.
    bool allowed(const std::optional<QString> &refusal);
    // Disables the commands that talk to the probe while a conversation holds
    // the link, and says on the status bar that the terminal is read-only.
    void guardCommandsByTheLink();
    void onLinkHolderChanged(comms::Conversation holder);
    void launchPreparation();
    // Sends a text file (the firmware too) and shows the status window.
    void startTransfer(const QString &path);
    void placeTransferStatus(QWidget &window) const;
    bool stopCapture();
    void setCaptureControls(bool capturing);
    void onPortVanished(const QString &reason);
    void onPortReturned();

    // LinkPresenter: what the user sees of the port and of a probe job.
    bool releasePort() override;
    void portStateChanged() override;
    bool isUpgradeCommandEnabled() const override;
    void setUpgradeCommandEnabled(bool enabled) override;
    void setProbeCommandsEnabled(bool enabled) override;
    void setTerminalInputEnabled(bool enabled) override;
    void ShowStandBy() override;
    void EndStandBy() override;
    void showManualSelection() override;
    void showStandByInstructions() override;
    void showUpgradeHint() override;

    probe::CURRENTPROBE &CurrentProbe;
    MessageSink &messages_;
    FileChooser &files_;
    const files::DataLocations dataLocations_;
    ProgramWindows windows_;

    comms::ComPort ApdComPort1;
    comms::LinkOwner linkOwner_;
    // Reopens the port when its device comes back after a loss.
    comms::PortReopener reopener_;
    terminal::TerminalView *ApdTerminal1 = nullptr;
    TerminalPortAccess portAccess_;
    probe::ProbeLink link_;
    probe::ProbeJobLauncher launcher_;
    transfer::AsciiSender ApdProtocol1 {linkOwner_};
    portui::ProtocolStatusWindow *ApdProtocolStatus1 = nullptr;
    comms::LineStatusMonitor ApdSLController1;
    portui::PortOptionsDialog *portOptions_ = nullptr;
    MainFormCommands commands_;
    LinkGuardedCommands guarded_;
    // How the last transfer ended when the port went away with it, said with
    // the port's loss.
    QString transferCutByLoss_;

    // Status bar panels.
    QLabel *statusPort_ = nullptr;
    QLabel *statusOpen_ = nullptr;
    StandByPanel *statusProbe_ = nullptr;
    QLabel *statusDeviceWatch_ = nullptr; // a lost device waited for, and its return
    QLabel *statusLink_ = nullptr;

    // The terminal font dialog, made when first asked for: Qt's font dialog
    // reads the whole font database as it is made, which costs start-up time
    // (and, under Wine, brings Qt 6.4 down).
    QDialog *fontDialog_ = nullptr;
    QString openDialogDirectory_;
    bool Capturing = false;
    // "--device" names a port for this run only: the settings file keeps its
    // own until the user chooses a port in the port options.
    bool portGivenForThisRun_ = false;
    // The text and background colours as the settings file gave them.
    std::pair<ColorValue, ColorValue> readColors_ {0xFFFFFF, 0};
};

} // namespace olvex::shell
