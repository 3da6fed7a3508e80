/*
 * Drives TelemetrySession without a port. The fixture collects every effect the session emits, and
 * settle() handles them in order: it answers each Write from a per-command script through
 * replyDelivered, ends each Pause at once with pauseElapsed, records ShowMessage texts and keeps
 * the ArmBlock size. A reply can set off more effects, which the same loop picks up, so one
 * settle() runs an exchange until only a tick can move it on. ticks() alternates tick() and
 * settle() so that reply time-outs can expire. Transmission tests check command order, counters
 * and closing messages, and reception tests check format negotiation, binary decoding and
 * refusals.
 */
#include "MessageStream.h"
#include "telemetry/TelemetrySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>

namespace olvex::telemetry {
namespace {

using Kind = TelemetryEffect::Kind;

// Drives the session like the window does, with a scripted probe: every
// written command gets the reply queued for it (as the reply matcher would
// deliver it), or none; pauses end as soon as the effects are handled.
class Session : public ::testing::Test {
protected:
    // Effects are stored in the order they are emitted; every test starts from an opened session.
    Session() : session([this](const TelemetryEffect &effect) { effects.push_back(effect); })
    {
        session.open();
    }

    // Replies to `command`, used in turn; the last one repeats.
    void answer(const QByteArray &command, std::initializer_list<QByteArray> replies)
    {
        // Replaces any earlier script for the same command.
        script[command] = std::deque<QByteArray>(replies);
    }

    // Handles the effects until nothing more happens without a tick.
    void settle()
    {
        // Indexed rather than iterated: handling one effect can push more, which may reallocate
        // the vector, so the bound is read again each time and the effect is copied first.
        while (handled < effects.size()) {
            const TelemetryEffect effect = effects[handled++];
            if (effect.kind == Kind::Write) {
                writes.push_back(effect.bytes);
                auto it = script.find(effect.bytes);
                if (it != script.end() && !it->second.empty()) {
                    const QByteArray reply = it->second.front();
                    // The last reply stays queued, so every later repeat of the command receives
                    // it.
                    if (it->second.size() > 1)
                        it->second.pop_front();
                    // A null reply, such as NoReply, leaves the command unanswered so its time-out
                    // can run.
                    if (!reply.isNull())
                        session.replyDelivered(reply);
                }
            } else if (effect.kind == Kind::Pause) {
                // Ends the pause at once instead of waiting for a timer.
                session.pauseElapsed();
            } else if (effect.kind == Kind::ShowMessage) {
                messages.push_back(effect.message);
            } else if (effect.kind == Kind::ArmBlock) {
                blockSize = effect.size;
            }
        }
    }

    // Each tick is followed by handling whatever it set off.
    void ticks(int count)
    {
        for (int n = 0; n < count; ++n) {
            session.tick();
            settle();
        }
    }

    std::vector<QString> texts() const
    {
        std::vector<QString> out;
        for (const Message &m : messages)
            out.push_back(m.text);
        return out;
    }

    // One reply for each identification command, the 0x14 byte included; VT is answered "ER VT".
    void answerIdentification()
    {
        answer(QByteArray(1, '\x14'), {"ER 000"});
        answer("VN\n", {"VN 2.31\r\n"});
        answer("PI\n", {"LUMEN KAROS 427\r"});
        answer("SN\n", {"SN 01234\r\n"});
        answer("FR\n", {"FR 12\r\n"});
        answer("DF 05\n", {"DF 05\r\n"});
        answer("MS\n", {"MS 10\r\n"});
        answer("RS\n", {"RS 0\r\n"});
        answer("RT\n", {"RT 0\r\n"});
        answer("RB\n", {"RB 0\r\n"});
        answer("VT\n", {"ER VT\r\n"});
    }

