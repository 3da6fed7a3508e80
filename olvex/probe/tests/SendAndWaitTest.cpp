// The send-and-wait step: its poll rule, the service steps, and its timing
// on the wire.
#include "ProbeJobFixture.h"

#include "common/WindowThread.h"
#include "probe/ProbeDialogue.h"

#include <algorithm>

namespace olvex::probe::tests {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Makes the reply timer expire the moment it is started, optionally with a
// reply completing alongside, before the job's first poll.
class InstantOutcomeHost : public testsupport::RecordingJobHost {
public:
    using RecordingJobHost::RecordingJobHost;
    // When true, the reply "ER 000" is delivered in the same call, right after the timer fires.
    bool replyAlongWithTimeOut = false;

    // Records the call as the base class does. Each time the timer is started, it then fires the
    // timer's expiry on the link's thread at once, so both outcomes are already pending when the
    // job first polls. Stopping the timer adds nothing.
    void setReplyTimerRunning(bool running) override
    {
        RecordingJobHost::setReplyTimerRunning(running);
        if (!running)
            return;
        runOnThreadOf(&link(), [this] {
            replyChannel().Timer1Timer();
            if (replyAlongWithTimeOut)
                replyChannel().ApdDataPacket1StringPacket("ER 000");
        });
    }
};

// The stop request is never triggered, and the empty command serves dialogues built directly
// rather than through a job.
class SendAndWait : public ProbeJobTest {
protected:
    StopRequest stop;
    const JobCommand noCommand;
};

} // namespace

TEST_F(SendAndWait, ReplyInTheSamePollAsTheTimeOutCountsAsArrived)
{
    // A fresh host for each case, so the flag and the recorded calls of one case do not leak into
    // the other.
    for (const bool replied : {true, false}) {
        SCOPED_TRACE(replied ? "reply with the time-out" : "time-out alone");
        InstantOutcomeHost instant(port, probe, messages, logDirectory.path());
        instant.replyAlongWithTimeOut = replied;
        ProbeDialogue dialogue(instant, instant.replyState(), noCommand, stop);
        std::optional<ProbeDialogue::Reply> reply;
        ASSERT_TRUE(runOnWorker([&] { reply = dialogue.SendAndWait({}, "ER", "000", true); }));

        // A reply pending together with the time-out wins; the time-out alone gives TimedOut.
        EXPECT_EQ(reply, replied ? ProbeDialogue::Reply::Arrived : ProbeDialogue::Reply::TimedOut);
        // In both outcomes the dialogue leaves the reply timer stopped.
        EXPECT_FALSE(instant.replyChannel().isTimerRunning());
    }
}

TEST_F(SendAndWait, ServiceStepsReachThePasswordPrompt)
{
    // Both handlers prefix their answer with a line break. The expected results below lack it, so
    // each step returns its reply without that leading break.
    simulator.setBareWordHandler("SERV", [](const probesim::Command &) {
        return std::optional<std::string>("\r\nFWUP mode\r\ncmd>");
    });
    simulator.setBareWordHandler(
        "FWUP", [](const probesim::Command &) { return std::optional<std::string>("\r\nPassWord <<"); });
    ProbeDialogue dialogue(host, host.replyState(), noCommand, stop);
    std::optional<QByteArray> service, entry;
    ASSERT_TRUE(runOnWorker([&] {
        service = dialogue.run(CommandStep::Service);
        entry = dialogue.run(CommandStep::UpgradeEntry);
    }));

    EXPECT_EQ(service, QByteArray("FWUP mode\r\ncmd>"));
    EXPECT_EQ(entry, QByteArray("PassWord <<"));
    std::string wire;
    for (const auto &b : simulator.receivedBytes())
        wire += char(b.value);
    // On the wire: one lone line feed, then SERV and FWUP with no line ends of their own.
    EXPECT_EQ(wire, "\nSERVFWUP");
    const auto writes = callTimes("write");
    const auto arms = callTimes("armReplyMatcher");
    // Nine writes match the nine bytes on the wire, one write per byte: 1 line feed, 4 for SERV
    // and 4 for FWUP.
    ASSERT_EQ(writes.size(), 9u);
    // One matcher arming per step.
    ASSERT_EQ(arms.size(), 2u);
    EXPECT_LT(writes[0], arms[0]) << "the lone line feed goes before the step proper";
    // After the lone line feed, the job waits at least the scaled service pause before arming the
    // first step.
    EXPECT_GE(arms[0] - writes[0], timing::scaled(timing::ServiceLinePause));
}

