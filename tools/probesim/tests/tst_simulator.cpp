// The simulator as the program sees it: through the slave device, one byte
// every 5 ms, reading with time-outs.

#include "PtyClient.h"

#include "probesim/DataLines.h"
#include "probesim/ProbeSimulator.h"
#include "probesim/Replug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace probesim;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Every reply used below, written out in full, so a test can read exactly that many bytes and
// compare.
const std::string kAccepted = "\r\nER 000\r\n";
const std::string kPrompt = "\r\ncmd>";
const std::string kFirmwareReply = "FR 9.0\r\n";
const std::string kSerialReply = "SN 10234\r\n";
const std::string kPiReply = "\r\nLUMEN KAROS: 427Qx\r\nRevision: 8.0\r\nProduct code: 427Qx\r\n";
// The status command is one byte, 0x14, with no line end.
const std::string kStatus(1, '\x14');

// A fresh directory for each instance, named from the process id and a per-process counter, so
// parallel test processes and several instances in one test don't share it. It is removed with its
// contents when the instance is destroyed.
class TempDir {
public:
    TempDir()
    {
        static std::atomic<int> counter {0};
        path_ = fs::temp_directory_path()
            / ("probesim-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string &name) const { return path_ / name; }

private:
    fs::path path_;
};

// A default config that differs only in linkPath, so the simulator also publishes its device under
// that symbolic link.
Config linkedTo(const fs::path &link)
{
    Config config;
    config.linkPath = link.string();
    return config;
}

class Simulator : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test if the simulator cannot start or its device cannot be opened,
    // and prints the error or the path.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        ASSERT_TRUE(client.open(sim.devicePath())) << sim.devicePath();
    }

    // Sends `command` and reads as many bytes as `expected` has.
    std::string ask(std::string_view command, std::size_t expectedSize)
    {
        EXPECT_TRUE(client.send(command));
        // The read stops after expectedSize bytes or at the client's time-out. A shorter or
        // missing reply therefore fails the comparison instead of blocking.
        return client.read(expectedSize);
    }

    // Sends SN and expects its reply to be the next thing on the line: proves
    // that nothing else was answered before it.
    void expectNothingElsePending()
    {
        // Faults set by the test are cleared first, so the SN probe itself is answered normally.
        sim.clearFaults();
        EXPECT_EQ(ask("SN\n", kSerialReply.size()), kSerialReply);
    }

    ProbeSimulator sim;
    PtyClient client;
};

struct ReplyCase {
    const char *label;
    std::string sent;
    std::string reply;
};

class ReplyForms : public Simulator, public ::testing::WithParamInterface<ReplyCase> { };

} // namespace

TEST_P(ReplyForms, AnswersInTheExpectedForm)
{
    EXPECT_EQ(ask(GetParam().sent, GetParam().reply.size()), GetParam().reply);
    // Any extra or late bytes from the case above would come before the SN reply and break the
    // match.
    expectNothingElsePending();
}

INSTANTIATE_TEST_SUITE_P(Dialogue, ReplyForms,
                         ::testing::Values(ReplyCase {"Status", kStatus, kAccepted},
                                           ReplyCase {"Prompt", "VT\n", kPrompt},
                                           ReplyCase {"Firmware", "FR\n", kFirmwareReply},
                                           ReplyCase {"Identity", "PI\n", kPiReply},
                                           ReplyCase {"Serial", "SN\n", kSerialReply},
                                           ReplyCase {"StopCast", "SO\n", kAccepted},
                                           ReplyCase {"CarriageReturnTolerated", "FR\r\n", kFirmwareReply},
                                           ReplyCase {"ClockCommand", "TS 12/05/24 10:11:12\n", kAccepted},
                                           ReplyCase {"CastCommand", "LP 0010 0002\n", kAccepted},
                                           ReplyCase {"GarbageIgnored", "hello\nFR\n", kFirmwareReply}),
                         [](const auto &testCase) { return std::string(testCase.param.label); });

