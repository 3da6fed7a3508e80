// Jobs 30, 40 and 50 against the simulated probe.
#include "ProbeJobFixture.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace olvex::probe::tests {

namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using testsupport::contains;
using testsupport::endActions;
using testsupport::joined;
using testsupport::Texts;
using timing::scaled;

// Window actions every short job performs at its start. The upgrade command is switched off first,
// but only when it was on.
Texts startActions(bool upgradeEnabled)
{
    Texts actions;
    if (upgradeEnabled)
        actions.push_back("setUpgradeCommandEnabled(false)");
    actions.insert(actions.end(),
                   {"ShowStandBy", "setProbeCommandsEnabled(false)", "setTerminalInputEnabled(false)"});
    return actions;
}

class ShortJob : public ProbeJobTest {
protected:
    // Every short-job test has both a command and a pre-command set.
    void SetUp() override
    {
        ProbeJobTest::SetUp();
        probe.SetCommand("TS 2024/01/02 03:04:05\n");
        probe.SetPreCommand("UE 0010\n");
    }
};

} // namespace

TEST_F(ShortJob, SendCommandAsksStatusSendsTheCommandAndWaitsForThePrompt)
{
    probe.SetIdentified(1);
    host.setUpgradeEnabled(true);
    ASSERT_TRUE(runJob(ProbeJob::SendCommand));

    // Status first, then the command, then VT once it is done.
    EXPECT_EQ(commandNames(), (Strings {"STATUS", "TS", "VT"}));
    EXPECT_EQ(simulator.commands()[1].text, "TS 2024/01/02 03:04:05");
    EXPECT_TRUE(messages.texts().empty());
    // endActions(true) brings the upgrade command back because it was on at the start.
    EXPECT_EQ(host.actions(), joined(startActions(true), endActions(true)));
    EXPECT_FALSE(host.replyChannel().isTimerRunning());
}

// The job sends its own copy of the command, composed as it is written: a
// window writing the record meanwhile (a refused Send did so once) changes
// nothing on the wire.
TEST_F(ShortJob, SendsItsOwnCommandComposedWhenWritten)
{
    // Atomic because the composer runs on the job's thread while the test thread reads the value
    // afterwards.
    std::atomic<std::int64_t> composedAt {0};
    const JobCommand command = JobCommand::composed([&composedAt] {
        composedAt = std::chrono::steady_clock::now().time_since_epoch().count();
        return QByteArray("TS 05-03-2003 14:07:09\n");
    });
    // Fires in runToEnd's event loop while the job runs, rewriting the probe record's command. The
    // wire must still carry the composed text.
    QTimer::singleShot(0, [this] { probe.SetCommand("CO 125\n"); });
    ASSERT_TRUE(runJob(ProbeJob::SendCommand, command));

    EXPECT_EQ(commandNames(), (Strings {"STATUS", "TS", "VT"}));
    EXPECT_EQ(simulator.commands()[1].text, "TS 05-03-2003 14:07:09");
    const auto arms = callTimes("armReplyMatcher(ER)");
    ASSERT_EQ(arms.size(), 2u);
    const std::chrono::steady_clock::time_point composed {std::chrono::steady_clock::duration(composedAt)};
    // arms[1] is the command step's arming (arms[0] is the status step's). The command is composed
    // only after that step's quiet time, not when the job starts.
    EXPECT_GE(composed - arms[1], scaled(timing::BeforeCommand)) << "after the quiet time of its step";
}

struct UpgradeCase {
    const char *name;
    bool enabledAtStart;
    bool identified;
};

class SendCommandUpgrade : public ShortJob, public ::testing::WithParamInterface<UpgradeCase> { };

// The upgrade command ends as it started, whether or not a probe is identified.
TEST_P(SendCommandUpgrade, ComesBackOnlyIfItWasThereAtTheStart)
{
    probe.SetIdentified(GetParam().identified ? 1 : 0);
    host.setUpgradeEnabled(GetParam().enabledAtStart);
    ASSERT_TRUE(runJob(ProbeJob::SendCommand));

    EXPECT_EQ(host.upgradeEnabled(), GetParam().enabledAtStart);
}

