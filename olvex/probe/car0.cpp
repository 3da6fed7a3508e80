/*
 * Builds the non-modal upgrade hint dialog. Its numbered steps are filled by FillAndShow from a
 * PreparedUpgrade snapshot. An upload button sends the chosen firmware file through sender_, and a
 * second button hides the dialog. The upload button follows the link owner, enabled only while no
 * conversation holds the link, and Button1Click checks again at click time. forgetPreparation
 * drops the snapshot, after which uploading does nothing.
 */
#include "probe/car0.h"

#include "common/Messages.h"
#include "comms/LinkOwner.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <variant>

namespace olvex::probe {

namespace {

// A null name leaves the object name unset. Labels are bold unless told otherwise; the heading
// passes false and is then underlined.
QLabel *label(const QString &text, const char *name, QWidget *parent, bool bold = true)
{
    auto *created = new QLabel(text, parent);
    if (name)
        created->setObjectName(QLatin1String(name));
    QFont font = created->font();
    font.setBold(bold);
    created->setFont(font);
    return created;
}

} // namespace

TCaronte::TCaronte(const CURRENTPROBE &probe, const comms::LinkOwner &linkOwner, MessageSink &messages,
                   files::DataLocations dataLocations, QWidget *parent)
    : QDialog(parent), probe_(probe), linkOwner_(linkOwner), messages_(messages),
      dataLocations_(std::move(dataLocations))
{
    setObjectName(QStringLiteral("TCaronte"));
    setWindowTitle(QStringLiteral("Hint"));
    setModal(false);
    // In front of the program's other windows, not of every program's.
    setWindowFlag(Qt::Tool, true);

    QLabel *heading =
        label(QStringLiteral("To complete upgrading, follow the steps:"), "Label1", this, false);
    QFont headingFont = heading->font();
    headingFont.setUnderline(true);
    heading->setFont(headingFont);

    LabelPassword = label(QString(), "LabelPassword", this);
    QLabel *upStep = label(QStringLiteral("2) give the command \"up\""), "Label2", this);
    Button1 = new QPushButton(QStringLiteral("3) press this button to upload firmware"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    QFont buttonFont = Button1->font();
    buttonFont.setBold(true);
    Button1->setFont(buttonFont);
    FileNameLabel = label(QString(), "FileNameLabel", this);
    QLabel *checkStep =
        label(QStringLiteral("4) Check control codes against the following:"), "Label3", this);

    LabelXor = label(QString(), "LabelXor", this);
    LabelSrecord = label(QString(), "LabelSrecord", this);
    LabelNumOfBytes = label(QString(), "LabelNumOfBytes", this);
    auto *codes = new QGridLayout;
    codes->setContentsMargins(24, 0, 0, 0);
    codes->addWidget(label(QStringLiteral("Xor received byte:"), "Label4", this), 0, 0);
    codes->addWidget(LabelXor, 0, 1);
    codes->addWidget(label(QStringLiteral("Number of Srecord"), "Label5", this), 1, 0);
    codes->addWidget(LabelSrecord, 1, 1);
    codes->addWidget(label(QStringLiteral("Number of bytes"), "Label6", this), 2, 0);
    codes->addWidget(LabelNumOfBytes, 2, 1);
    codes->setColumnStretch(2, 1);

    LabelUpgradeCommand = label(QString(), "LabelUpgradeCommand", this);
    QLabel *switchStep = label(QStringLiteral("6)Switch-Off and then On the probe"), "Label7", this);
    Button2 = new QPushButton(QStringLiteral("Hide this hint"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(LabelPassword);
    layout->addWidget(upStep);
    layout->addWidget(Button1);
    layout->addWidget(FileNameLabel);
    layout->addWidget(checkStep);
    layout->addLayout(codes);
    layout->addWidget(LabelUpgradeCommand);
    layout->addWidget(switchStep);
    layout->addWidget(Button2, 0, Qt::AlignHCenter);

    connect(Button1, &QPushButton::clicked, this, &TCaronte::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TCaronte::Button2Click);
    // Starts from the link's current holder, then follows holderChanged. Button1 is the
    // connection's context, so the connection ends with the button.
    Button1->setEnabled(!linkOwner_.isHeld());
    connect(&linkOwner_, &comms::LinkOwner::holderChanged, Button1,
            [this](comms::Conversation holder) { Button1->setEnabled(holder == comms::Conversation::None); });
}

void TCaronte::FillAndShow()
{
    // A fresh snapshot is taken on every call. Later changes to the record are not reflected until
    // FillAndShow runs again.
    prepared_ = preparedUpgrade(probe_);
    const UpgradeHintTexts &texts = prepared_->texts;
    LabelPassword->setText(texts.password);
    FileNameLabel->setText(texts.fileName);
    LabelXor->setText(texts.xorCode);
    LabelSrecord->setText(texts.srecords);
    LabelNumOfBytes->setText(texts.bytes);
    LabelUpgradeCommand->setText(texts.upgradeCommand);
    // The size is adjusted to the new texts before centering, so the centered frame has its final
    // size. Without a parent, the position is left as it is.
    adjustSize();
    if (QWidget *owner = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
    show();
    // Also brings an already visible hint back to the front.
    raise();
}

void TCaronte::forgetPreparation()
{
    hide();
    // After this, Button1Click returns at once until FillAndShow is called again.
    prepared_.reset();
}

void TCaronte::Button1Click()
{
    // With no preparation, a click does nothing and shows no message.
    if (!prepared_)
        return;
    // Checked again at click time with the link owner's own busy text, because the enabled state
    // alone is not relied on.
    if (linkOwner_.isHeld()) {
        messages::error(messages_, comms::LinkOwner::busyText());
        return;
    }
    if (!messages::confirm(messages_, QStringLiteral("Did you completed successfully steps 1 and 2?")))
        return;
    // The path is resolved from the snapshot, not from the record, so what is sent matches what
    // the hint shows.
    const auto file = firmwareFileToSend(*prepared_, dataLocations_);
    if (const auto *missing = std::get_if<FirmwareFileMissing>(&file)) {
        messages::error(messages_, missing->message);
        return;
    }
    // With no sender_ set, the resolved path is dropped without a message.
    if (sender_)
        sender_(std::get<QString>(file));
}

void TCaronte::Button2Click()
{
    // Only hides the dialog. prepared_ is kept, unlike with forgetPreparation.
    hide();
}

} // namespace olvex::probe