// Identity values are used as given while the simulator runs. With " 6.9" the reply is "FR 6.9",
// and with "2.0" it is "Revision:2.0", so any space after the label comes from the value.
TEST_F(Simulator, IdentityChangesWhileRunning)
{
    sim.setFirmware(" 6.9");
    sim.setType(" 411Qx HT");
    sim.setRevision("2.0");
    sim.setProduct(" P-77");
    sim.setSerial("00042");
    const std::string fr = "FR 6.9\r\n";
    const std::string pi = "\r\nLUMEN KAROS: 411Qx HT\r\nRevision:2.0\r\nProduct code: P-77\r\n";
    const std::string sn = "SN 00042\r\n";
    EXPECT_EQ(ask("FR\n", fr.size()), fr);
    EXPECT_EQ(ask("PI\n", pi.size()), pi);
    EXPECT_EQ(ask("SN\n", sn.size()), sn);
}

TEST_F(Simulator, ProbeWithoutPiStaysSilentOnPi)
{
    sim.setAnswersPi(false);
    EXPECT_TRUE(client.send("PI\n"));
    // Waiting until PI is recorded makes sure the SN check runs after PI has been read and left
    // unanswered.
    ASSERT_TRUE(sim.waitForCommand("PI", 1, PtyClient::kPatience));
    expectNothingElsePending();
}

TEST_F(Simulator, SilenceForAGivenNumberOfTimes)
{
    // The first two FR commands get no reply and the third is answered; commandCount counts all
    // three, the silenced ones included.
    sim.silence("FR", 2);
    EXPECT_TRUE(client.send("FR\nFR\n"));
    EXPECT_EQ(ask("FR\n", kFirmwareReply.size()), kFirmwareReply);
    expectNothingElsePending();
    EXPECT_EQ(sim.commandCount("FR"), 3u);
}

TEST_F(Simulator, SilenceAlwaysOnStatus)
{
    // With no count, every STATUS is silenced, and the fault list holds a single entry for it
    // however many arrive.
    sim.silence("STATUS");
    EXPECT_TRUE(client.send(kStatus + kStatus + kStatus));
    ASSERT_TRUE(sim.waitForCommand("STATUS", 3, PtyClient::kPatience));
    EXPECT_EQ(ask("VT\n", kPrompt.size()), kPrompt);
    EXPECT_EQ(sim.faults().silences.count("STATUS"), 1u);
}

TEST_F(Simulator, TotalSilenceStillRecordsCommands)
{
    sim.setSilent(true);
    EXPECT_TRUE(client.send(kStatus + "FR\nPI\n"));
    ASSERT_TRUE(sim.waitForCommand("PI", 1, PtyClient::kPatience));
    // Status, FR and PI are all recorded although none is answered. expectNothingElsePending
    // clears faults, so its SN reply also shows that none of them was answered late.
    EXPECT_EQ(sim.commands().size(), 3u);
    expectNothingElsePending();
}

TEST_F(Simulator, RefusalCodePerCommand)
{
    sim.refuse("TS", "003");
    sim.refuse("FR", "005");
    // Ten bytes is the length of "\r\nER 003\r\n". The refusal code is set per command, so SO
    // keeps its normal acceptance.
    EXPECT_EQ(ask("TS 01/01/24 00:00:00\n", 10), "\r\nER 003\r\n");
    EXPECT_EQ(ask("FR\n", 10), "\r\nER 005\r\n");
    EXPECT_EQ(ask("SO\n", kAccepted.size()), kAccepted);
    // accept returns TS to the normal "ER 000" answer.
    sim.accept("TS");
    EXPECT_EQ(ask("TS 01/01/24 00:00:00\n", kAccepted.size()), kAccepted);
}

TEST_F(Simulator, SplitReplyReassemblesWithGaps)
{
    constexpr std::size_t kPiece = 4;
    constexpr auto kGap = 30ms;
    // The reply is 58 bytes; in 4-byte pieces that is 15 pieces.
    sim.setSplit(kPiece, kGap);
    EXPECT_EQ(ask("PI\n", kPiReply.size()), kPiReply);

    const std::vector<CommandRecord> commands = sim.commands();
    const std::vector<TimedByte> sent = sim.sentBytes();
    ASSERT_EQ(commands.size(), 1u);
    ASSERT_EQ(sent.size(), kPiReply.size());
    const std::size_t pieces = (kPiReply.size() + kPiece - 1) / kPiece;
    // Only a lower bound: the last piece comes at least 14 gaps, 420 ms, after the command was
    // recorded.
    EXPECT_GE(sent.back().at - commands[0].at, (pieces - 1) * kGap);
}