    std::vector<TelemetryEffect> effects;
    std::size_t handled = 0;
    std::map<QByteArray, std::deque<QByteArray>> script;
    std::vector<QByteArray> writes;
    std::vector<Message> messages;
    int blockSize = 0;
    TelemetrySession session;
};

const QByteArray NoReply; // a null reply: the probe stays silent

TEST_F(Session, TransmissionAllAnswered)
{
    answerIdentification();
    // SS lists channels 1, 12 and 3, separated by one or two spaces.
    answer("SS\n", {" 1  12 3"});
    for (const char *ca : {"CA 1\n", "CA 12\n", "CA 3\n"})
        answer(ca, {"CA x\r\n"});
    session.startTx();
    settle();
    // Ten identification commands, SS, one CA per channel in reverse order of the SS list, then
    // VT: fifteen in all.
    const std::vector<QByteArray> expected {QByteArray(1, '\x14'),
                                            "VN\n",
                                            "PI\n",
                                            "SN\n",
                                            "FR\n",
                                            "DF 05\n",
                                            "MS\n",
                                            "RS\n",
                                            "RT\n",
                                            "RB\n",
                                            "SS\n",
                                            "CA 3\n",
                                            "CA 12\n",
                                            "CA 1\n",
                                            "VT\n"};
    EXPECT_EQ(writes, expected);
    const TxCounters &tx = session.tx();
    EXPECT_EQ(tx.sent, 15);
    EXPECT_EQ(tx.replies, 15);
    EXPECT_EQ(tx.errors, 0);
    // No errors over fifteen messages: qualityFigure(0, 15) = 100.
    EXPECT_EQ(tx.quality, 100);
    EXPECT_TRUE(tx.identificationOk && tx.statusOk && tx.calibrationOk);
    EXPECT_EQ(texts(), std::vector<QString> {"Telemetry Transmission Test Completed"});
    EXPECT_FALSE(session.txRunning());
    EXPECT_TRUE(session.testEnded());
    EXPECT_TRUE(session.buttons().report && session.buttons().startRx && !session.buttons().stopTx);
    // The answer line shows the last command and its reply as received, line ending included.
    EXPECT_EQ(session.answerLine(), "PROBE CMD[VT\n] PROBE ANSWER: ER VT\r\n");
    EXPECT_EQ(session.log().index(), 15);
}

TEST_F(Session, TransmissionOneLateReply)
{
    answerIdentification();
    // VN's first write gets no reply, and its repeat gets the normal answer.
    answer("VN\n", {NoReply, "VN 2.31\r\n"});
    answer("SS\n", {" 5"});
    answer("CA 5\n", {"CA x\r\n"});
    session.startTx();
    settle();
    // 0x14 is answered, and VN waits.
    EXPECT_EQ(writes.size(), 2u);
    ticks(4);
    EXPECT_EQ(writes.size(), 2u) << "a reply has five ticks";
    EXPECT_EQ(session.tx().errors, 0);
    // The fifth tick times VN out: it is written again and one error is counted.
    ticks(1);
    const TxCounters &tx = session.tx();
    // Thirteen commands (ten, SS, one CA, VT) plus the repeated VN make 14 sent and 13 replies;
    // qualityFigure(1, 14) = 92.
    EXPECT_EQ(tx.sent, 14);
    EXPECT_EQ(tx.replies, 13);
    EXPECT_EQ(tx.errors, 1);
    EXPECT_EQ(tx.quality, 92);
    EXPECT_EQ(tx.signalQuality, 92);
    EXPECT_EQ(texts(), std::vector<QString> {"Telemetry Transmission Test Completed"});
}

TEST_F(Session, TransmissionSilentProbe)
{
    session.startTx();
    settle();
    // 0x14 goes out at the start and again after ticks 5, 10 and 15, and after 19 ticks the fourth
    // write is still waiting.
    ticks(19);
    EXPECT_EQ(writes.size(), 4u);
    EXPECT_TRUE(messages.empty());
    // The twentieth tick is the fourth time-out: an error box, then the aborted message.
    ticks(1);
    EXPECT_EQ(writes, std::vector<QByteArray>(4, QByteArray(1, '\x14')));
    EXPECT_EQ(session.tx().errors, 4);
    // qualityFigure(4, 4) = 0.
    EXPECT_EQ(session.tx().quality, 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_EQ(messages[0].text, "Timeout error! Cmd[<DC4>]"); // the byte by its name
    EXPECT_EQ(messages[1].text, "Telemetry Transmission Test aborted");
    EXPECT_FALSE(session.testRunning());
}

TEST_F(Session, TransmissionStopShowsAbortedTwiceAndQuitIsRefusedMeanwhile)
{
    session.startTx();
    settle();
    // mayLeave refuses while the test runs and queues "Abort test before exit", which the next
    // settle records.
    EXPECT_FALSE(session.mayLeave());
    settle();
    EXPECT_EQ(texts(), std::vector<QString> {"Abort test before exit"});
    // Stopping yields the aborted message twice.
    session.stopTx();
    settle();
    EXPECT_EQ(texts(),
              (std::vector<QString> {"Abort test before exit", "Telemetry Transmission Test aborted",
                                     "Telemetry Transmission Test aborted"}));
    EXPECT_TRUE(session.mayLeave());
}

using Reception = Session;

TEST_F(Reception, NegotiatesAndDecodesInFormat6)
{
    answer("CA 4\n", {"CA 4 a b 9 x\r\n"});
    answer(QByteArray(1, '\x14'), {"ER 000"});
    // " 06" confirms format 6.
    answer("DF 06\n", {" 06"});
    // Two channels, 4 and 17; CA goes out for 17 first.
    answer("SS\n", {" 4 17"});
    answer("CA 17\n", {"CA 17 a b 11 c\r\n"});
    answer("OL\n", {"ER OL\r\n"});
    session.startRx();
    settle();
    EXPECT_EQ(
        writes,
        (std::vector<QByteArray> {QByteArray(1, '\x14'), "DF 06\n", "SS\n", "CA 17\n", "CA 4\n", "OL\n"}));
    // Binary mode is entered even though OL is answered "ER OL".
    EXPECT_TRUE(session.binaryMode());
    EXPECT_EQ(session.binaryFormat(), 6);
    // The length is the sum of the fifth tokens of the CA replies, 11 + 9 = 20, and the block
    // armed for reception has the same size.
    EXPECT_EQ(session.messageLength(), 20);
    EXPECT_EQ(blockSize, 20);
    EXPECT_EQ(session.answerLine(), "PROBE CMD[OL] PROBE ANSWER: Binary RealTime Data Format 6");
    EXPECT_EQ(session.rx().counters().shownMessageLength, 20);
    EXPECT_EQ(session.rx().counters().bytes, 0);

    const QByteArray stream = test::makeStream(6, 20, FirstSequence, 30);
    // Ten 20-byte blocks between ticks, for three ticks.
    for (int second = 0; second < 3; ++second) {
        for (int n = 0; n < 10; ++n)
            session.blockDelivered(stream.mid((second * 10 + n) * 20, 20));
        ticks(1);
    }
    const RxCounters &c = session.rx().counters();
    EXPECT_EQ(c.decoded, 30);
    EXPECT_EQ(c.transferRate, 10);
    EXPECT_EQ(c.signalQuality, 100);
    EXPECT_EQ(c.quality, 100);
    EXPECT_EQ(c.messages, 30);
    // The first binary timer reports data, spelled with a lowercase "data" unlike the line shown
    // on going online; the second, with no block in between, reports No Data.
    session.binaryTimer();
    EXPECT_EQ(session.answerLine(), "PROBE CMD[OL] PROBE ANSWER: Binary RealTime data Format 6");
    session.binaryTimer();
    EXPECT_EQ(session.answerLine(), "PROBE CMD[OL] PROBE ANSWER: No Data");
    // A block time-out shows Timeout and counts in the reception counters.
    session.blockTimedOut();
    EXPECT_EQ(session.answerLine(), "PROBE CMD[OL] PROBE ANSWER: Timeout");
    EXPECT_EQ(c.timeouts, 1);

    // Cleared so that only the stop sequence is compared.
    writes.clear();
    session.stopRx();
    settle();
    EXPECT_EQ(
        texts(),
        (std::vector<QString> {"Telemetry Reception test aborted", "Telemetry Reception test aborted"}));
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_EQ(messages[1].title, "Status");
    // Stopping writes 0x14, SO and VT, and its two messages carry the titles Error and Status.
    EXPECT_EQ(writes, (std::vector<QByteArray> {QByteArray(1, '\x14'), "SO\n", "VT\n"}));
    EXPECT_FALSE(session.binaryMode());
    EXPECT_TRUE(session.testEnded());
}

TEST_F(Reception, FallsBackToFormat5AfterTheFirstTimeOut)
{
    answer(QByteArray(1, '\x14'), {"ER 000"});
    // DF 06 is never answered.
    answer("DF 06\n", {NoReply});
    answer("DF 05\n", {" 05"});
    answer("SS\n", {" 2"});
    answer("CA 2\n", {"CA 2 x y 10 z\r\n"});
    session.startRx();
    settle();
    // DF 06 times out once within five ticks; the writes show it twice, then DF 05, which " 05"
    // answers.
    ticks(5);
    EXPECT_EQ(writes,
              (std::vector<QByteArray> {QByteArray(1, '\x14'), "DF 06\n", "DF 06\n", "DF 05\n", "SS\n",
                                        "CA 2\n", "OL\n"}));
    EXPECT_EQ(session.binaryFormat(), 5);
    // One 10-byte channel in format 5 gives length 10; the negotiation time-out counts in the
    // reception counters.
    EXPECT_EQ(session.messageLength(), 10);
    EXPECT_EQ(session.rx().counters().timeouts, 1);
}

// ssReply and caReply script SS and CA 1; name becomes the instance name.
struct Refusal {
    const char *name;
    QByteArray ssReply;
    QByteArray caReply;
};

class ReceptionRefused : public Session, public ::testing::WithParamInterface<Refusal> { };

TEST_P(ReceptionRefused, BeforeGoingOnLine)
{
    answer(QByteArray(1, '\x14'), {"ER 000"});
    answer("DF 06\n", {" 06"});
    answer("SS\n", {GetParam().ssReply});
    answer("CA 1\n", {GetParam().caReply});
    session.startRx();
    settle();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_EQ(messages[1].text, "Telemetry Reception test aborted");
    // None of these replies lets the session go online.
    EXPECT_EQ(std::count(writes.begin(), writes.end(), QByteArray("OL\n")), 0);
    EXPECT_FALSE(session.binaryMode());
    EXPECT_FALSE(session.rxRunning());
}

// No channel in the SS reply, a size of 257, a size of 6 in format 6, and a CA reply of four
// tokens.
INSTANTIATE_TEST_SUITE_P(Cases, ReceptionRefused,
                         ::testing::Values(Refusal {"NoChannels", "   ", ""},
                                           Refusal {"TooLong", " 1", "CA 1 a b 257 c\r\n"},
                                           Refusal {"TooShortForFormat6", " 1", "CA 1 a b 6 c\r\n"},
                                           Refusal {"CaWithoutFifthToken", " 1", "CA 1 a b\r\n"}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(Session, ReplyDuringAPauseWaitsForIt)
{
    answerIdentification();
    // No settle here: the test handles each step by hand.
    session.startTx();
    // The 0x14 reply has arrived and its pause runs: the next reply waits.
    ASSERT_EQ(effects.back().kind, Kind::Write);
    // The 0x14 reply starts a pause instead of the next command.
    session.replyDelivered("ER 000");
    ASSERT_EQ(effects.back().kind, Kind::Pause);
    // A reply that arrives while the pause runs is not counted and does not move the session past
    // the Escape step.
    session.replyDelivered("VN early\r\n");
    EXPECT_EQ(session.tx().replies, 0);
    EXPECT_EQ(session.txStep(), TxStep::Escape);
    EXPECT_TRUE(session.txWaiting());
}

TEST_F(Session, PortLostStopsTheTestWithOneMessageAndNoStartUntilReopened)
{
    session.startTx();
    settle();
    // Losing the port ends the test with one message and disables both start buttons.
    session.portLost();
    settle();
    EXPECT_EQ(texts(), std::vector<QString> {"Telemetry Transmission Test aborted"});
    EXPECT_FALSE(session.buttons().startTx || session.buttons().startRx);
    // Start requests are ignored until portOpened: thirty ticks later only the first 0x14 has been
    // written and no new message shown.
    session.startTx();
    session.startRx();
    ticks(30);
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(texts().size(), 1u);
    session.portOpened();
    EXPECT_TRUE(session.buttons().startTx && session.buttons().startRx);
    EXPECT_TRUE(session.mayLeave());
}

TEST_F(Session, OpenedWithThePortClosedStartsNothing)
{
    // Opened again with the port closed; a start request then writes nothing.
    session.open(false);
    session.startRx();
    settle();
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(session.buttons().startTx || session.buttons().startRx);
}

// Stop while a command waits for its reply: that command is neither sent
// again nor reported as timed out.
TEST_F(Session, StopDisarmsTheReplyCountdown)
{
    session.startTx();
    settle();
    // Two ticks into the 0x14 reply window.
    ticks(2);
    session.stopTx();
    settle();
    // Thirty ticks, six reply windows, bring neither a repeat nor a time-out error.
    ticks(30);
    EXPECT_EQ(writes, std::vector<QByteArray> {QByteArray(1, '\x14')});
    EXPECT_EQ(texts(),
              (std::vector<QString> {"Telemetry Transmission Test aborted",
                                     "Telemetry Transmission Test aborted"}));
    EXPECT_EQ(session.tx().errors, 0);
}

// On a slow link the answer to "DF 06" comes after "DF 05" has gone out and
// is taken for its answer: a format the test cannot use ends it as a silent
// probe would, instead of leaving it waiting for ever.
TEST_F(Session, AReplyNegotiationCannotUseEndsTheTest)
{
    answer(QByteArray(1, '\x14'), {"ER 000"});
    answer("DF 06\n", {NoReply});
    // DF 05 is answered " 6", which is not the format just requested.
    answer("DF 05\n", {" 6"});
    answer("SO\n", {NoReply});
    answer("VT\n", {"ER VT\r\n"});
    session.startRx();
    settle();
    ticks(5); // DF 06 times out once: DF 05 goes out and gets " 6"
    // Three more ticks end the test with DF 05's time-out message and the abort, and SS is never
    // sent.
    ticks(3);
    EXPECT_EQ(texts(),
              (std::vector<QString> {"Timeout error! Cmd[DF 05<LF>]", "Telemetry Reception test aborted"}));
    EXPECT_FALSE(session.testRunning());
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "SS\n"), 0);
}

} // namespace
} // namespace olvex::telemetry
