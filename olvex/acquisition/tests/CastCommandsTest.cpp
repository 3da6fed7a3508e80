// The unattended-cast commands: what each page sends, and each check with
// its message, title, icon and focus.
#include "acquisition/CastCommands.h"

#include "probe/CurrentProbe.h"
#include "testsupport/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace olvex::acquisition {
namespace {

// A nullopt command, pre-command or pending flag means the send must leave that field unset;
// title, icon and focus are only compared when text is not empty.
struct Expected {
    std::optional<QByteArray> command;
    std::optional<QByteArray> preCommand;
    std::optional<std::uint8_t> preCommandPending;
    // No text: the send is accepted.
    QString text;
    QString title = QStringLiteral("Error");
    MessageIcon icon = MessageIcon::Stop;
    QString focus;
};

// The send is a deferred call, so each case builds its fields and runs the composer only when its
// test runs.
struct SendCase {
    const char *name;
    std::function<CastSend()> send;
    Expected expected;
};

// Lets gtest print a parameter by its case name instead of dumping the struct.
void PrintTo(const SendCase &c, std::ostream *out)
{
    *out << c.name;
}

// Note the parameter order, pending before preCommand, which differs from the field order in
// Expected.
Expected sends(QByteArray command, std::optional<std::uint8_t> pending = std::nullopt,
               std::optional<QByteArray> preCommand = std::nullopt)
{
    return Expected {command, preCommand, pending, {}, QStringLiteral("Error"), MessageIcon::Stop, {}};
}

// A refusal expects nothing stored: no command, no pre-command and no pending flag.
Expected refuses(QString text, QString focus, QString title = QStringLiteral("Error"),
                 MessageIcon icon = MessageIcon::Stop)
{
    return Expected {std::nullopt, std::nullopt, std::nullopt, text, title, icon, focus};
}

// Warnings share the refusal shape but use the Warning title and the Exclamation icon; an empty
// focus means no field is focused.
Expected warns(QString text, QString focus = {})
{
    return refuses(text, focus, QStringLiteral("Warning"), MessageIcon::Exclamation);
}

// The one sampling-rate message, used by both the Conditional and the Burst pages, each with its
// own field name for focus.
Expected rate(QString focus)
{
    return refuses(QStringLiteral("Sampling rate must range between 125 and 10000"), focus,
                   QStringLiteral("Sample Rate"), MessageIcon::Exclamation);
}

// Conversion failures use the application title, the Stop icon and no focus field.
Expected notANumber(QString text)
{
    return refuses(text, {}, ApplicationTitle);
}

// The Linear profile refused at its end condition has stored LP already.
Expected lpThenRefuses(QString text, QString focus)
{
    Expected e = refuses(text, focus);
    // The stored command is the default "LP 1.0 1\n", so cases using this helper must leave
    // pressure step and samples at their initial values.
    e.command = "LP 1.0 1\n";
    e.preCommandPending = 0;
    return e;
}

// Only the end-condition flag and the two unit boxes are set; every other field keeps its default.
LinearProfileFields endCondition(bool dbar, bool ms)
{
    LinearProfileFields f;
    f.endCondition = true;
    f.dbar = dbar;
    f.ms = ms;
    return f;
}

// Takes the fields by value, applies the change to the copy and returns it, so each case states
// only what differs from the defaults.
template <typename Fields, typename Change> Fields with(Fields fields, Change change)
{
    change(fields);
    return fields;
}

class Sends : public ::testing::TestWithParam<SendCase> { };

// All three stored fields are compared for accepted and refused sends alike.
TEST_P(Sends, ComposesOrRefusesAsTheWindowSays)
{
    const CastSend send = GetParam().send();
    const Expected &expected = GetParam().expected;
    EXPECT_EQ(send.command, expected.command);
    EXPECT_EQ(send.preCommand, expected.preCommand);
    EXPECT_EQ(send.preCommandPending, expected.preCommandPending);
    if (expected.text.isEmpty()) {
        // The message after << is only evaluated when the expectation fails, so refusal is only
        // dereferenced when a refusal exists.
        EXPECT_TRUE(send.accepted()) << send.refusal->message.text.toStdString();
        return;
    }
    // Stops the test before refusal is dereferenced if the send was accepted.
    ASSERT_FALSE(send.accepted());
    EXPECT_EQ(send.refusal->message.text, expected.text);
    EXPECT_EQ(send.refusal->message.title, expected.title);
    EXPECT_EQ(send.refusal->message.icon, expected.icon);
    // Every refusal offers only an OK button.
    EXPECT_EQ(send.refusal->message.buttons, MessageButtons::Ok);
    EXPECT_EQ(send.refusal->focus, expected.focus);
}

// Each helper wraps a copy of the fields in a no-argument call that runs the matching composer.
const auto lp = [](LinearProfileFields f) { return [f] { return linearProfileSend(f); }; };
const auto ta = [](TimedFields f) { return [f] { return timedSend(f); }; };
const auto co = [](QByteArray timeout) { return [timeout] { return continuousSend({timeout}); }; };
const auto cn = [](ConditionalFields f) { return [f] { return conditionalSend(f); }; };
const auto bu = [](BurstFields f) { return [f] { return burstSend(f); }; };

// Only the start varies between most Timed cases; the interval defaults to ten minutes with its
// tenths digit.
TimedFields timed(QByteArray start, QByteArray interval = "00:10:00.0")
{
    TimedFields f;
    f.start = start;
    f.interval = interval;
    return f;
}

// Selects the pressure sensor, whose digit in the CN line is 0.
ConditionalFields onPressure(QByteArray monitoring)
{
    ConditionalFields f;
    f.pressure = true;
    f.monitoring = monitoring;
    return f;
}

// Default first dataset at noon with an hourly interval; the other Burst fields keep their
// defaults.
BurstFields burst(QByteArray first = "12:00:00", QByteArray interval = "01:00:00")
{
    BurstFields f;
    f.first = first;
    f.interval = interval;
    return f;
}

// The cases show the UE mode digit: 2 for both boxes, 1 for mS/cm only and 0 for dbar only, with
// pending set to 1 whenever a UE line is composed. Without the end condition, the boxes are
// ignored and pending is 0.
INSTANTIATE_TEST_SUITE_P(
    LinearProfile, Sends,
    ::testing::Values(SendCase {"InitialValues", lp({}), sends("LP 1.0 1\n", 0)},
                      SendCase {"FieldTextsUnchanged",
                                lp(with(LinearProfileFields {},
                                        [](auto &f) {
                                            // Texts go out verbatim: the leading blank and zeros
                                            // give "LP  02.50 007\n", and nothing is reformatted.
                                            f.pressureStep = " 02.50";
                                            f.samples = "007";
                                        })),
                                sends("LP  02.50 007\n", 0)},
                      SendCase {"BothBoxes", lp(endCondition(true, true)),
                                sends("LP 1.0 1\n", 1, "UE 2 0.1 0.01\n")},
                      SendCase {
                          "DbarOnlySendsBothTextsUnchecked",
                          lp(with(endCondition(true, false), [](auto &f) { f.triggerConductivity = "0"; })),
                          sends("LP 1.0 1\n", 1, "UE 0 0.1 0\n")},
                      SendCase {"MsOnly", lp(endCondition(false, true)),
                                sends("LP 1.0 1\n", 1, "UE 1 0.1 0.01\n")},
                      SendCase {"BoxesIgnoredWithoutEndCondition",
                                lp(with(endCondition(true, true), [](auto &f) { f.endCondition = false; })),
                                sends("LP 1.0 1\n", 0)},
                      SendCase {"ZeroStep",
                                lp(with(LinearProfileFields {}, [](auto &f) { f.pressureStep = "0.0"; })),
                                refuses("Pressure step must be greater than 0", "EditPStep")},
                      SendCase {"ZeroSamplesAfterAGoodStep",
                                lp(with(LinearProfileFields {}, [](auto &f) { f.samples = "0"; })),
                                refuses("Number of samples must be greater than 0", "EditSetNo")},
                      SendCase {
                          "StepCheckedFirst",
                          lp(with(LinearProfileFields {},
                                  [](auto &f) {
                                      // Both values are zero, but only the step message is
                                      // expected, because the step is checked first.
                                      f.pressureStep = "0";
                                      f.samples = "0";
                                  })),
                          refuses("Pressure step must be greater than 0", "EditPStep")},
                      SendCase {"NeitherBox", lp(endCondition(false, false)),
                                lpThenRefuses("Select dbar or mS/cm for the end condition", "CheckBoxDbar")},
                      SendCase {
                          "ZeroTriggerPressure",
                          lp(with(endCondition(true, true), [](auto &f) { f.triggerPressure = "0"; })),
                          lpThenRefuses("Trigger pressure must be greater than 0", "EditTriggerPressure")},
                      SendCase {
                          "ZeroTriggerConductivity",
                          lp(with(endCondition(true, true), [](auto &f) { f.triggerConductivity = "0.00"; })),
                          lpThenRefuses("Trigger conductivity must be greater than 0",
                                        "EditTriggerConductivity")},
                      SendCase {"EmptyStep",
                                lp(with(LinearProfileFields {}, [](auto &f) { f.pressureStep = ""; })),
                                notANumber("'' is not a valid floating point value")},
                      SendCase {"PastedSecondPoint",
                                lp(with(LinearProfileFields {}, [](auto &f) { f.pressureStep = "1.0.5"; })),
                                notANumber("'1.0.5' is not a valid floating point value")},
                      SendCase {
                          "PastedLetterInTrigger",
                          lp(with(endCondition(false, true), [](auto &f) { f.triggerConductivity = "x1"; })),
                          [] {
                              // A conversion failure in a trigger field also comes after LP is
                              // stored, so the command and pending 0 are set while the pre-command
                              // stays unset.
                              Expected e = notANumber("'x1' is not a valid floating point value");
                              e.command = "LP 1.0 1\n";
                              e.preCommandPending = 0;
                              return e;
                          }()}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// The TA line carries the start, the interval, then the samples, maximum and switch-off fields;
// the defaults give "1 2000 0".
INSTANTIATE_TEST_SUITE_P(
    Timed, Sends,
    ::testing::Values(
        SendCase {"HalfPastSix", ta(timed("06:30:00")), sends("TA 06:30:00 00:10:00.0 1 2000 0\n")},
        SendCase {"OneDigitHourKeepsItsBlank", ta(timed(" 5:00:00")),
                  sends("TA  5:00:00 00:10:00.0 1 2000 0\n")},
        SendCase {"SwitchOffAndUncheckedFields",
                  ta(with(timed("23:59:59", "  :  :  . "),
                          [](auto &f) {
                              // An empty maximum becomes an empty field between two blanks ("1
                              // 1"), and switch-off makes the last digit 1; the blank interval
                              // mask is not checked and is passed through as typed.
                              f.maximum = "";
                              f.switchOff = true;
                          })),
                  sends("TA 23:59:59   :  :  .  1  1\n")},
        SendCase {"MidnightIsAValidStart", ta(timed("00:00:00")), sends("TA 00:00:00 00:10:00.0 1 2000 0\n")},
        SendCase {"BlankStart", ta(timed("  :  :  ")),
                  refuses("'  :  :  ' is not a valid time", "MaskEditStart")},
        SendCase {"HourOutOfRange", ta(timed("24:00:00")),
                  refuses("'24:00:00' is not a valid time", "MaskEditStart")},
        SendCase {"ZeroSamples", ta(with(timed("06:30:00"), [](auto &f) { f.samples = "0"; })),
                  refuses("Number of samples must be greater than 0", "EditSampleNo")},
        SendCase {"StartCheckedFirst", ta(with(timed(""), [](auto &f) { f.samples = "0"; })),
                  refuses("'' is not a valid time", "MaskEditStart")},
        SendCase {"DecimalSamplesDoNotConvert",
                  ta(with(timed("06:30:00"), [](auto &f) { f.samples = "1.5"; })),
                  notANumber("'1.5' is not a valid integer value")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// The timeout range is inclusive: 125 and 10000 pass, while 124 and 10001 warn without focusing
// any field.
INSTANTIATE_TEST_SUITE_P(
    Continuous, Sends,
    ::testing::Values(
        SendCase {"Initial", co("125"), sends("CO 125\n")},
        SendCase {"Highest", co("10000"), sends("CO 10000\n")},
        SendCase {"BelowRange", co("124"), warns("Acquisition timeout must range between 125 and 10000")},
        SendCase {"AboveRange", co("10001"), warns("Acquisition timeout must range between 125 and 10000")},
        SendCase {"Empty", co(""), notANumber("'' is not a valid integer value")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// The sensor digit is 0 for pressure, 1 for temperature and 2 for conductivity. Sensor selection
// is checked before the monitoring time, zero monitoring is "Invalid value", and anything under
// five seconds only warns.
INSTANTIATE_TEST_SUITE_P(
    Conditional, Sends,
    ::testing::Values(
        SendCase {"PressureTenSeconds", cn(onPressure("00:00:10")), sends("CN 00:00:10 0 100.2 125\n")},
        SendCase {"FirstSelectedSensorWins",
                  cn(with(onPressure("00:00:05"),
                          [](auto &f) {
                              // With temperature and conductivity both on, temperature wins and
                              // gives digit 1; the empty trigger leaves an empty field ("1
                              // 10000").
                              f.pressure = false;
                              f.temperature = true;
                              f.conductivity = true;
                              f.trigger = "";
                              f.sampleRate = "10000";
                          })),
                  sends("CN 00:00:05 1  10000\n")},
        SendCase {"Conductivity",
                  cn(with(onPressure("01:00:00"),
                          [](auto &f) {
                              f.pressure = false;
                              f.conductivity = true;
                          })),
                  sends("CN 01:00:00 2 100.2 125\n")},
        SendCase {"NoSensorBeforeAnything", cn(with(onPressure(""), [](auto &f) { f.pressure = false; })),
                  warns("Select sensor")},
        SendCase {"FourSecondsPassTheMinimumButNotTheFiveSecondRule", cn(onPressure("00:00:04")),
                  warns("Monitor timeout must be greater than or equal to 5s", "EditMonitoringTimeout")},
        SendCase {"ZeroIsInvalid", cn(onPressure("00:00:00")),
                  refuses("Invalid value", "EditMonitoringTimeout")},
        SendCase {"Blank", cn(onPressure("  :  :  ")),
                  refuses("'  :  :  ' is not a valid time", "EditMonitoringTimeout")},
        SendCase {"RateBelow", cn(with(onPressure("00:00:10"), [](auto &f) { f.sampleRate = "124"; })),
                  rate("EditSampleRate")},
        SendCase {"RateAbove", cn(with(onPressure("00:00:10"), [](auto &f) { f.sampleRate = "10001"; })),
                  rate("EditSampleRate")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// Field order in the BU line is first, interval, cycles, datasets and rate; the default line shows
// cycles 10, datasets 1 and rate 125.
INSTANTIATE_TEST_SUITE_P(
    Burst, Sends,
    ::testing::Values(SendCase {"NoonEveryHour", bu(burst()), sends("BU 12:00:00 01:00:00 10 1 125\n")},
                      SendCase {"Limits",
                                bu(with(burst(" 0:00:00", "00:00:01"),
                                        [](auto &f) {
                                            // 1024 datasets is still accepted, and the empty
                                            // cycles field goes out empty ("  1024").
                                            f.datasets = "1024";
                                            f.samplingRate = "10000";
                                            f.cycles = "";
                                        })),
                                sends("BU  0:00:00 00:00:01  1024 10000\n")},
                      SendCase {"TooManyDatasets", bu(with(burst(), [](auto &f) { f.datasets = "1025"; })),
                                warns("Number of dataset less than 1024", "EditNumberDataset")},
                      SendCase {"BlankFirst", bu(burst("  :  :  ")),
                                refuses("'  :  :  ' is not a valid time", "MaskEditFirstData")},
                      SendCase {"ZeroInterval", bu(burst("12:00:00", "00:00:00")),
                                refuses("Invalid value", "MaskEditTimeInterval")},
                      SendCase {"RateBelow", bu(with(burst(), [](auto &f) { f.samplingRate = "124"; })),
                                rate("EditSamplingRate")},
                      SendCase {"DatasetsCheckedBeforeRate",
                                bu(with(burst(),
                                        [](auto &f) {
                                            // Datasets are checked before the rate, so the
                                            // out-of-range rate of 1 is never reported.
                                            f.datasets = "2000";
                                            f.samplingRate = "1";
                                        })),
                                warns("Number of dataset less than 1024", "EditNumberDataset")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// Storing a send writes only the fields it has: Timed leaves the earlier pre-command and pending
// flag as they were, and LP resets pending to 0 but keeps the pre-command text.
TEST(CastSend, StoresOnlyWhatItSetsIntoTheProbeRecord)
{
    probe::CURRENTPROBE probe;
    probe.SetPreCommand("UE 2 0.1 0.01\n");
    probe.SetPreCommandPending(1);
    timedSend(timed("06:30:00")).storeInto(probe);
    EXPECT_EQ(probe.Command(), "TA 06:30:00 00:10:00.0 1 2000 0\n");
    EXPECT_EQ(probe.PreCommand(), "UE 2 0.1 0.01\n");
    EXPECT_EQ(probe.PreCommandPending(), 1);

    linearProfileSend({}).storeInto(probe);
    EXPECT_EQ(probe.Command(), "LP 1.0 1\n");
    EXPECT_EQ(probe.PreCommand(), "UE 2 0.1 0.01\n");
    EXPECT_EQ(probe.PreCommandPending(), 0);
}

// The tenths digit is set to 0 unless hours, minutes and seconds are all zero; a mask of
// placeholders also gets "0", and a text without a tenths position is returned unchanged.
TEST(TenthsRule, OnlyIntervalsBelowOneSecondKeepTheirTenths)
{
    EXPECT_EQ(withTenthsRule(QStringLiteral("00:00:12.5")), QStringLiteral("00:00:12.0"));
    EXPECT_EQ(withTenthsRule(QStringLiteral("01:00:00.7")), QStringLiteral("01:00:00.0"));
    EXPECT_EQ(withTenthsRule(QStringLiteral("00:00:00.5")), QStringLiteral("00:00:00.5"));
    EXPECT_EQ(withTenthsRule(QStringLiteral("__:__:__._")), QStringLiteral("__:__:__.0"));
    EXPECT_EQ(withTenthsRule(QStringLiteral("00:00:1")), QStringLiteral("00:00:1"));
}

// The result is milliseconds since midnight and is empty when the text is not a valid time; each
// tenth is 100 ms, so ".5" gives 500, and seconds may be left out.
TEST(TimeOfDay, ReadsTheFieldsOfATimeMask)
{
    EXPECT_EQ(parseTimeOfDay("06:30:00"), (6 * 60 + 30) * 60 * 1000);
    EXPECT_EQ(parseTimeOfDay(" 5:00:00"), 5 * 3600 * 1000);
    EXPECT_EQ(parseTimeOfDay("00:00:00.5"), 500);
    EXPECT_EQ(parseTimeOfDay("23:59"), (23 * 60 + 59) * 60 * 1000);
    // A blank is allowed around the time only: one in a required position
    // (a one-digit hour typed into the second position, say) is refused.
    for (const char *bad : {"", "  :  :  ", "12:3 :  ", "5 :00:00", "12: 3:00", "12:00: 5", "24:00:00",
                            "12:60:00", "12:00:60", "12:00:00x", "12"})
        EXPECT_FALSE(parseTimeOfDay(bad).has_value()) << bad;
}

// The probe reads "." whatever the user's locale: so are the decimal fields,
// and a "," (pasted: the key types ".") is refused on every desktop.
TEST(DecimalComma, DecimalFieldsAreReadWithAPointWhateverTheLocale)
{
    // Run once under the current locale and once under a decimal-comma locale; both runs must give
    // the same results.
    const auto check = [] {
        EXPECT_EQ(linearProfileSend({}).command, QByteArray("LP 1.0 1\n"));
        LinearProfileFields f;
        f.pressureStep = "1,5";
        EXPECT_EQ(linearProfileSend(f).refusal->message.text, "'1,5' is not a valid floating point value");
        f = {};
        // The chained assignment sets all three flags to true.
        f.endCondition = f.dbar = f.ms = true;
        f.triggerPressure = " .5";
        f.triggerConductivity = "2.";
        // Trigger texts go out as typed, so " .5" and "2." give "UE 2  .5 2.\n".
        EXPECT_EQ(linearProfileSend(f).preCommand, QByteArray("UE 2  .5 2.\n"));
        // The exponent form is read as a number, and its value of zero is refused as not greater
        // than 0.
        f.triggerPressure = "0.0e3";
        EXPECT_EQ(linearProfileSend(f).refusal->message.text, "Trigger pressure must be greater than 0");
    };
    check();
    testsupport::DecimalCommaLocale comma;
    // The second run happens only when a decimal-comma locale could be set up here.
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    check();
}

} // namespace
} // namespace olvex::acquisition
