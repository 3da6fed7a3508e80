#pragma once
// The telemetry test window. The tests themselves are TelemetrySession; the
// window runs its effects on the main port (two matchers, writes), its timers
// (the one-second tick, the no-data check, the pauses) and its message boxes,
// and shows its counters.
#include <QByteArray>
#include <QDialog>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace olvex {
class MessageSink;
}

namespace olvex::comms {
class DataPacket;
class PortAccess;
} // namespace olvex::comms

namespace olvex::telemetry {

class TelemetrySession;
struct TelemetryEffect;

class TTelemetry : public QDialog {
    Q_OBJECT
public:
    // Switches the port's software flow off (XON/XOFF bytes would cut the
    // binary stream; only the port options switch it on again), attaches both
    // matchers, disabled, to `access.port()`; timers off. The report goes
    // into `reportDirectory`. Everything passed in must outlive the window.
    TTelemetry(comms::PortAccess &access, MessageSink &messages, QString reportDirectory,
               QWidget *parent = nullptr);
    ~TTelemetry() override;

    const TelemetrySession &session() const { return *session_; }

    // Leaving is refused while a test runs; every way of leaving that is not
    // refused gives the terminal the port back.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void ExitTelemetry();
    void ButtonTelemetryTestReportClick();
    // Runs `event` on the session, then its effects, then refreshes.
    template <typename Event> void post(Event event);
    void runEffects();
    void runEffect(const TelemetryEffect &effect);
    void refresh();
    bool leave();
    // Hands the port's bytes to whichever matcher is armed, unless a pause runs.
    void dispatchHeld();

    comms::PortAccess &access_;
    MessageSink &messages_;
    QString reportDirectory_;
    std::unique_ptr<TelemetrySession> session_;
    std::vector<TelemetryEffect> queue_;
    bool draining_ = false;
    QByteArray held_;
    bool dispatching_ = false;
    bool shown_ = false;

    comms::DataPacket *ApdDataPacket1Telemetry = nullptr;
    comms::DataPacket *ApdDataPacket2Telemetry = nullptr;
    QTimer *TelemetryTimer = nullptr;
    QTimer *RxTestTelemetryBinary = nullptr;
    QTimer *pauseTimer_ = nullptr;

    QPushButton *ButtonStartTxTest = nullptr;
    QPushButton *ButtonStopTxTest = nullptr;
    QPushButton *ButtonStartRxTest = nullptr;
    QPushButton *ButtonStopRxTest = nullptr;
    QPushButton *ButtonTelemetryTestReport = nullptr;
    QPushButton *ButtonQuitTelemetry = nullptr;
    QStatusBar *StatusBarProbeAnswerMessage = nullptr;
    QCheckBox *EditTxIdentified = nullptr;
    QCheckBox *EditTxCalibrations = nullptr;
    QCheckBox *EditTxStatus = nullptr;
    QProgressBar *EditTxSignalQuality = nullptr;
    QProgressBar *EditRxSignalQuality = nullptr;
    std::array<QLineEdit *, 6> txBoxes_ {};
    std::array<QLineEdit *, 12> rxBoxes_ {};
};

// Creates the telemetry window over the main port; its report and dump go to
// `reportDirectory`.
QDialog *createTelemetryWindow(comms::PortAccess &access, MessageSink &messages,
                               const QString &reportDirectory, QWidget *parent);

} // namespace olvex::telemetry
