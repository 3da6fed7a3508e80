/*
 * Tests the free functions that decide whether a probe job may start, returning either a refusal
 * text or std::nullopt. The rules covered are an open port for jobs, telemetry and cast upload,
 * and an identified probe of a suitable type for unattended casts. They also cover a firmware
 * minimum for cast upload on a 412, written with the locale's decimal separator.
 */
#include "probe/LaunchRules.h"

#include "common/Text.h"
#include "testsupport/LocaleScope.h"

#include <gtest/gtest.h>

namespace olvex::probe {
namespace {

const QString PleaseOpenPort = QStringLiteral("Please open port first");

TEST(LaunchRules, AJobNeedsTheOpenPortAndStoppingACastSaysNotConnected)
{
    EXPECT_EQ(jobRefusal(ProbeJob::Identify, false), PleaseOpenPort);
    EXPECT_EQ(jobRefusal(ProbeJob::SendCommand, false), PleaseOpenPort);
    // StopCast uses a different refusal text, and is allowed once the port is open.
    EXPECT_EQ(jobRefusal(ProbeJob::StopCast, false), QStringLiteral("Not connected!"));
    EXPECT_EQ(jobRefusal(ProbeJob::StopCast, true), std::nullopt);
    EXPECT_EQ(telemetryRefusal(false), PleaseOpenPort);
    EXPECT_EQ(telemetryRefusal(true), std::nullopt);
}

TEST(LaunchRules, UnattendedCastsNeedAnIdentifiedProbeOfASupportingType)
{
    // Type 0 stands for a probe that has not been identified.
    EXPECT_EQ(unattendedCastRefusal(0), QStringLiteral("Identify probe!"));
    for (int type : {411, 412, 413})
        EXPECT_EQ(unattendedCastRefusal(type),
                  QStringLiteral("Remote Unattended function setup not supported"))
            << type;
    for (int type : {420, 427, 428, 430, 431, 999})
        EXPECT_EQ(unattendedCastRefusal(type), std::nullopt) << type;
}

TEST(LaunchRules, CastUploadOnA412NeedsFirmware71InTheUsersNotation)
{
    // With a German locale the firmware text uses commas, and "7,1" is the lowest accepted
    // version. Text that is not a number throws instead of returning a refusal.
    const testsupport::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    const QString tooOld = QStringLiteral("This function requires firmware version 7.1 or later");
    EXPECT_EQ(castUploadRefusal(false, 427, "9,0"), PleaseOpenPort);
    EXPECT_EQ(castUploadRefusal(true, 412, "7,0"), tooOld);
    EXPECT_EQ(castUploadRefusal(true, 412, "7,1"), std::nullopt);
    EXPECT_EQ(castUploadRefusal(true, 427, "1,0"), std::nullopt) << "only a 412 is checked";
    EXPECT_THROW(castUploadRefusal(true, 412, "seven"), text::ConversionError);
}

} // namespace
} // namespace olvex::probe
