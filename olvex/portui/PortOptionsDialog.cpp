/*
 * Builds and runs the com port options dialog. buildFields creates the named combo boxes, the
 * flow-control checks and the XON/XOFF spin boxes. load fills them from a PortSettings and keeps a
 * copy, and settings reads them back over that copy, so fields the dialog does not show are kept.
 * The port list merges the ports the machine lists with the loaded port, and the baud list is a
 * standard set plus the loaded rate. XON and XOFF can be edited only while either software flow
 * direction is checked.
 */
#include "portui/PortOptionsDialog.h"

#include "widgets/LabelledRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace olvex::portui {

namespace {

// In ascending order, so the list stays sorted when no extra rate has to be added.
constexpr std::array<qint32, 10> StandardBaudRates = {300,  600,   1200,  2400,  4800,
                                                      9600, 19200, 38400, 57600, 115200};

QComboBox *newCombo(const QString &objectName, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    return combo;
}

QCheckBox *newCheck(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *check = new QCheckBox(caption, parent);
    check->setObjectName(objectName);
    return check;
}

// 0 to 255 is the range of one byte, matching the quint8 that settings writes back.
QSpinBox *newCharacterField(const QString &objectName, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(objectName);
    spin->setRange(0, 255);
    return spin;
}

void selectData(QComboBox *combo, const QVariant &value)
{
    // When no item carries the value, findData gives -1 and the combo is left with no selection.
    combo->setCurrentIndex(combo->findData(value));
}

QStringList machinePortLocations()
{
    QStringList locations;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        locations.append(info.systemLocation());
    return locations;
}

} // namespace

PortOptionsDialog::PortOptionsDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Com Port Options"));
    buildFields();
    // Loads default settings so the fields and the port list are filled before a caller loads real
    // settings; settings indexes portChoices_ by the current combo row.
    load(comms::PortSettings {});
}

void PortOptionsDialog::buildFields()
{
    port_ = newCombo(QStringLiteral("ComboPort"), this);
    baud_ = newCombo(QStringLiteral("ComboBaud"), this);
    parity_ = newCombo(QStringLiteral("ComboParity"), this);
    // Each item carries the enum's integer value as data; load selects by it and settings turns it
    // back into a Parity.
    for (comms::Parity parity : {comms::Parity::None, comms::Parity::Odd, comms::Parity::Even,
                                 comms::Parity::Mark, comms::Parity::Space})
        parity_->addItem(comms::parityName(parity), int(parity));
    dataBits_ = newCombo(QStringLiteral("ComboDataBits"), this);
    for (int bits : {8, 7, 6, 5})
        dataBits_->addItem(QString::number(bits), bits);
    stopBits_ = newCombo(QStringLiteral("ComboStopBits"), this);
    for (int bits : {1, 2})
        stopBits_->addItem(QString::number(bits), bits);

    auto *lineForm = new QFormLayout;
    widgets::addLabelledRow(*lineForm, tr("&Port:"), port_);
    widgets::addLabelledRow(*lineForm, tr("&Baud rate:"), baud_);
    widgets::addLabelledRow(*lineForm, tr("P&arity:"), parity_);
    widgets::addLabelledRow(*lineForm, tr("&Data bits:"), dataBits_);
    widgets::addLabelledRow(*lineForm, tr("&Stop bits:"), stopBits_);

    auto *flowGroup = new QGroupBox(tr("Flow control"), this);
    dtrDsr_ = newCheck(tr("D&TR/DSR"), QStringLiteral("CheckDtrDsr"), flowGroup);
    rtsCts_ = newCheck(tr("&RTS/CTS"), QStringLiteral("CheckRtsCts"), flowGroup);
    softwareTransmit_ =
        newCheck(tr("Software trans&mit"), QStringLiteral("CheckSoftwareTransmit"), flowGroup);
    softwareReceive_ = newCheck(tr("Software re&ceive"), QStringLiteral("CheckSoftwareReceive"), flowGroup);
    xon_ = newCharacterField(QStringLiteral("SpinXon"), flowGroup);
    xoff_ = newCharacterField(QStringLiteral("SpinXoff"), flowGroup);
    auto *flowForm = new QFormLayout(flowGroup);
    flowForm->addRow(dtrDsr_);
    flowForm->addRow(rtsCts_);
    flowForm->addRow(softwareTransmit_);
    flowForm->addRow(softwareReceive_);
    widgets::addLabelledRow(*flowForm, tr("&XON character:"), xon_);
    widgets::addLabelledRow(*flowForm, tr("X&OFF character:"), xoff_);
    // Both checks share one slot that reads both states, so toggling either updates the XON/XOFF
    // fields.
    connect(softwareTransmit_, &QCheckBox::toggled, this, &PortOptionsDialog::enableXonXoff);
    connect(softwareReceive_, &QCheckBox::toggled, this, &PortOptionsDialog::enableXonXoff);

    reopenOnReturn_ = newCheck(tr("Reopen the port &when the device returns"),
                               QStringLiteral("CheckReopenOnReturn"), this);
    // Checked by default until a caller sets it with setReopenOnReturn.
    reopenOnReturn_->setChecked(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lineForm);
    layout->addWidget(flowGroup);
    layout->addWidget(reopenOnReturn_);
    layout->addWidget(buttons);
}

