/*
 * Builds the telemetry dialog's widgets and connects them to a TelemetryRunner that owns the
 * TelemetrySession. Clicks are posted to the runner as session member pointers. The runner's
 * changed signal redraws every box, checkbox, bar and button from the session's state. Of the
 * effects the runner passes on, the window acts only on ShowMessage, and it queues each one
 * through showLater. The first show takes the probe link lease, resets the session and takes the
 * terminal off the port. Every way out runs through leave(), and a leave that succeeds ends in
 * done(), which gives the terminal the port back and flushes it.
 */
#include "telemetry/Telemetrytest.h"

#include "common/Messages.h"
#include "comms/ComPort.h"
#include "comms/LinkOwner.h"
#include "comms/PortAccess.h"
#include "telemetry/ControlNames.h"
#include "telemetry/TelemetryReport.h"
#include "telemetry/TelemetryRunner.h"
#include "telemetry/TelemetrySession.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

namespace olvex::telemetry {

namespace {

// Read-only, because refresh() is the only writer: the boxes mirror the session's counters and
// take no input.
QLineEdit *numberBox(QFormLayout *form, const char *name, const QString &label)
{
    auto *box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(110);
    form->addRow(label, box);
    return box;
}

// The 0–100 range is the one refresh() clamps the signal quality into.
QProgressBar *qualityBar(QFormLayout *form, const char *name, const QString &label)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, 100);
    form->addRow(label, bar);
    return bar;
}

// Disabled so the user cannot tick or untick it; only refresh() sets it, and only ever to checked.
QCheckBox *flagBox(QFormLayout *form, const char *name, const QString &caption, const QString &label)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    box->setEnabled(false);
    form->addRow(label, box);
    return box;
}