INSTANTIATE_TEST_SUITE_P(States, SendCommandUpgrade,
                         ::testing::Values(UpgradeCase {"Enabled", true, true},
                                           UpgradeCase {"DisabledNoProbe", false, false},
                                           UpgradeCase {"DisabledThoughIdentified", false, true}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

struct RefusalCase {
    const char *name;
    const char *refused;
    Strings sent;
};

class Refusal : public ShortJob, public ::testing::WithParamInterface<RefusalCase> { };

// With code 001 the refused step is sent twice and the job then stops. Status refused sends STATUS
// twice; the command refused sends TS twice and never VT.
TEST_P(Refusal, AnotherCodeThanZeroIsWaitedOutAsATimeOut)
{
    simulator.refuse(GetParam().refused, "001");
    ASSERT_TRUE(runJob(ProbeJob::SendCommand));

    EXPECT_EQ(commandNames(), GetParam().sent);
    EXPECT_EQ(messages.texts(), Texts {JobFailed});
    EXPECT_EQ(messages.shown().front().title, "Message Box");
    // No upgrade command in either list, because the host starts with it off here.
    EXPECT_EQ(host.actions(), joined(startActions(false), endActions(false)));
}

INSTANTIATE_TEST_SUITE_P(Steps, Refusal,
                         ::testing::Values(RefusalCase {"Status", "STATUS", {"STATUS", "STATUS"}},
                                           RefusalCase {"Command", "TS", {"STATUS", "TS", "TS"}}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

struct CastCase {
    const char *name;
    std::uint8_t preCommandPending;
    Strings sent;
};

class UnattendedCast : public ShortJob, public ::testing::WithParamInterface<CastCase> { };

// A pending pre-command (UE) goes between STATUS and the command. The flag is cleared, and the
// instructions come before the end actions.
TEST_P(UnattendedCast, SendsThePendingPreCommandThenTheCommandThenShowsTheInstructions)
{
    probe.SetCommand("LP 0001 0002\n");
    probe.SetPreCommandPending(GetParam().preCommandPending);
    ASSERT_TRUE(runJob(ProbeJob::StartUnattendedCast));

    EXPECT_EQ(commandNames(), GetParam().sent);
    EXPECT_EQ(probe.PreCommandPending(), 0);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(host.actions(),
              joined(joined(startActions(false), {"showStandByInstructions"}), endActions(false)));
}

INSTANTIATE_TEST_SUITE_P(PreCommand, UnattendedCast,
                         ::testing::Values(CastCase {"NotPending", 0, {"STATUS", "LP"}},
                                           CastCase {"Pending", 1, {"STATUS", "UE", "LP"}}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// UE refused twice ends the job before LP. The pre-command is still no longer pending, and no
// instructions are shown.
TEST_F(ShortJob, FailedPreCommandIsNoLongerPending)
{
    probe.SetCommand("LP 0001 0002\n");
    probe.SetPreCommandPending(1);
    simulator.refuse("UE", "003");
    ASSERT_TRUE(runJob(ProbeJob::StartUnattendedCast));

    EXPECT_EQ(commandNames(), (Strings {"STATUS", "UE", "UE"}));
    EXPECT_EQ(probe.PreCommandPending(), 0);
    EXPECT_EQ(messages.texts(), Texts {JobFailed});
    EXPECT_FALSE(contains(host.actions(), "showStandByInstructions"));
}

TEST_F(ShortJob, StopCastTriesFourTimesWithItsPauses)
{
    // The first three SO requests get no answer, so the fourth succeeds and VT follows.
    simulator.silence("SO", 3);
    ASSERT_TRUE(runJob(ProbeJob::StopCast));

    EXPECT_EQ(commandNames(), (Strings {"SO", "SO", "SO", "SO", "VT"}));
    EXPECT_TRUE(messages.texts().empty());
    const auto attempts = callTimes("armReplyMatcher(ER)");
    ASSERT_EQ(attempts.size(), 4u);
    // From one attempt to the next: the quiet time and the bytes, the full
    // reply time, the settle time, and the pause of that retry.
    const auto attempt = scaled(timing::BeforeCommand) + 3 * scaled(timing::BetweenBytes)
        + scaled(timing::ReplyTimeout) + scaled(timing::AfterReply);
    EXPECT_GE(attempts[1] - attempts[0], attempt + scaled(timing::StopRetryFirstPause));
    EXPECT_GE(attempts[2] - attempts[1], attempt + scaled(timing::StopRetrySecondPause));
    // The third retry has no extra pause, only the attempt itself.
    EXPECT_GE(attempts[3] - attempts[2], attempt);
}

TEST_F(ShortJob, StopCastGivesUpAfterFourSilentAttempts)
{
    // No SO is ever answered: after four attempts the job fails without sending VT.
    simulator.silence("SO");
    ASSERT_TRUE(runJob(ProbeJob::StopCast));

    EXPECT_EQ(commandNames(), Strings(4, "SO"));
    EXPECT_EQ(messages.texts(), Texts {JobFailed});
    EXPECT_EQ(host.actions(), joined(startActions(false), endActions(false)));
}

TEST_F(ShortJob, UnknownJobCodeDoesNothing)
{
    // 25 is not one of the job codes: the job touches neither window nor probe.
    ASSERT_TRUE(runJob(static_cast<ProbeJob>(25)));

    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(simulator.commands().empty());
}

} // namespace olvex::probe::tests
