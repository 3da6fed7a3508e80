// The upgrade mode as a terminal user meets it: service mode, the password
// prompt, "up", an S-record file, and the control codes of what arrived.

#include "PtyClient.h"

#include "probesim/FirmwareUpgrade.h"
#include "probesim/ProbeSimulator.h"

#include <gtest/gtest.h>

using namespace probesim;
using namespace std::chrono_literals;

namespace {

// The exact texts the simulator prints in service and upgrade mode, compared byte for byte.
const std::string kService = "\r\nFWUP  firmware upgrade\r\ncmd>";
// The prompt has no line end, because the password is typed on the same line.
const std::string kPasswordPrompt = "\r\nPassWord <<";
const std::string kAccepted = "\r\nPassword accepted\r\nupg>";
const std::string kSendFile = "\r\nSend S-record file\r\n";

// Two data records and an end record; codes worked out by hand from the bytes.
const std::string kFile = "S00600004844521B\r\nS1050000AABB95\r\nS9030000FC\r\n";

class Upgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        // install hands back the upgrade state so that tests can inspect its stage and what it
        // received.
        upgrade = FirmwareUpgrade::install(simulator);
        std::string error;
        ASSERT_TRUE(simulator.start(&error)) << error;
        ASSERT_TRUE(client.open(simulator.devicePath()));
    }

    std::string exchange(std::string_view bytes, std::size_t replySize)
    {
        EXPECT_TRUE(client.send(bytes));
        return client.read(replySize);
    }

    ProbeSimulator simulator;
    std::shared_ptr<FirmwareUpgrade> upgrade;
    PtyClient client;
};

TEST(SrecordSummary, CountsRecordsAndBytesWithoutLineEnds)
{
    const SrecordSummary crlf = summarizeSrecords(kFile);
    EXPECT_EQ(crlf.records, 3u);
    // The three CRLF pairs, 6 bytes, are not counted.
    EXPECT_EQ(crlf.bytes, kFile.size() - 6);
    unsigned x = 0;
    for (const char c : kFile)
        if (c != '\r' && c != '\n')
            x ^= static_cast<unsigned char>(c);
    // The XOR also leaves out the line ends, so an LF-only file gives the same codes.
    EXPECT_EQ(crlf.xorOfBytes, x);
    const SrecordSummary lf = summarizeSrecords("S00600004844521B\nS1050000AABB95\nS9030000FC\n");
    EXPECT_EQ(lf.xorOfBytes, crlf.xorOfBytes);
    EXPECT_EQ(lf.bytes, crlf.bytes);
    // The report is three labelled decimal lines followed by the upg> prompt.
    EXPECT_EQ(controlCodeReport({7, 2, 30}),
              "\r\nXor received byte: 7\r\nNumber of Srecord: 2\r\nNumber of bytes: 30\r\nupg>");
}

TEST_F(Upgrade, ReceivesTheFileAndReportsItsCodes)
{
    // SERV and FWUP are recognised as typed, without a line end.
    EXPECT_EQ(exchange("\nSERV", kService.size()), kService);
    EXPECT_EQ(exchange("FWUP", kPasswordPrompt.size()), kPasswordPrompt);
    EXPECT_EQ(upgrade->stage(), FirmwareUpgrade::Stage::Password);
    // The password and the upgrade-mode commands end with CR.
    EXPECT_EQ(exchange(std::string(kDefaultServicePassword) + "\r", kAccepted.size()), kAccepted);
    EXPECT_EQ(exchange("up\r", kSendFile.size()), kSendFile);
    const std::string report = controlCodeReport(summarizeSrecords(kFile));
    // The report equals the summary computed independently from the same file.
    EXPECT_EQ(exchange(kFile, report.size()), report);
    EXPECT_EQ(upgrade->received().records, 3u);
    const std::string done = "\r\nProgramming done\r\ncmd>";
    EXPECT_EQ(exchange("fc\r", done.size()), done);
    EXPECT_EQ(upgrade->upgradeCommand(), "fc");
    // fc ends the upgrade and returns to Idle and the ordinary cmd> prompt.
    EXPECT_EQ(upgrade->stage(), FirmwareUpgrade::Stage::Idle);
    // Back at the command line, the probe's ordinary commands work again.
    EXPECT_EQ(exchange("VT\n", 6), "\r\ncmd>");
}

TEST_F(Upgrade, WrongPasswordLeavesUpgradeMode)
{
    EXPECT_EQ(exchange("FWUP", kPasswordPrompt.size()), kPasswordPrompt);
    const std::string wrong = "\r\nWrong password\r\ncmd>";
    // A wrong password goes straight back to cmd> and Idle, without a further chance.
    EXPECT_EQ(exchange("guess\r\n", wrong.size()), wrong);
    EXPECT_EQ(upgrade->stage(), FirmwareUpgrade::Stage::Idle);
}

TEST_F(Upgrade, SilencedServiceAnswersTheSecondTime)
{
    // A silence of 1 ignores SERV once.
    simulator.silence("SERV", 1);
    EXPECT_TRUE(client.send("\nSERV"));
    // A one-byte read that times out empty shows that nothing was sent.
    EXPECT_EQ(client.read(1, 300ms), "");
    EXPECT_EQ(exchange("\nSERV", kService.size()), kService);
}

} // namespace
