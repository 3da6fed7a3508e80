/*
 * Tests how the probe record builds its one-line description from the texts the probe sent, how
 * applyVariant fills the identity from a ProbeVariants entry after manual selection, and how
 * locales affect numbers: the firmware text follows the default locale's separator, while the
 * partial version is read as a C-style leading number whatever the locale.
 */
#include "probe/CurrentProbe.h"
#include "probe/ProbeVariants.h"
#include "testsupport/DecimalCommaLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace olvex;
using namespace olvex::probe;

namespace {

// Switches the default locale for one test and restores it afterwards.
class LocaleScope {
public:
    // The destructor restores the saved default even when a failed assertion ends the test early.
    explicit LocaleScope(QLocale locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

} // namespace

TEST(BuildDescription, JoinsTheFieldsAsTheProbeSentThem)
{
    CURRENTPROBE probe;
    probe.SetTypeText(" 427Qx");
    probe.SetFwVersionText(" 9.0");
    probe.SetProductCode(" 427Qx");
    probe.SetHwRevisionText("8.0");
    probe.BuildDescription();
    // Each text follows its label as given, so the leading blanks stay, giving two spaces after
    // "Product code".
    EXPECT_EQ(probe.Description(), "LK 427Qx - FW version 9.0 - Product code  427Qx - Hw revision 8.0");
}

TEST(BuildDescription, EmptyAndZeroFieldsAreLeftOut)
{
    CURRENTPROBE probe;
    probe.BuildDescription();
    EXPECT_EQ(probe.Description(), "");
    probe.SetFwVersionText("0");
    probe.BuildDescription();
    EXPECT_EQ(probe.Description(), "");
    probe.SetFwVersionText("garbage");
    probe.SetHwRevisionText("2.0");
    probe.BuildDescription();
    // Firmware "0" and "garbage" are both left out; a hardware revision alone still starts with
    // its " - " separator.
    EXPECT_EQ(probe.Description(), " - Hw revision 2.0");
}

TEST(BuildDescription, AfterManualSelectionThePartsMeetWithoutBlanks)
{
    CURRENTPROBE probe;
    applyVariant(ProbeVariants[2], probe);
    probe.BuildDescription();
    // Variant texts carry no leading blank, so labels and values run together.
    EXPECT_EQ(probe.Description(), "LK427Qx - FW version7.5 - Hw revision 7.1");
}

TEST(ProbeVariants, CaptionsAndAppliedIdentity)
{
    EXPECT_EQ(variantCaption(ProbeVariants[2]), "LUMEN KAROS 427Qx Hw revision 7.1");
    EXPECT_EQ(variantCaption(ProbeVariants[14]), "LUMEN KAROS WG/57 Hw revision 2.0");

    CURRENTPROBE probe;
    probe.SetProductCode(" 413Qx");
    probe.SetSerialNumber("777");
    applyVariant(ProbeVariants[14], probe);
    EXPECT_EQ(probe.ProbeType(), 413);
    EXPECT_EQ(probe.TypeText(), "WG/57");
    EXPECT_EQ(probe.HwRevision(), 2.0);
    EXPECT_EQ(probe.FwVersionText(), "8.0");
    EXPECT_EQ(probe.Identified(), 1);
    // The identity is replaced, but the product code and serial number already in the record are
    // kept.
    EXPECT_EQ(probe.ProductCode(), " 413Qx") << "manual selection keeps the product code";
    EXPECT_EQ(probe.SerialNumber(), "777");
}

TEST(ProbeVariants, FirmwareTakesTheLocaleSeparator)
{
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    CURRENTPROBE probe;
    applyVariant(ProbeVariants[0], probe);
    // The firmware text takes the locale's comma while the hardware revision text keeps its point.
    EXPECT_EQ(probe.FwVersionText(), "6,9");
    EXPECT_EQ(probe.HwRevisionText(), "5.0");
    probe.BuildDescription();
    EXPECT_EQ(probe.Description(), "LK427 - FW version6,9 - Hw revision 5.0");
}

TEST(CurrentProbe, PartialVersionReadsTheLeadingCNumber)
{
    struct Case {
        QByteArray text;
        double number;
    };
    // Reading stops where a number cannot go on: "8,5" gives 8, "1e1x" gives 10 through the
    // exponent, "+-2" and "abc" give 0.
    const Case cases[] = {
        {"", 0.0},    {"7.25abc", 7.25}, {" 8.5", 8.5}, {"+9.1", 9.1},  {"-1.5", -1.5},
        {"8,5", 8.0}, {"abc", 0.0},      {".5", 0.5},   {"1e1x", 10.0}, {"+-2", 0.0},
    };
    CURRENTPROBE probe;
    for (const Case &c : cases) {
        probe.SetFWPartialVersion(c.text);
        EXPECT_EQ(probe.FWPartialVersionNumber(), c.number) << c.text.constData();
    }
}

TEST(CurrentProbe, PartialVersionIgnoresADecimalCommaLocale)
{
    testsupport::DecimalCommaLocale comma;
    // The case needs a decimal-comma locale; without one it is skipped, not failed.
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale installed, and localedef could not build one";
    CURRENTPROBE probe;
    probe.SetFWPartialVersion("8.5");
    // The partial version still reads "8.5" with its point under that locale.
    EXPECT_EQ(probe.FWPartialVersionNumber(), 8.5);

    // The probe's own version texts stay in the user's form.
    applyVariant(ProbeVariants[5], probe);
    EXPECT_EQ(probe.FwVersionText(), "8,5");
    probe.BuildDescription();
    EXPECT_EQ(probe.Description(), "LK431Qx - FW version8,5 - Hw revision 2.0");
}