void PortOptionsDialog::load(const comms::PortSettings &settings)
{
    // settings writes over this copy, so fields the dialog does not edit come back unchanged.
    loaded_ = settings;
    fillPorts(settings);
    fillBaudRates(settings.baudRate);
    selectData(parity_, int(settings.parity));
    selectData(dataBits_, settings.dataBits);
    selectData(stopBits_, settings.stopBits);
    dtrDsr_->setChecked(settings.hardwareFlow.dtrDsr);
    rtsCts_->setChecked(settings.hardwareFlow.rtsCts);
    // softwareFlow is a bit set, and each direction's bit checks its own box; with both bits set,
    // both boxes are checked.
    const int software = int(settings.softwareFlow);
    softwareTransmit_->setChecked(software & int(comms::SoftwareFlow::Transmit));
    softwareReceive_->setChecked(software & int(comms::SoftwareFlow::Receive));
    xon_->setValue(settings.xonChar);
    xoff_->setValue(settings.xoffChar);
    // Called directly because setChecked emits toggled only on a change, so a load that leaves
    // both boxes as they were would otherwise not update the fields.
    enableXonXoff();
}

comms::PortSettings PortOptionsDialog::settings() const
{
    comms::PortSettings result = loaded_;
    // The entry at the combo's current row writes the port; fillPorts adds items in the same order
    // as portChoices_, so row and entry agree.
    portChoices_.at(port_->currentIndex()).applyTo(result);
    result.baudRate = baud_->currentData().toInt();
    result.parity = comms::Parity(parity_->currentData().toInt());
    result.dataBits = dataBits_->currentData().toInt();
    result.stopBits = stopBits_->currentData().toInt();
    result.hardwareFlow = {dtrDsr_->isChecked(), rtsCts_->isChecked()};
    // Rebuilds the bit set from the two boxes: transmit alone gives the Transmit bit, and both
    // boxes give Transmit | Receive.
    result.softwareFlow =
        comms::SoftwareFlow((softwareTransmit_->isChecked() ? int(comms::SoftwareFlow::Transmit) : 0)
                            | (softwareReceive_->isChecked() ? int(comms::SoftwareFlow::Receive) : 0));
    result.xonChar = quint8(xon_->value());
    result.xoffChar = quint8(xoff_->value());
    return result;
}

void PortOptionsDialog::setReopenOnReturn(bool reopen)
{
    reopenOnReturn_->setChecked(reopen);
}

bool PortOptionsDialog::reopenOnReturn() const
{
    return reopenOnReturn_->isChecked();
}

void PortOptionsDialog::fillPorts(const comms::PortSettings &settings)
{
    // The machine's ports are read again on each load, so the list shows the ports present at that
    // moment.
    portChoices_ = portChoices(machinePortLocations(), settings);
    port_->clear();
    const QString current = choiceForSettings(settings).systemName;
    for (const PortChoice &choice : std::as_const(portChoices_)) {
        port_->addItem(choice.text);
        // portChoices always includes the entry for these settings, so exactly one item matches
        // this system name and is selected.
        if (choice.systemName == current)
            port_->setCurrentIndex(port_->count() - 1);
    }
}

void PortOptionsDialog::fillBaudRates(qint32 current)
{
    QList<qint32> rates(StandardBaudRates.begin(), StandardBaudRates.end());
    // A rate outside the standard set, such as 250000, is appended and the list re-sorted so it
    // can be shown and selected in order after 115200.
    if (!rates.contains(current)) {
        rates.append(current);
        std::sort(rates.begin(), rates.end());
    }
    baud_->clear();
    for (qint32 rate : std::as_const(rates))
        baud_->addItem(QString::number(rate), rate);
    selectData(baud_, current);
}

void PortOptionsDialog::enableXonXoff()
{
    // Either direction enables both fields, and both are disabled only when neither is checked.
    const bool software = softwareTransmit_->isChecked() || softwareReceive_->isChecked();
    xon_->setEnabled(software);
    xoff_->setEnabled(software);
}

} // namespace olvex::portui
