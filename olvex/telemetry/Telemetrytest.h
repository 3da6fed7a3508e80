#pragma once
// The telemetry test window. The tests themselves are TelemetrySession, run on
// the main port by TelemetryRunner; the window shows the counters, forwards
// the clicks and shows the messages, each from a queued call once the event
// that raised it has been handled, so that the test runs on inside a box's
// own event loop.
//
// The window holds the probe link from the moment it is shown to the moment
// it closes (it takes the terminal off the port for as long): opening it while
// another conversation holds the link is refused with the busy text.
#include "comms/LinkOwner.h"

#include <QByteArray>
#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace olvex {
class MessageSink;
struct Message;
} // namespace olvex

namespace olvex::comms {
class PortAccess;
} // namespace olvex::comms

namespace olvex::telemetry {

class TelemetryRunner;
class TelemetrySession;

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

    const TelemetrySession &session() const;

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
    // Shows `message` once the current event has been handled.
    void showLater(const Message &message);
    void refresh();
    bool leave();

    comms::PortAccess &access_;
    MessageSink &messages_;
    QString reportDirectory_;
    TelemetryRunner *runner_ = nullptr;
    std::optional<comms::LinkLease> lease_;
    bool shown_ = false;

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
