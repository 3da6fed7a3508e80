#include "telemetry/Telemetrytest.h"

#include "common/Messages.h"
#include "common/Text.h"
#include "common/Timings.h"
#include "comms/ComPort.h"
#include "comms/DataPacket.h"
#include "comms/PortAccess.h"
#include "telemetry/TelemetryReport.h"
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
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace olvex::telemetry {

namespace {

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

QProgressBar *qualityBar(QFormLayout *form, const char *name, const QString &label)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, 100);
    form->addRow(label, bar);
    return bar;
}

QCheckBox *flagBox(QFormLayout *form, const char *name, const QString &caption, const QString &label)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    box->setEnabled(false);
    form->addRow(label, box);
    return box;
}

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
    : QDialog(parent), access_(access), messages_(messages), reportDirectory_(std::move(reportDirectory)),
      session_(std::make_unique<TelemetrySession>(
          [this](const TelemetryEffect &effect) { queue_.push_back(effect); }))
{
    setObjectName(QStringLiteral("Telemetry"));
    setWindowTitle(QStringLiteral("Telemetry Test"));
    setModal(true);

    auto *txGroup = new QGroupBox(QStringLiteral("Transmission"));
    auto *txForm = new QFormLayout(txGroup);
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
    ButtonTelemetryTestReport->setEnabled(false);
    ButtonStopTxTest->setEnabled(false);
    ButtonStopRxTest->setEnabled(false);

    access_.port().setSoftwareFlow(comms::SoftwareFlow::None);
    ApdDataPacket1Telemetry = new comms::DataPacket(this);
    ApdDataPacket2Telemetry = new comms::DataPacket(this);
    ApdDataPacket1Telemetry->setEnabled(false);
    ApdDataPacket2Telemetry->setEnabled(false);
    // The matchers hear the main port through the window, which holds the
    // bytes back during a pause: the probe's answer to "OL" and its first
    // binary messages often arrive together, and none of them may be lost
    // before the block matcher is armed.
    connect(&access_.port(), &comms::ComPort::dataReceived, this, [this](const QByteArray &bytes) {
        held_ += bytes;
        dispatchHeld();
    });
    connect(ApdDataPacket1Telemetry, &comms::DataPacket::packet, this,
            [this](const QByteArray &bytes) { post([&](TelemetrySession &s) { s.replyDelivered(bytes); }); });
    connect(ApdDataPacket1Telemetry, &comms::DataPacket::timeout, this,
            [this] { post([](TelemetrySession &s) { s.replyTimedOut(); }); });
    connect(ApdDataPacket2Telemetry, &comms::DataPacket::packet, this,
            [this](const QByteArray &bytes) { post([&](TelemetrySession &s) { s.blockDelivered(bytes); }); });
    connect(ApdDataPacket2Telemetry, &comms::DataPacket::timeout, this,
            [this] { post([](TelemetrySession &s) { s.blockTimedOut(); }); });
    connect(&access_.port(), &comms::ComPort::closed, this,
            [this] { post([](TelemetrySession &s) { s.portLost(); }); });

    TelemetryTimer = new QTimer(this);
    RxTestTelemetryBinary = new QTimer(this);
    pauseTimer_ = new QTimer(this);
    pauseTimer_->setSingleShot(true);
    connect(TelemetryTimer, &QTimer::timeout, this, [this] { post([](TelemetrySession &s) { s.tick(); }); });
    connect(RxTestTelemetryBinary, &QTimer::timeout, this,
            [this] { post([](TelemetrySession &s) { s.binaryTimer(); }); });
    connect(pauseTimer_, &QTimer::timeout, this,
            [this] { post([](TelemetrySession &s) { s.pauseElapsed(); }); });

    connect(ButtonStartTxTest, &QPushButton::clicked, this,
            [this] { post([](TelemetrySession &s) { s.startTx(); }); });
    connect(ButtonStopTxTest, &QPushButton::clicked, this,
            [this] { post([](TelemetrySession &s) { s.stopTx(); }); });
    connect(ButtonStartRxTest, &QPushButton::clicked, this,
            [this] { post([](TelemetrySession &s) { s.startRx(); }); });
    connect(ButtonStopRxTest, &QPushButton::clicked, this,
            [this] { post([](TelemetrySession &s) { s.stopRx(); }); });
    connect(ButtonTelemetryTestReport, &QPushButton::clicked, this,
            &TTelemetry::ButtonTelemetryTestReportClick);
    connect(ButtonQuitTelemetry, &QPushButton::clicked, this, &TTelemetry::ExitTelemetry);
}

TTelemetry::~TTelemetry() = default;

template <typename Event> void TTelemetry::post(Event event)
{
    event(*session_);
    runEffects();
}

void TTelemetry::runEffects()
{
    // A message box runs its own event loop: events that arrive meanwhile
    // queue their effects behind the ones still waiting here.
    if (draining_)
        return;
    draining_ = true;
    while (!queue_.empty()) {
        const TelemetryEffect effect = queue_.front();
        queue_.erase(queue_.begin());
        runEffect(effect);
    }
    draining_ = false;
    refresh();
}

