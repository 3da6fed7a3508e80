/*
 * Tests PortOptionsDialog only through its public calls and its child widgets, found by object
 * name. The tests cover the state of a fresh dialog, round trips of load then settings over a
 * varied set of samples, the mapping between the two software-flow boxes and the four modes, edits
 * that are discarded, and the accessible names. Each test builds its own dialog; the suite first
 * makes sure a QApplication exists.
 */
#include "portui/PortOptionsDialog.h"

#include "testsupport/Accessibility.h"
#include "testsupport/NamedChild.h"
#include "testsupport/TestApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <vector>

using namespace olvex;
using comms::Parity;
using comms::PortSettings;
using comms::SoftwareFlow;
using portui::PortOptionsDialog;

namespace {

struct PortOptionsDialogTest : ::testing::Test {
    // Widgets cannot be created without a QApplication, so one is ensured once for the whole
    // suite.
    static void SetUpTestSuite() { testsupport::ensureApplication(); }
};

struct NamedSettings {
    const char *name;
    PortSettings settings;
};

// The samples cover the edges: XON/XOFF values of 0, 1 and 255, a device path set together with a
// number, every parity, each data-bit count and a baud rate missing from the standard list.
std::vector<NamedSettings> sampleSettings()
{
    PortSettings slow;
    slow.portNumber = 3;
    slow.baudRate = 9600;
    slow.dataBits = 7;
    slow.parity = Parity::Even;
    slow.stopBits = 2;
    slow.hardwareFlow = {true, false};
    slow.softwareFlow = SoftwareFlow::Receive;
    slow.xonChar = 1;
    slow.xoffChar = 255;

    PortSettings device;
    device.portNumber = 6;
    // The number is set next to the path, so a round trip has to keep both.
    device.devicePath = "/dev/olvex-test-adapter";
    device.baudRate = 300;
    device.dataBits = 5;
    device.parity = Parity::Mark;
    device.hardwareFlow = {false, false};
    device.softwareFlow = SoftwareFlow::Both;
    device.xonChar = 0;

    PortSettings unusualRate;
    unusualRate.portNumber = 2;
    // 150 is not among the standard rates, so load has to add it for settings() to return it.
    unusualRate.baudRate = 150;
    unusualRate.dataBits = 6;
    unusualRate.parity = Parity::Space;
    unusualRate.hardwareFlow = {true, true};
    unusualRate.softwareFlow = SoftwareFlow::Transmit;

    PortSettings odd;
    odd.parity = Parity::Odd;
    odd.baudRate = 57600;

    return {{"defaults", PortSettings {}},
            {"slow numbered port", slow},
            {"device path", device},
            {"rate outside the list", unusualRate},
            {"odd parity", odd}};
}

// namedChild returns a reference to the child with that object name; a pointer is taken so the
// widget can be driven directly.
template <typename W> W *field(const PortOptionsDialog &dialog, const char *name)
{
    return &testsupport::namedChild<W>(dialog, QString::fromLatin1(name));
}

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

} // namespace