TEST_F(Simulator, DelayBeforeReply)
{
    sim.setReplyDelay(200ms);
    EXPECT_EQ(ask("VT\n", kPrompt.size()), kPrompt);
    ASSERT_FALSE(sim.sentBytes().empty());
    // Measured from the recorded command to the first reply byte sent.
    EXPECT_GE(sim.sentBytes().front().at - sim.commands().at(0).at, 200ms);
}

TEST_F(Simulator, DropsEveryNthReplyByte)
{
    sim.setDropEvery(3);
    // Dropping every third byte leaves 7 of the 10 bytes. The SN in expectNothingElsePending then
    // gets a whole reply, because it clears the fault first.
    EXPECT_EQ(ask("SN\n", 7), "SN1034\n");
    expectNothingElsePending();
}

// Reads the simulator's log until `count` bytes have arrived or `timeout` passed.
std::size_t waitForReceived(const ProbeSimulator &sim, std::size_t count, std::chrono::milliseconds timeout)
{
    // Polls every 5 ms. It returns the count reached, which can be below count on time-out, so the
    // caller compares it with the number expected.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (sim.receivedBytes().size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return sim.receivedBytes().size();
}

TEST_F(Simulator, StoppedReadingLeavesInputUnreadUntilResumedAndStillReplies)
{
    sim.stopReading();
    EXPECT_TRUE(client.send("FR\n"));
    // While reading is stopped, the bytes stay in the device: none are logged within 300 ms and no
    // FR is recorded.
    EXPECT_EQ(waitForReceived(sim, 1, 300ms), 0u);
    EXPECT_EQ(sim.commandCount("FR"), 0u);

    sim.resumeReading();
    EXPECT_EQ(client.read(kFirmwareReply.size()), kFirmwareReply);
    // After resuming, all three bytes of "FR\n" are logged as well as answered.
    EXPECT_EQ(waitForReceived(sim, 3, PtyClient::kPatience), 3u);
}

TEST_F(Simulator, ReadStallHoldsInputThatFollowsAQuietLine)
{
    constexpr auto stall = 400ms;
    sim.setReadStall(stall);
    const auto sentAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.send("SN\n"));
    EXPECT_EQ(client.read(kSerialReply.size()), kSerialReply);
    // The command's record time is at least the stall after the send, since the line was quiet
    // before it.
    EXPECT_GE(sim.commands().at(0).at - sentAt, stall) << "read only after the stall";

    // Input that keeps coming is read at once.
    sim.clearLog();
    // The second SN follows straight after the first reply, so the line has not been quiet and the
    // stall does not apply.
    const auto againAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.send("SN\n"));
    EXPECT_EQ(client.read(kSerialReply.size()), kSerialReply);
    EXPECT_LT(sim.commands().at(0).at - againAt, stall);
}

TEST_F(Simulator, RecordsTrafficInOrder)
{
    const std::string sent = kStatus + "FR\r\nPI\n";
    EXPECT_TRUE(client.send(sent));
    // The three replies arrive in the order the commands were sent.
    EXPECT_EQ(client.read(kAccepted.size() + kFirmwareReply.size() + kPiReply.size()),
              kAccepted + kFirmwareReply + kPiReply);

    std::vector<std::string> names;
    for (const CommandRecord &record : sim.commands())
        names.push_back(record.name);
    EXPECT_EQ(names, (std::vector<std::string> {"STATUS", "FR", "PI"}));
    // The recorded text of "FR\r\n" is "FR": the carriage return is not part of it.
    EXPECT_EQ(sim.commands().at(1).text, "FR");

    const std::vector<TimedByte> received = sim.receivedBytes();
    std::string receivedText;
    for (std::size_t i = 0; i < received.size(); ++i) {
        receivedText.push_back(static_cast<char>(received[i].value));
        if (i > 0) {
            // Timestamps in the received log never go backwards.
            EXPECT_LE(received[i - 1].at, received[i].at);
        }
    }
    // The received log holds every byte as sent, including the status byte and the carriage
    // return.
    EXPECT_EQ(receivedText, sent);
    EXPECT_EQ(sim.sentBytes().size(), kAccepted.size() + kFirmwareReply.size() + kPiReply.size());

    // clearLog empties all three logs: received bytes, sent bytes and commands.
    sim.clearLog();
    EXPECT_TRUE(sim.receivedBytes().empty());
    EXPECT_TRUE(sim.sentBytes().empty());
    EXPECT_TRUE(sim.commands().empty());
}

