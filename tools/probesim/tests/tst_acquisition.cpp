// The acquisition set-up commands: acknowledged, refused on request, and
// recorded exactly as received so that tests can read what the probe got.
#include "PtyClient.h"

#include "probesim/CommandEcho.h"
#include "probesim/CommandLine.h"
#include "probesim/ProbeSimulator.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace probesim;

namespace {

// The ten-byte reply to an accepted command.
const std::string kAccepted = "\r\nER 000\r\n";

// label names the test instance, name is the command name the record must carry, and text is the
// line sent without its newline.
struct LineCase {
    const char *label;
    std::string name;
    std::string text;
};

class AcquisitionLines : public ::testing::TestWithParam<LineCase> {
protected:
    // Each parameter gets a fresh simulator, so the command record starts empty and exactly one
    // entry is expected.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        ASSERT_TRUE(client.open(sim.devicePath()));
    }

    ProbeSimulator sim;
    PtyClient client;
};

} // namespace

TEST_P(AcquisitionLines, AcknowledgedAndRecordedAsReceived)
{
    // The newline ends the command, and the recorded text must not include it.
    ASSERT_TRUE(client.send(GetParam().text + "\n"));
    EXPECT_EQ(client.read(kAccepted.size()), kAccepted);
    const std::vector<CommandRecord> commands = sim.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].name, GetParam().name);
    EXPECT_EQ(commands[0].text, GetParam().text);
}

TEST_P(AcquisitionLines, RefusedOnRequest)
{
    // A refusal set before sending answers with the given code instead of 000.
    sim.refuse(GetParam().name, "003");
    ASSERT_TRUE(client.send(GetParam().text + "\n"));
    EXPECT_EQ(client.read(10), "\r\nER 003\r\n");
    // A refused command is still recorded exactly as received.
    EXPECT_EQ(sim.commands().at(0).text, GetParam().text);
}

// The TA case has two spaces where the hour is blank, to show that the recorded text is not
// normalised.
INSTANTIATE_TEST_SUITE_P(Commands, AcquisitionLines,
                         ::testing::Values(LineCase {"Clock", "TS", "TS 05-03-2003 14:07:09"},
                                           LineCase {"LinearProfile", "LP", "LP 1.0 1"},
                                           LineCase {"EndCondition", "UE", "UE 2 0.1 0.01"},
                                           LineCase {"TimedWithBlankHour", "TA",
                                                     "TA  5:00:00 00:10:00.0 1 2000 0"},
                                           LineCase {"Continuous", "CO", "CO 125"},
                                           LineCase {"Conditional", "CN", "CN 00:00:10 0 100.2 125"},
                                           LineCase {"Burst", "BU", "BU 12:00:00 01:00:00 10 1 125"}),
                         [](const auto &testCase) { return std::string(testCase.param.label); });

TEST(CommandEcho, PrintsEachCommandAsReceived)
{
    // format prefixes "RX " and shows a non-printing byte such as 0x14 as an escape.
    EXPECT_EQ(CommandEcho::format({{}, "TA", "TA  5:00:00 1"}), "RX TA  5:00:00 1");
    EXPECT_EQ(CommandEcho::format({{}, "STATUS", "\x14"}), "RX \\x14");

    ProbeSimulator sim;
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    PtyClient client;
    ASSERT_TRUE(client.open(sim.devicePath()));
    std::ostringstream out;
    {
        // The echo is scoped so that it is gone before its output is checked. Waiting for LP
        // ensures both commands were seen, and the read drains their two replies.
        CommandEcho echo(sim, out);
        ASSERT_TRUE(client.send("CO 125\nLP 1.0 1\n"));
        ASSERT_TRUE(sim.waitForCommand("LP", 1, PtyClient::kPatience));
        client.read(2 * kAccepted.size());
    }
    EXPECT_EQ(out.str(), "RX CO 125\nRX LP 1.0 1\n");
}

TEST(CommandEcho, SwitchedOnFromTheCommandLine)
{
    // The switch is off unless given, and the usage text must mention it.
    EXPECT_FALSE(parseCommandLine({}, nullptr)->showCommands);
    EXPECT_TRUE(parseCommandLine({"--show-commands"}, nullptr)->showCommands);
    EXPECT_NE(usageText().find("--show-commands"), std::string::npos);
}
