/*
 * Checks parseCommandLine switch by switch. These cover its defaults, identity texts kept with
 * their spaces, the fault switches with their units, help, telemetry, streaming and replug
 * switches, and a list of inputs that must fail with an error message. Each test reads the parsed
 * result directly, with no simulator running.
 */
#include "probesim/CommandLine.h"

#include <gtest/gtest.h>

using namespace probesim;
using namespace std::chrono_literals;

namespace {

// A failed parse records a test failure and returns a default Config, so later expectations
// compare against defaults instead of crashing.
Config parsed(const std::vector<std::string> &args)
{
    std::string error;
    const std::optional<CommandLine> commandLine = parseCommandLine(args, &error);
    EXPECT_TRUE(commandLine) << error;
    return commandLine ? commandLine->config : Config {};
}

} // namespace

TEST(CommandLine, DefaultsWithoutSwitches)
{
    const Config config = parsed({});
    EXPECT_EQ(config.linkPath, "");
    // The expected firmware is taken from a default Identity, so the test does not fix its text.
    EXPECT_EQ(config.identity.firmware, Identity {}.firmware);
    EXPECT_TRUE(config.identity.answersPi);
    EXPECT_FALSE(config.faults.silent);
}

TEST(CommandLine, IdentitySwitchesKeepTextsVerbatim)
{
    // Leading spaces in the values are kept as given.
    const Config config = parsed({"--link", "/tmp/p", "--firmware", " 6.9", "--type=  5x", "--revision",
                                  "2.0", "--product", "P-1", "--serial", "777", "--no-pi"});
    EXPECT_EQ(config.linkPath, "/tmp/p");
    EXPECT_EQ(config.identity.firmware, " 6.9");
    EXPECT_EQ(config.identity.type, "  5x");
    EXPECT_EQ(config.identity.revision, "2.0");
    EXPECT_EQ(config.identity.product, "P-1");
    EXPECT_EQ(config.identity.serial, "777");
    EXPECT_FALSE(config.identity.answersPi);
}

TEST(CommandLine, FaultSwitches)
{
    const Config config =
        parsed({"--silent", "--silence", "FR:2", "--silence", "status", "--refuse", "TS:003", "--delay",
                "250", "--split", "3:40", "--drop-every", "5", "--stall-reading", "5"});
    EXPECT_TRUE(config.faults.silent);
    // Names are upper-cased, a count makes the silence limited, and no count means kAlways.
    // Repeated switches accumulate.
    EXPECT_EQ(config.faults.silences, (std::map<std::string, int> {{"FR", 2}, {"STATUS", kAlways}}));
    EXPECT_EQ(config.faults.refusals, (std::map<std::string, std::string> {{"TS", "003"}}));
    // --delay is in milliseconds, --split is size:gap in bytes and milliseconds, and
    // --stall-reading is in whole seconds.
    EXPECT_EQ(config.faults.shaping.delay, 250ms);
    EXPECT_EQ(config.faults.shaping.pieceSize, 3u);
    EXPECT_EQ(config.faults.shaping.pieceGap, 40ms);
    EXPECT_EQ(config.faults.shaping.dropEvery, 5u);
    EXPECT_EQ(config.faults.readStall, 5s);
}

TEST(CommandLine, Help)
{
    // A null error pointer is accepted.
    const std::optional<CommandLine> commandLine = parseCommandLine({"--help"}, nullptr);
    ASSERT_TRUE(commandLine);
    EXPECT_TRUE(commandLine->help);
}

TEST(CommandLine, TelemetryTakesTheBinaryFormat)
{
    std::string error;
    const std::optional<CommandLine> plain = parseCommandLine({}, &error);
    ASSERT_TRUE(plain) << error;
    // Without the switch no telemetry format is set.
    EXPECT_FALSE(plain->telemetryFormat);
    const std::optional<CommandLine> telemetry = parseCommandLine({"--telemetry", "5"}, &error);
    ASSERT_TRUE(telemetry) << error;
    EXPECT_EQ(telemetry->telemetryFormat, 5);
}

TEST(CommandLine, StreamLinesTakesTheBaudRateAndBoundsTheCommandRecord)
{
    std::string error;
    const std::optional<CommandLine> plain = parseCommandLine({}, &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->streamLinesBaud);
    EXPECT_EQ(plain->config.commandLimit, 0u);
    const std::optional<CommandLine> streaming = parseCommandLine({"--stream-lines", "115200"}, &error);
    ASSERT_TRUE(streaming) << error;
    EXPECT_EQ(streaming->streamLinesBaud, 115200);
    // Streaming bounds the command record and turns traffic recording off, and neither happens by
    // default.
    EXPECT_EQ(streaming->config.commandLimit, kStreamingCommandLimit);
    EXPECT_FALSE(streaming->config.recordTraffic);
}

TEST(CommandLine, ReplugSwitches)
{
    std::string error;
    const std::optional<CommandLine> plain = parseCommandLine({}, &error);
    ASSERT_TRUE(plain) << error;
    // By default the probe never vanishes and never returns.
    EXPECT_EQ(plain->replug.vanishAfterCommands, 0u);
    EXPECT_FALSE(plain->replug.returnAfter);
    const std::optional<CommandLine> replug =
        parseCommandLine({"--vanish-after", "5", "--return-after", "3000"}, &error);
    ASSERT_TRUE(replug) << error;
    EXPECT_EQ(replug->replug.vanishAfterCommands, 5u);
    // The return delay is given in milliseconds.
    EXPECT_EQ(replug->replug.returnAfter, std::chrono::milliseconds(3000));
}

TEST(CommandLine, RejectsBadSwitches)
{
    // Each case is a missing or empty value, a zero or negative number, a non-integer or suffixed
    // number, a missing part of a pair, or an unknown switch.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--link"},
        {"--link", ""},
        {"--silence", "FR:0"},
        {"--silence", "FR:x"},
        {"--silence", ":2"},
        {"--refuse", "TS"},
        {"--refuse", "TS:"},
        {"--delay", "-1"},
        {"--delay", "1s"},
        {"--split", "3"},
        {"--split", "0:10"},
        {"--drop-every", "x"},
        {"--stall-reading", "0"},
        {"--stall-reading", "2.5"},
        {"--telemetry"},
        {"--telemetry", "7"},
        {"--stream-lines"},
        {"--stream-lines", "0"},
        {"--stream-lines", "fast"},
        {"--vanish-after"},
        {"--vanish-after", "0"},
        {"--return-after", "soon"},
    };
    for (const auto &args : bad) {
        std::string error;
        // Every rejection must also explain itself through the error text.
        EXPECT_FALSE(parseCommandLine(args, &error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}