TEST_F(Simulator, WaitForCommandTimesOutAndSucceeds)
{
    // Fails after 50 ms with no SN, succeeds once two are recorded, and fails again for a third
    // that never comes.
    EXPECT_FALSE(sim.waitForCommand("SN", 1, 50ms));
    EXPECT_TRUE(client.send("SN\nSN\n"));
    EXPECT_TRUE(sim.waitForCommand("SN", 2, PtyClient::kPatience));
    EXPECT_FALSE(sim.waitForCommand("SN", 3, 50ms));
}

TEST_F(Simulator, HandlersCanBeAddedAndReplaced)
{
    sim.setBareWordHandler("SERV",
                           [](const Command &) { return std::optional<std::string>("\r\nFWUP\r\ncmd>"); });
    // A handler runs outside the simulator's lock and may query it.
    sim.setCommandHandler("MS", [this](const Command &command) {
        // The count read inside the handler already includes the MS being handled, so the first MS
        // gets "#1".
        return std::optional(command.text + " #" + std::to_string(sim.commandCount("MS")) + "\r\n");
    });
    // The bare word follows a line end and gets the 12-byte reply "\r\nFWUP\r\ncmd>".
    EXPECT_EQ(ask("\nSERV", 12), "\r\nFWUP\r\ncmd>");
    EXPECT_EQ(ask("MS 1\n", 9), "MS 1 #1\r\n");
    EXPECT_EQ(sim.commands().back().name, "MS");
}

TEST_F(Simulator, ClientCanCloseAndReopenThePort)
{
    EXPECT_EQ(ask("FR\n", kFirmwareReply.size()), kFirmwareReply);
    client.close();
    ASSERT_TRUE(client.open(sim.devicePath()));
    // Closing and reopening the client's side leaves the simulator running and answering.
    EXPECT_EQ(ask("SN\n", kSerialReply.size()), kSerialReply);
    EXPECT_TRUE(sim.isRunning());
}

TEST_F(Simulator, VanishHangsUpTheClient)
{
    EXPECT_EQ(ask(kStatus, kAccepted.size()), kAccepted);
    sim.vanish();
    EXPECT_FALSE(sim.isRunning());
    EXPECT_TRUE(client.waitForHangUp());
    PtyClient another;
    // After vanish, the device path can no longer be opened.
    EXPECT_FALSE(another.open(sim.devicePath()));
}

TEST(SimulatorLink, LinkFollowsTheDeviceAcrossVanishAndRestart)
{
    TempDir dir;
    const fs::path link = dir / "probe";
    ProbeSimulator sim(linkedTo(link));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    // The link points at the device path the simulator reports.
    EXPECT_EQ(fs::read_symlink(link), sim.devicePath());

    PtyClient client;
    ASSERT_TRUE(client.open(link.string()));
    client.send("FR\n");
    EXPECT_EQ(client.read(kFirmwareReply.size()), kFirmwareReply);

    sim.vanish();
    // vanish removes the link as well as the device.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_TRUE(client.waitForHangUp());
    client.close();

    ASSERT_TRUE(sim.start(&error)) << error;
    // After a restart the link points at the new device path, which is read again here.
    EXPECT_EQ(fs::read_symlink(link), sim.devicePath());
    ASSERT_TRUE(client.open(link.string()));
    client.send("SN\n");
    EXPECT_EQ(client.read(kSerialReply.size()), kSerialReply);

    sim.stop();
    // A normal stop also removes the link.
    EXPECT_FALSE(fs::is_symlink(link));
}

TEST(SimulatorLink, ReplugPullsAfterTheNthCommandOnceAndComesBackUnderTheLink)
{
    TempDir dir;
    const fs::path link = dir / "probe";
    ProbeSimulator sim(linkedTo(link));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    // In this test the plan pulls the device after the second command and brings it back 200 ms
    // after poll first reports it gone.
    Replug replug(sim, ReplugPlan {2, 200ms});
    const auto start = Replug::Clock::now();

    PtyClient client;
    ASSERT_TRUE(client.open(link.string()));
    client.send("FR\n");
    EXPECT_EQ(client.read(kFirmwareReply.size()), kFirmwareReply);
    EXPECT_EQ(replug.poll(start), Replug::Event::None) << "one command of two";
    client.send("SN\n");
    EXPECT_EQ(client.read(kSerialReply.size()), kSerialReply);
    // Waits until SN is recorded, so the next poll sees the second command.
    ASSERT_TRUE(sim.waitForCommand("SN", 1, 3000ms));
    EXPECT_EQ(replug.poll(start), Replug::Event::Pulled);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_TRUE(client.waitForHangUp());
    client.close();

    // The pause is counted from the time passed to the poll that reported Pulled: at 10 and 150 ms
    // it is still away, and at 210 ms it is back.
    EXPECT_EQ(replug.poll(start + 10ms), Replug::Event::None) << "the pause starts when it is seen gone";
    EXPECT_EQ(replug.poll(start + 150ms), Replug::Event::None);
    EXPECT_EQ(replug.poll(start + 210ms), Replug::Event::Returned);
    ASSERT_TRUE(client.open(link.string()));
    client.send("VT\n");
    EXPECT_EQ(client.read(kPrompt.size()), kPrompt);
    // A further poll after the return reports nothing: the device is pulled only once.
    EXPECT_EQ(replug.poll(start + 300ms), Replug::Event::None) << "pulled once only";
    EXPECT_TRUE(sim.isRunning());
}

