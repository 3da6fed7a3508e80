/*
 * Tests the manual-selection dialog (TManualSel), which lists the twenty ProbeVariants as radio
 * buttons. On Button1, the checked variant is written into the probe record. The fixture's helpers
 * find widgets by object name and click them. The tests cover a refusal on accept with nothing
 * checked, Cancel via Button2, a choice that stores the variant and marks the probe identified
 * while keeping product code and serial, and captions that follow variantCaption. Errors go
 * through scripted messages, so tests read what would have been shown.
 */
#include "probe/mansel0.h"

#include "probe/CurrentProbe.h"
#include "probe/ProbeVariants.h"
#include "testsupport/LocaleScope.h"
#include "testsupport/NamedChild.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestApplication.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace olvex::probe {

namespace {

class ManualSelection : public ::testing::Test {
protected:
    // Before the fixture's dialog exists.
    static void SetUpTestSuite() { testsupport::ensureApplication(); }

    // The tests rely on the returned order matching the variant rows.
    QList<QRadioButton *> entries() const
    {
        return testsupport::namedChild<QGroupBox>(dialog, "RadioGroup1").findChildren<QRadioButton *>();
    }
    void click(const char *button) { testsupport::namedChild<QPushButton>(dialog, button).click(); }

    // The row is 1-based, so row 15 clicks the entry at index 14. The dialog is shown first so
    // that clicks reach visible widgets.
    void selectRow(int row)
    {
        dialog.show();
        entries().at(row - 1)->click();
        click("Button1");
    }

    CURRENTPROBE probe;
    testsupport::ScriptedMessages messages;
    // The dialog is declared last, so the probe and messages it takes already exist.
    TManualSel dialog {probe, messages};
};

} // namespace

TEST_F(ManualSelection, ListsTheTwentyVariantsWithNoneSelectedOnEveryShowing)
{
    EXPECT_EQ(dialog.windowTitle(), "Manual selection");
    EXPECT_EQ(testsupport::namedChild<QLabel>(dialog, "Label1").text(), "Please select your  probe revision");
    EXPECT_FALSE(testsupport::namedChild<QGroupBox>(dialog, "RadioGroup1").accessibleName().isEmpty());

    // The second showing follows a click made during the first, and it must again start with no
    // entry checked.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        dialog.show();
        const QList<QRadioButton *> shown = entries();
        ASSERT_EQ(shown.size(), 20);
        for (int row = 0; row < 20; ++row) {
            EXPECT_EQ(shown[row]->text(), variantCaption(ProbeVariants[std::size_t(row)]));
            EXPECT_FALSE(shown[row]->isChecked());
        }
        EXPECT_EQ(shown[2]->text(), "LUMEN KAROS 427Qx Hw revision 7.1");
        shown[5]->click();
        dialog.hide();
    }
}

// With nothing checked, accepting shows a Stop-icon "No selection" error, keeps the dialog open
// and leaves Identified at 0.
TEST_F(ManualSelection, AcceptWithoutAChoiceIsRefused)
{
    dialog.show();
    click("Button1");

    ASSERT_EQ(messages.texts(), std::vector<QString> {"No selection"});
    EXPECT_EQ(messages.shown().front().title, "Error");
    EXPECT_EQ(messages.shown().front().icon, MessageIcon::Stop);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(probe.Identified(), 0);
}

struct AcceptCase {
    const char *name;
    int row;
    QLocale locale;
    int probeType;
    QByteArray typeText;
    double revision;
    QByteArray firmware;
};

void PrintTo(const AcceptCase &c, std::ostream *out)
{
    *out << c.name;
}

class ManualSelectionAccept : public ManualSelection, public ::testing::WithParamInterface<AcceptCase> { };

TEST_P(ManualSelectionAccept, StoresTheVariantAndKeepsProductAndSerial)
{
    const AcceptCase &c = GetParam();
    testsupport::LocaleScope locale(c.locale);
    // The product code and serial are preset, and the selected variant must not overwrite them.
    probe.SetProductCode(" 413Qx");
    probe.SetSerialNumber("777");
    selectRow(c.row);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(probe.ProbeType(), c.probeType);
    EXPECT_EQ(probe.TypeText(), c.typeText);
    EXPECT_EQ(probe.HwRevision(), c.revision);
    EXPECT_EQ(probe.FwVersionText(), c.firmware);
    EXPECT_EQ(probe.Identified(), 1);
    EXPECT_EQ(probe.ProductCode(), " 413Qx");
    EXPECT_EQ(probe.SerialNumber(), "777");
    EXPECT_TRUE(messages.texts().empty());
}

// Row 15 is ProbeVariants[14], giving type 413, "WG/57", revision 2.0 and firmware "8.0". Row 1 in
// German gives firmware "6,9", so the stored firmware follows the locale.
INSTANTIATE_TEST_SUITE_P(Rows, ManualSelectionAccept,
                         ::testing::Values(AcceptCase {"WG57", 15, QLocale::c(), 413, "WG/57", 2.0, "8.0"},
                                           AcceptCase {"Old427WithComma", 1,
                                                       QLocale(QLocale::German, QLocale::Germany), 427, "427",
                                                       5.0, "6,9"}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(ManualSelection, CancelLeavesTheRecordAlone)
{
    // ProbeVariants[3] gives the record type 427, "427Qx", firmware "9.0" and Identified 1. Cancel
    // must leave all of these unchanged although entry 14 was checked.
    applyVariant(ProbeVariants[3], probe);
    dialog.show();
    entries().at(14)->click();
    click("Button2");

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(probe.ProbeType(), 427);
    EXPECT_EQ(probe.TypeText(), "427Qx");
    EXPECT_EQ(probe.FwVersionText(), "9.0");
    EXPECT_EQ(probe.Identified(), 1);
}

} // namespace olvex::probe