// The one test at the program's real timing, measured on the wire.
TEST_F(SendAndWait, KeepsItsTimingOnTheWire)
{
    // The simulator notes a byte's time when its thread gets to it, which a
    // busy machine may delay; bounds between two such times allow for it.
    constexpr std::chrono::milliseconds wakeUpSlack {50};
    // Real timing for this test only; TearDown restores the scale either way.
    timing::setTestScale(1.0);
    probe.SetCommand("TS 2024/01/02 03:04:05\n");
    ASSERT_TRUE(runJob(ProbeJob::SendCommand));
    ASSERT_TRUE(messages.texts().empty());

    const std::vector<probesim::TimedByte> received = simulator.receivedBytes();
    const std::vector<probesim::TimedByte> sent = simulator.sentBytes();
    std::vector<Clock::time_point> arms;
    Clock::time_point firstEndAction {};
    for (const auto &call : host.calls()) {
        if (call.text.startsWith("armReplyMatcher"))
            arms.push_back(call.at);
        if (call.text == "setTerminalInputEnabled(true)")
            firstEndAction = call.at;
    }
    // One arming for each of the three steps, whose received bytes are split by the lengths below.
    ASSERT_EQ(arms.size(), 3u);

    // The three commands on the wire, and the reply that ended each step.
    const std::vector<std::size_t> lengths {1, std::size_t(probe.Command().size()), 3};
    std::size_t next = 0;
    std::vector<Clock::time_point> replyEnds;
    std::vector<Clock::time_point> commandStarts;
    for (std::size_t step = 0; step < lengths.size(); ++step) {
        SCOPED_TRACE(step);
        ASSERT_LE(next + lengths[step], received.size());
        const auto first = received[next].at;
        const auto last = received[next + lengths[step] - 1].at;
        commandStarts.push_back(first);
        // A gap precedes every byte, the first included. So the first byte comes at least the
        // quiet time plus one gap after arming, and byte n at least the quiet time plus n gaps
        // after it.
        EXPECT_GE(first - arms[step], timing::BeforeCommand + timing::BetweenBytes);
        EXPECT_GE(last - arms[step], timing::BeforeCommand + timing::BetweenBytes * lengths[step]);

        // The reply to a step is looked for between the step's last command byte and the next
        // arming; the last step has no upper bound.
        const auto stepEnd = step + 1 < arms.size() ? arms[step + 1] : Clock::time_point::max();
        Clock::time_point replyEnd {};
        // Keeps the latest simulator byte in that window, which is the end of the reply.
        for (const auto &b : sent)
            if (b.at > last && b.at < stepEnd)
                replyEnd = b.at;
        ASSERT_NE(replyEnd, Clock::time_point {}) << "the step got its reply";
        replyEnds.push_back(replyEnd);
        next += lengths[step];
    }
    // Every received byte belongs to one of the three commands.
    ASSERT_EQ(next, received.size());

    std::vector<double> gaps;
    // Gaps between consecutive bytes of the second command only. Its bytes sit at indices 1 to
    // lengths[1], giving lengths[1] - 1 gaps.
    for (std::size_t i = 2; i < 1 + lengths[1]; ++i)
        gaps.push_back(
            std::chrono::duration<double, std::milli>(received[i].at - received[i - 1].at).count());
    // Median, so that a single byte delayed by the machine does not fail the bound.
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_GE(gaps[gaps.size() / 2], 4.5) << "typical gap between the bytes of the command, ms";

    for (std::size_t step = 0; step + 1 < lengths.size(); ++step) {
        SCOPED_TRACE(step);
        // After each reply the job waits AfterReply before arming the next step. The next command
        // starts later still, by its quiet time and first gap.
        EXPECT_GE(arms[step + 1] - replyEnds[step], timing::AfterReply - wakeUpSlack);
        EXPECT_GE(commandStarts[step + 1] - replyEnds[step],
                  timing::AfterReply + timing::BeforeCommand + timing::BetweenBytes - wakeUpSlack);
    }
    // The first end action also follows the last reply by AfterReply.
    EXPECT_GE(firstEndAction - replyEnds.back(), timing::AfterReply - wakeUpSlack);
}

} // namespace olvex::probe::tests