TEST(SimulatorLink, StaleLinkIsReplacedButOtherFilesAreKept)
{
    TempDir dir;
    const fs::path stale = dir / "stale";
    // A link to a path that does not exist is treated as stale and replaced. A regular file at the
    // link path makes start fail with its path in the error, and the file is kept.
    fs::create_symlink("/nonexistent/pts/99", stale);
    ProbeSimulator replacing(linkedTo(stale));
    std::string error;
    ASSERT_TRUE(replacing.start(&error)) << error;
    EXPECT_EQ(fs::read_symlink(stale), replacing.devicePath());

    const fs::path file = dir / "file";
    std::ofstream(file) << "keep";
    ProbeSimulator refused(linkedTo(file));
    EXPECT_FALSE(refused.start(&error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_FALSE(refused.isRunning());
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(SimulatorStreaming, DataLinesFlowUnaskedAtTheLineSpeed)
{
    const std::string first = DataLines::line(0);
    EXPECT_GE(first.size(), 70u);
    EXPECT_LE(first.size(), 90u);
    EXPECT_EQ(first.substr(first.size() - 2), "\r\n");
    // The only line break in a line is the closing "\r\n".
    EXPECT_EQ(first.find_first_of("\r\n"), first.size() - 2);
    // Lines differ after their first 20 characters, so consecutive lines are not repeated
    // readings.
    EXPECT_NE(DataLines::line(1).substr(20), first.substr(20)) << "readings stay put";

    ProbeSimulator sim;
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    PtyClient client;
    ASSERT_TRUE(client.open(sim.devicePath()));
    // 9600 baud: 20 lines of about 80 bytes need well over a second.
    constexpr long baud = 9600;
    const auto started = std::chrono::steady_clock::now();
    sim.streamUnasked(std::make_unique<DataLines>(), baud);
    std::string expected;
    for (std::uint64_t sample = 0; sample < 20; ++sample)
        expected += DataLines::line(sample);
    EXPECT_EQ(client.read(expected.size()), expected);
    // Ten bits per byte at the baud rate: with about 1,600 bytes at 9600 baud that is roughly 1.7
    // s. The check allows 90% of it.
    const auto lineTime = std::chrono::milliseconds(long(expected.size()) * 10 * 1000 / baud);
    EXPECT_GE(std::chrono::steady_clock::now() - started, lineTime * 9 / 10);
}

TEST(SimulatorStreaming, CommandRecordStaysBoundedWhileStreaming)
{
    Config config;
    // With recording off, the byte logs stay empty. With a limit of 5, only the last five command
    // records are kept.
    config.recordTraffic = false;
    config.commandLimit = 5;
    ProbeSimulator sim(config);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    PtyClient client;
    ASSERT_TRUE(client.open(sim.devicePath()));
    sim.streamUnasked(std::make_unique<DataLines>(), 115200);

    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(client.send("SO\n"));
    ASSERT_TRUE(client.send("FR\n"));
    ASSERT_TRUE(sim.waitForCommand("FR", 1, PtyClient::kPatience));
    const std::vector<CommandRecord> kept = sim.commands();
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept.back().name, "FR");
    // commandCount counts only the kept records, so 4 of the 40 SO commands remain, next to the
    // FR.
    EXPECT_EQ(sim.commandCount("SO"), 4u);
    EXPECT_TRUE(sim.receivedBytes().empty());
    EXPECT_TRUE(sim.sentBytes().empty());
}