// Without setAutoDefault(false), a QDialog push button that has focus would be clicked by the
// Enter key.
QPushButton *button(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TTelemetry::TTelemetry(comms::PortAccess &access, MessageSink &messages, QString reportDirectory,
                       QWidget *parent)
    : QDialog(parent), access_(access), messages_(messages), reportDirectory_(std::move(reportDirectory))
{
    setObjectName(QStringLiteral("Telemetry"));
    setWindowTitle(QStringLiteral("Telemetry Test"));
    setModal(true);

    auto *txGroup = new QGroupBox(QStringLiteral("Transmission"));
    auto *txForm = new QFormLayout(txGroup);
    // Slots 0–4 of txBoxes_ must keep this order (elapsed, sent, replies, errors, quality),
    // because refresh() fills them by index from txValues.
    txBoxes_[0] = numberBox(txForm, "EditTxElapsedTime", QStringLiteral("Elapsed time (s)"));
    EditTxIdentified = flagBox(txForm, "EditTxIdentified", QStringLiteral("(VN,PI,SN,FR,DF)"),
                               QStringLiteral("Probe Identification"));
    EditTxCalibrations = flagBox(txForm, "EditTxCalibrations", QStringLiteral("(MS,SS,CA)"),
                                 QStringLiteral("Probe Calibration"));
    EditTxStatus =
        flagBox(txForm, "EditTxStatus", QStringLiteral("(RB,RT,RS)"), QStringLiteral("Probe status"));
    txBoxes_[1] = numberBox(txForm, "EditTxNTxMessage", QStringLiteral("Transmitted command messges"));
    txBoxes_[2] = numberBox(txForm, "EditTxRxMessage", QStringLiteral("Received replay messages"));
    txBoxes_[3] = numberBox(txForm, "EditTxRxError", QStringLiteral("Number of error"));
    txBoxes_[4] = numberBox(txForm, "EditPercentageTxRx", QStringLiteral("Whole Tx quality (%)"));
    EditTxSignalQuality = qualityBar(txForm, "EditTxSignalQuality", QStringLiteral("Instant Tx quality"));
    ButtonStartTxTest = button("ButtonStartTxTest", QStringLiteral("Start Tx Test"));
    ButtonStopTxTest = button("ButtonStopTxTest", QStringLiteral("Stop Tx Test"));
    auto *txButtons = new QHBoxLayout;
    txButtons->addWidget(ButtonStartTxTest);
    txButtons->addWidget(ButtonStopTxTest);
    txForm->addRow(txButtons);

    auto *rxGroup = new QGroupBox(QStringLiteral("Reception"));
    auto *rxForm = new QFormLayout(rxGroup);
    // The last row is a null terminator. The loop stops one short of it, so 11 boxes are made, in
    // the same order as rxValues in refresh().
    const std::array<std::pair<const char *, const char *>, 12> rxRows {{
        {"EditRxElapsedTime", "Elapsed time (s)"},
        {"EditRxMsgLenght", "Rx Message lenght (byte)"},
        {"EditRxRxBytes", "Reveived bytes"},
        {"EditRxNRxMsg", "Received message"},
        {"EditDecodedMsg", "Decoded Message"},
        {"EditRxTransferRate", "Transfer rate (Hz)"},
        {"EditMsgTimeStamp", "Msg. Time stamp (ms)"},
        {"EditChkError", "Msg. CheckSum errors"},
        {"EditRxNRxError", "Rx timeout errors"},
        {"EditRxNSyncError", "Synchronization errors"},
        {"EditRxPercentage", "Whole Rx quality (%)"},
        {nullptr, nullptr},
    }};
    for (std::size_t i = 0; i + 1 < rxRows.size(); ++i)
        rxBoxes_[i] = numberBox(rxForm, rxRows[i].first, QLatin1String(rxRows[i].second));
    EditRxSignalQuality = qualityBar(rxForm, "EditRxSignalQuality", QStringLiteral("Instant Rx quality"));
    ButtonStartRxTest = button("ButtonStartRxTest", QStringLiteral("Start Rx Test"));
    ButtonStopRxTest = button("ButtonStopRxTest", QStringLiteral("Stop Rx Test"));
    auto *rxButtons = new QHBoxLayout;
    rxButtons->addWidget(ButtonStartRxTest);
    rxButtons->addWidget(ButtonStopRxTest);
    rxForm->addRow(rxButtons);

    ButtonTelemetryTestReport = button("ButtonTelemetryTestReport", QStringLiteral("Save test report"));
    ButtonQuitTelemetry = button("ButtonQuitTelemetry", QStringLiteral("Quit"));
    StatusBarProbeAnswerMessage = new QStatusBar;
    StatusBarProbeAnswerMessage->setObjectName(QStringLiteral("StatusBarProbeAnswerMessage"));
    StatusBarProbeAnswerMessage->setSizeGripEnabled(false);
    // This is the same text the session starts its answer line with, so the first refresh() finds
    // the status bar unchanged and does not rewrite it.
    StatusBarProbeAnswerMessage->showMessage(QLatin1String(InitialAnswerLine));

    auto *groups = new QHBoxLayout;
    groups->addWidget(txGroup);
    groups->addWidget(rxGroup);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ButtonTelemetryTestReport);
    bottom->addWidget(ButtonQuitTelemetry);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(bottom);
    layout->addWidget(StatusBarProbeAnswerMessage);
    // Starts disabled; refresh() only ever enables it, once the session's buttons report it.
    ButtonTelemetryTestReport->setEnabled(false);
    ButtonStopTxTest->setEnabled(false);
    ButtonStopRxTest->setEnabled(false);

    // The lambda ignores every effect kind except ShowMessage, which it hands to showLater.
    runner_ = new TelemetryRunner(
        access_.port(),
        [this](const TelemetryEffect &effect) {
            if (effect.kind == TelemetryEffect::Kind::ShowMessage)
                showLater(effect.message);
        },
        this);
    // Every state change the runner announces redraws the whole window.
    connect(runner_, &TelemetryRunner::changed, this, &TTelemetry::refresh);

    // The click does not call the session directly; the runner receives the member to invoke on
    // its session.
    connect(ButtonStartTxTest, &QPushButton::clicked, this,
            [this] { runner_->post(&TelemetrySession::startTx); });
    connect(ButtonStopTxTest, &QPushButton::clicked, this,
            [this] { runner_->post(&TelemetrySession::stopTx); });
    connect(ButtonStartRxTest, &QPushButton::clicked, this,
            [this] { runner_->post(&TelemetrySession::startRx); });
    connect(ButtonStopRxTest, &QPushButton::clicked, this,
            [this] { runner_->post(&TelemetrySession::stopRx); });
    connect(ButtonTelemetryTestReport, &QPushButton::clicked, this,
            &TTelemetry::ButtonTelemetryTestReportClick);
    connect(ButtonQuitTelemetry, &QPushButton::clicked, this, &TTelemetry::ExitTelemetry);
}

TTelemetry::~TTelemetry() = default;

const TelemetrySession &TTelemetry::session() const
{
    return runner_->session();
}

void TTelemetry::showLater(const Message &message)
{
    // A box runs an event loop of its own: shown from here, inside the
    // runner's handling of an event, it would hold every later event back.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            refresh();
            messages_.show(message);
        },
        Qt::QueuedConnection);
}