TEST_F(PortOptionsDialogTest, StartsWithTheDefaultsAndTheStandardChoices)
{
    PortOptionsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Com Port Options");
    // Even without load, a fresh dialog returns default PortSettings.
    EXPECT_EQ(dialog.settings(), PortSettings {});
    EXPECT_EQ(
        itemTexts(field<QComboBox>(dialog, "ComboBaud")),
        QStringList({"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(itemTexts(field<QComboBox>(dialog, "ComboParity")),
              QStringList({"None", "Odd", "Even", "Mark", "Space"}));
    EXPECT_EQ(itemTexts(field<QComboBox>(dialog, "ComboDataBits")), QStringList({"8", "7", "6", "5"}));
    EXPECT_EQ(itemTexts(field<QComboBox>(dialog, "ComboStopBits")), QStringList({"1", "2"}));
    // Reopening when the device returns is switched on by default.
    EXPECT_TRUE(dialog.reopenOnReturn());
}

TEST_F(PortOptionsDialogTest, ReturnsWhatItWasLoadedWith)
{
    PortOptionsDialog dialog;
    // One dialog is reused across the samples, so each load also has to replace everything the
    // previous one left.
    for (const NamedSettings &sample : sampleSettings()) {
        dialog.load(sample.settings);
        EXPECT_EQ(dialog.settings(), sample.settings) << sample.name;
    }
}

TEST_F(PortOptionsDialogTest, SoftwareFlowBoxesMapOntoTheFourModes)
{
    struct Case {
        bool transmit;
        bool receive;
        SoftwareFlow flow;
    };
    const std::vector<Case> cases = {{false, false, SoftwareFlow::None},
                                     {false, true, SoftwareFlow::Receive},
                                     {true, false, SoftwareFlow::Transmit},
                                     {true, true, SoftwareFlow::Both}};
    PortOptionsDialog dialog;
    auto *transmit = field<QCheckBox>(dialog, "CheckSoftwareTransmit");
    auto *receive = field<QCheckBox>(dialog, "CheckSoftwareReceive");
    auto *xon = field<QSpinBox>(dialog, "SpinXon");
    // Each case first sets the boxes and reads the mode, then loads the mode and reads the boxes,
    // checking both directions.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.flow));
        transmit->setChecked(c.transmit);
        receive->setChecked(c.receive);
        EXPECT_EQ(dialog.settings().softwareFlow, c.flow);
        // XON is enabled only while at least one software-flow box is checked.
        EXPECT_EQ(xon->isEnabled(), c.flow != SoftwareFlow::None)
            << "XON/XOFF matter only with software flow";

        PortSettings loaded;
        loaded.softwareFlow = c.flow;
        dialog.load(loaded);
        EXPECT_EQ(transmit->isChecked(), c.transmit);
        EXPECT_EQ(receive->isChecked(), c.receive);
    }
}

TEST_F(PortOptionsDialogTest, CancelledEditsDoNotReachTheCallerOrTheNextRun)
{
    PortSettings unusualRate;
    unusualRate.baudRate = 150;
    PortSettings callers;
    callers.baudRate = 9600;
    callers.xonChar = 11;
    // The copy shows that the caller's own struct stays unchanged, whatever happens in the dialog.
    const PortSettings before = callers;

    PortOptionsDialog dialog;
    dialog.load(unusualRate);
    // Loading 150 first and then 9600 checks that load rebuilds the baud list rather than adding
    // to it.
    dialog.load(callers);
    auto *baud = field<QComboBox>(dialog, "ComboBaud");
    EXPECT_EQ(baud->findText("150"), -1) << "an earlier unusual rate must not linger";

    baud->setCurrentIndex(baud->findText("300"));
    field<QComboBox>(dialog, "ComboParity")->setCurrentIndex(2);
    field<QCheckBox>(dialog, "CheckRtsCts")->setChecked(!callers.hardwareFlow.rtsCts);
    field<QSpinBox>(dialog, "SpinXon")->setValue(99);
    // After reject, the edits to baud, parity, RTS/CTS and XON must not appear at the next load of
    // the same settings.
    dialog.reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(callers, before);

    dialog.load(callers);
    EXPECT_EQ(dialog.settings(), callers) << "the next run shows the caller's settings again";
}

TEST_F(PortOptionsDialogTest, FieldsAreNamedByTheirLabelsAndBoxesByTheirCaptions)
{
    PortOptionsDialog dialog;
    // Each listed field must take its accessible name from the label it is placed with.
    testsupport::expectFieldsNamedByTheirLabels(
        dialog,
        {"ComboPort", "ComboBaud", "ComboParity", "ComboDataBits", "ComboStopBits", "SpinXon", "SpinXoff"});
    const std::vector<std::pair<const char *, QString>> boxes = {
        {"CheckDtrDsr", "DTR/DSR"},
        {"CheckRtsCts", "RTS/CTS"},
        {"CheckSoftwareTransmit", "Software transmit"},
        {"CheckSoftwareReceive", "Software receive"},
        {"CheckReopenOnReturn", "Reopen the port when the device returns"}};
    for (const auto &[name, caption] : boxes)
        EXPECT_EQ(testsupport::accessibleName(field<QCheckBox>(dialog, name)), caption) << name;
}