void TTelemetry::runEffect(const TelemetryEffect &effect)
{
    using Kind = TelemetryEffect::Kind;
    switch (effect.kind) {
    case Kind::Write:
        // What a pause held back arrived before this command left, so it
        // cannot be its answer: after "SO" the probe's last binary messages
        // are still coming in, and an "ER" inside them would pass for the
        // answer to "VT".
        held_.clear();
        access_.port().write(effect.bytes);
        break;
    case Kind::ArmReply:
        ApdDataPacket1Telemetry->setEnabled(false);
        ApdDataPacket2Telemetry->setEnabled(false);
        ApdDataPacket1Telemetry->setStartString(effect.start);
        ApdDataPacket1Telemetry->setEndString(effect.end);
        ApdDataPacket1Telemetry->setPacketSize(0);
        ApdDataPacket1Telemetry->setIncludeStrings(effect.include);
        ApdDataPacket1Telemetry->setTimeoutTicks(effect.ticks);
        ApdDataPacket1Telemetry->setEnabled(true);
        break;
    case Kind::ArmBlock:
        ApdDataPacket1Telemetry->setEnabled(false);
        ApdDataPacket2Telemetry->setEnabled(false);
        ApdDataPacket2Telemetry->setStartString({});
        ApdDataPacket2Telemetry->setEndString({});
        ApdDataPacket2Telemetry->setPacketSize(effect.size);
        ApdDataPacket2Telemetry->setIncludeStrings(true);
        ApdDataPacket2Telemetry->setTimeoutTicks(effect.ticks);
        ApdDataPacket2Telemetry->setEnabled(true);
        break;
    case Kind::DisableReply:
        ApdDataPacket1Telemetry->setEnabled(false);
        break;
    case Kind::DisableBlock:
        ApdDataPacket2Telemetry->setEnabled(false);
        break;
    case Kind::BinaryTimer:
        if (effect.on)
            RxTestTelemetryBinary->start(timing::scaled(timing::TelemetryNoData));
        else
            RxTestTelemetryBinary->stop();
        break;
    case Kind::Pause:
        pauseTimer_->start(timing::scaled(effect.duration));
        break;
    case Kind::ShowMessage:
        refresh();
        messages_.show(effect.message);
        break;
    }
}

void TTelemetry::dispatchHeld()
{
    if (dispatching_)
        return;
    dispatching_ = true;
    while (!held_.isEmpty() && !pauseTimer_->isActive()) {
        if (ApdDataPacket1Telemetry->isEnabled()) {
            // A byte at a time, so that what follows a reply waits for its pause.
            const QByteArray one = held_.left(1);
            held_.remove(0, 1);
            ApdDataPacket1Telemetry->consume(one);
        } else if (ApdDataPacket2Telemetry->isEnabled()) {
            ApdDataPacket2Telemetry->consume(std::exchange(held_, QByteArray()));
        } else {
            held_.clear(); // nobody listens
        }
    }
    dispatching_ = false;
}

void TTelemetry::refresh()
{
    const TelemetrySession &s = *session_;
    const TxCounters &tx = s.tx();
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
    if (rx.elapsed > 0)
        EditRxSignalQuality->setValue(std::clamp(rx.signalQuality, 0, 100));
    const TelemetryButtons &b = s.buttons();
    ButtonStartTxTest->setEnabled(b.startTx);
    ButtonStopTxTest->setEnabled(b.stopTx);
    ButtonStartRxTest->setEnabled(b.startRx);
    ButtonStopRxTest->setEnabled(b.stopRx);
    if (b.report)
        ButtonTelemetryTestReport->setEnabled(true);
    const QString answer = text::fromCp1252(s.answerLine());
    if (StatusBarProbeAnswerMessage->currentMessage() != answer)
        StatusBarProbeAnswerMessage->showMessage(answer);
}

void TTelemetry::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TTelemetry::FormShow()
{
    post([](TelemetrySession &s) { s.open(); });
    EditTxSignalQuality->setValue(50);
    EditRxSignalQuality->setValue(50);
    TelemetryTimer->start(timing::scaled(timing::TelemetryTick));
    RxTestTelemetryBinary->stop();
    RxTestTelemetryBinary->setInterval(timing::scaled(timing::TelemetryNoDataIdle));
    access_.setTerminalActive(false);
}

bool TTelemetry::leave()
{
    bool allowed = false;
    post([&](TelemetrySession &s) { allowed = s.mayLeave(); });
    return allowed;
}

void TTelemetry::ExitTelemetry()
{
    if (!leave())
        return;
    accept();
}

void TTelemetry::closeEvent(QCloseEvent *event)
{
    if (session_->testRunning()) {
        event->ignore();
        leave();
        return;
    }
    QDialog::closeEvent(event);
}

void TTelemetry::done(int result)
{
    // Escape and the frame's close come here too.
    if (shown_ && result != QDialog::Accepted && !leave())
        return;
    TelemetryTimer->stop();
    RxTestTelemetryBinary->stop();
    pauseTimer_->stop();
    ApdDataPacket1Telemetry->setEnabled(false);
    ApdDataPacket2Telemetry->setEnabled(false);
    queue_.clear();
    held_.clear();
    QDialog::done(result);
    if (shown_) {
        shown_ = false;
        access_.setTerminalActive(true);
        // Whatever the test left in the buffers is not the terminal's.
        access_.port().flush();
    }
}

void TTelemetry::ButtonTelemetryTestReportClick()
{
    TelemetrySession &s = *session_;
    saveTestReport(reportDirectory_, {s.testEnded(), s.tx(), s.rx(), s.messageLength(), s.log()}, messages_);
    refresh();
}

QDialog *createTelemetryWindow(comms::PortAccess &access, MessageSink &messages,
                               const QString &reportDirectory, QWidget *parent)
{
    return new TTelemetry(access, messages, reportDirectory, parent);
}

} // namespace olvex::telemetry