void TTelemetry::refresh()
{
    const TelemetrySession &s = runner_->session();
    const TxCounters &tx = s.tx();
    // The order here pairs with txBoxes_ slots 0–4; only the first five values are written.
    const std::array<qint32, 6> txValues {tx.elapsed, tx.sent, tx.replies, tx.errors, tx.quality, 0};
    for (std::size_t i = 0; i < 5; ++i)
        txBoxes_[i]->setText(QString::number(txValues[i]));
    // Ticks are only ever added.
    if (tx.identificationOk)
        EditTxIdentified->setChecked(true);
    if (tx.calibrationOk)
        EditTxCalibrations->setChecked(true);
    if (tx.statusOk)
        EditTxStatus->setChecked(true);
    // The bars stand at the middle from the opening until a test moves them.
    if (tx.sent > 0)
        EditTxSignalQuality->setValue(std::clamp(tx.signalQuality, 0, 100));
    const RxCounters &rx = s.rx().counters();
    const std::array<qint32, 11> rxValues {
        rx.elapsed,          rx.shownMessageLength, rx.bytes,    rx.messages,   rx.decoded, rx.transferRate,
        rx.messageTimeStamp, rx.checksumErrors,     rx.timeouts, rx.syncErrors, rx.quality};
    for (std::size_t i = 0; i < rxValues.size(); ++i)
        rxBoxes_[i]->setText(QString::number(rxValues[i]));
    // The reception bar, like the transmission bar, stays at its opening value until the reception
    // elapsed time has moved past 0.
    if (rx.elapsed > 0)
        EditRxSignalQuality->setValue(std::clamp(rx.signalQuality, 0, 100));
    const TelemetryButtons &b = s.buttons();
    ButtonStartTxTest->setEnabled(b.startTx);
    ButtonStopTxTest->setEnabled(b.stopTx);
    ButtonStartRxTest->setEnabled(b.startRx);
    ButtonStopRxTest->setEnabled(b.stopRx);
    if (b.report)
        ButtonTelemetryTestReport->setEnabled(true);
    const QString answer = withControlNames(s.answerLine());
    // Comparing first means the status bar is rewritten only when the answer line, with its
    // control bytes named, actually changes.
    if (StatusBarProbeAnswerMessage->currentMessage() != answer)
        StatusBarProbeAnswerMessage->showMessage(answer);
}

void TTelemetry::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent can arrive more than once. shown_ makes the lease and FormShow() happen once per
    // opening, until done() clears it.
    if (shown_)
        return;
    // An empty lease means another conversation holds the probe link.
    lease_ = comms::LinkLease::take(access_.linkOwner(), comms::Conversation::TelemetryTest);
    if (!lease_) {
        // Another conversation talks to the probe: nothing here may touch
        // the port, so the window goes again before it has changed anything.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // shown_ is still false here, so done() skips leave() and neither touches the
                // terminal nor flushes the port.
                reject();
                messages::error(messages_, comms::LinkOwner::busyText());
            },
            Qt::QueuedConnection);
        return;
    }
    shown_ = true;
    FormShow();
}

void TTelemetry::FormShow()
{
    // Resets the session's counters, flags, log and ring; the bars then start at the middle, 50.
    runner_->open();
    EditTxSignalQuality->setValue(50);
    EditRxSignalQuality->setValue(50);
    // From here until done(), the terminal no longer uses the port.
    access_.setTerminalActive(false);
}

bool TTelemetry::leave()
{
    return runner_->leave();
}

void TTelemetry::ExitTelemetry()
{
    if (!leave())
        return;
    // accept() reaches done() with Accepted, which skips a second leave() check.
    accept();
}

void TTelemetry::closeEvent(QCloseEvent *event)
{
    if (shown_ && runner_->session().testRunning()) {
        event->ignore();
        (void)leave(); // says "Abort test before exit"
        return;
    }
    QDialog::closeEvent(event);
}

void TTelemetry::done(int result)
{
    // Escape and the frame's close come here too; Quit has already left.
    if (shown_ && result != QDialog::Accepted && !leave())
        return;
    QDialog::done(result);
    if (shown_) {
        // Cleared so that the next show takes the lease and resets the session again.
        shown_ = false;
        access_.setTerminalActive(true);
        // Whatever the test left in the buffers is not the terminal's.
        access_.port().flush();
    }
    // Releasing the lease last frees the probe link for other conversations only after the port
    // has been handed back.
    lease_.reset();
}

void TTelemetry::ButtonTelemetryTestReportClick()
{
    TelemetrySession &s = runner_->session();
    // The session's own log is passed. As the report tests show, a report that is written moves
    // the log's index to 0, so the next report lists only newer answers.
    saveTestReport(reportDirectory_, {s.testEnded(), s.tx(), s.rx(), s.messageLength(), s.log()}, messages_);
    refresh();
}

QDialog *createTelemetryWindow(comms::PortAccess &access, MessageSink &messages,
                               const QString &reportDirectory, QWidget *parent)
{
    // The window is returned as a plain QDialog and is parented to `parent`.
    return new TTelemetry(access, messages, reportDirectory, parent);
}

} // namespace olvex::telemetry
