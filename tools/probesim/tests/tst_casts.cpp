// The cast memory: the listing and upload dialogue, the streamed datasets,
// their pacing and faults, and the switches that set them up.

#include "PtyClient.h"

#include "probesim/CastCommandLine.h"
#include "probesim/CastMemory.h"
#include "probesim/CommandLine.h"
#include "probesim/ReplySchedule.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace probesim;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The ten-byte reply to an accepted command, such as SO.
const std::string kAccepted = "\r\nER 000\r\n";
// The sensors a cast gets when no sensor list is given.
const std::vector<int> kSensors {0, 1, 2};

// Numbered lines "L1\n", "L2\n", ... up to `count`.
class CountingStream : public ReplyStream {
public:
    explicit CountingStream(int count, Step last = Step::End) : count_(count), last_(last) { }
    Step next(std::string &line) override
    {
        // Once count lines are out, every further call returns last_ (End or Vanish).
        if (sent_ == count_)
            return last_;
        line = "L" + std::to_string(++sent_) + "\n";
        return Step::Line;
    }

private:
    int count_;
    Step last_;
    int sent_ = 0;
};

// Everything the schedule lets out, as if written the moment it is due.
std::string drain(ReplySchedule &schedule, Clock::time_point now)
{
    std::string out;
    // Time never advances here, so the loop stops at the first moment nothing is due. consume
    // reports each piece as written.
    while (!schedule.empty()) {
        const std::string_view bytes = schedule.due(now);
        if (bytes.empty())
            break;
        out += bytes;
        schedule.consume(bytes.size());
    }
    return out;
}

// Dataset lines for ordinals first to last inclusive, exactly as CD should send them.
std::string lines(int cast, int first, int last, const std::vector<int> &sensors = kSensors)
{
    std::string out;
    for (int ordinal = first; ordinal <= last; ++ordinal)
        out += CastMemory::datasetLine(cast, ordinal, sensors);
    return out;
}

class CastDialogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Casts are numbered by position: cast 1 has 4 datasets on sensors 0, 1 and 2, cast 2 is
        // empty, and cast 3 has 3 datasets on sensors 7, 80 and 111.
        memory.setCasts({{4, {0, 1, 2}}, {0, {}}, {3, {7, 80, 111}}});
        // Handlers are installed before start.
        memory.install(sim);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        ASSERT_TRUE(client.open(sim.devicePath())) << sim.devicePath();
    }

    // Sends the command and reads exactly the expected reply size, waiting up to the client's
    // patience.
    std::string ask(std::string_view command, std::size_t expectedSize)
    {
        EXPECT_TRUE(client.send(command));
        return client.read(expectedSize);
    }

    // Proves the line is quiet: the next reply is the answer to VT.
    void expectQuiet() { EXPECT_EQ(ask("VT\n", 6), "\r\ncmd>"); }

    CastMemory memory;
    ProbeSimulator sim;
    PtyClient client;
};

} // namespace

TEST(CastLines, FramingAndChecksum)
{
    // A line is "CD", the ordinal in five digits, the text, a three-digit decimal XOR checksum,
    // and CRLF.
    const std::string line = CastMemory::datasetLine(3, 12, {0, 7});
    ASSERT_GE(line.size(), 12u);
    EXPECT_EQ(line.substr(0, 7), "CD00012");
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    // Dropping five characters strips the checksum digits and the CRLF.
    const std::string framed = line.substr(0, line.size() - 5);
    EXPECT_EQ(framed.substr(7), CastMemory::datasetText(3, 12, {0, 7}));
    unsigned char sum = 0;
    for (const char c : framed)
        sum ^= static_cast<unsigned char>(c);
    // The checksum is the XOR of every character before it, including "CD" and the ordinal.
    EXPECT_EQ(std::stoi(line.substr(line.size() - 5, 3)), sum);
    // Nothing in a dataset can be taken for the start of another reply.
    const std::string text = CastMemory::datasetText(99, 99999, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(text.find_first_not_of("0123456789-:. "), std::string::npos) << text;
    // Ordinals beyond five digits keep only their last five, so 123456 becomes 23456.
    EXPECT_EQ(CastMemory::datasetLine(1, 123456, {}).substr(0, 7), "CD23456");
}

TEST(StreamSchedule, UnpacedStreamComesInChunksAndRepliesQueueBehindIt)
{
    ReplySchedule schedule;
    const Clock::time_point t0 = Clock::now();
    // An empty shaping sends everything at once, and a reply added after the stream waits until
    // the stream has ended.
    schedule.addStream(std::make_unique<CountingStream>(3), t0, {});
    schedule.add("after", t0, {});
    EXPECT_EQ(drain(schedule, t0), "L1\nL2\nL3\nafter");
    EXPECT_TRUE(schedule.empty());
    EXPECT_FALSE(schedule.vanishRequested());
}

TEST(StreamSchedule, PacedLinesAreDueWhenTheirLastByteHasCrossed)
{
    ReplySchedule schedule;
    const Clock::time_point t0 = Clock::now();
    ReplyShaping paced;
    paced.baudRate = 1000; // 10 ms a byte
    schedule.addStream(std::make_unique<CountingStream>(2), t0, paced);
    schedule.add("ok", t0, paced);
    // L1 is 3 bytes at 10 ms each, so it is due at 30 ms. L2 is due at 60 ms and the 2-byte "ok"
    // at 80 ms.
    EXPECT_EQ(schedule.nextDue(), t0 + 30ms);
    // Nothing leaves before the whole line has crossed.
    EXPECT_EQ(drain(schedule, t0 + 29ms), "");
    EXPECT_EQ(drain(schedule, t0 + 30ms), "L1\n");
    EXPECT_EQ(schedule.nextDue(), t0 + 60ms);
    EXPECT_EQ(drain(schedule, t0 + 60ms), "L2\n");
    EXPECT_EQ(schedule.nextDue(), t0 + 80ms);
}

TEST(StreamSchedule, CancelDropsTheStreamAndVanishWaitsForTheLastLine)
{
    ReplySchedule schedule;
    const Clock::time_point t0 = Clock::now();
    ReplyShaping paced;
    paced.baudRate = 1000;
    schedule.addStream(std::make_unique<CountingStream>(1000), t0, paced);
    EXPECT_EQ(drain(schedule, t0 + 30ms), "L1\n");
    // The 999 unsent lines are dropped, and the unshaped "ack" is due at once.
    schedule.cancelStreams();
    schedule.add("ack", t0 + 30ms, {});
    EXPECT_EQ(drain(schedule, t0 + 60ms), "ack");

    schedule.addStream(std::make_unique<CountingStream>(1, ReplyStream::Step::Vanish), t0, {});
    // A vanish is requested only after the line before it has been drained.
    EXPECT_FALSE(schedule.vanishRequested());
    EXPECT_EQ(drain(schedule, t0 + 1s), "L1\n");
    EXPECT_TRUE(schedule.vanishRequested());
}

TEST_F(CastDialogue, ListingAndCastInformation)
{
    // The whole MS reply is compared as a fixed text.
    const std::string ms = "MS 524288 7 0 1 3 0 0 0 0\r\n";
    EXPECT_EQ(ask("MS\n", ms.size()), ms);
    for (int cast : {1, 2, 3}) {
        const std::string reply = memory.castInfoReply(cast);
        std::istringstream words(reply);
        std::string cs, number, count;
        words >> cs >> number >> count;
        EXPECT_EQ(cs, "CS");
        EXPECT_EQ(number, std::to_string(cast));
        // The third word is the dataset count of each cast.
        EXPECT_EQ(count, cast == 1 ? "4" : cast == 2 ? "0" : "3");
        EXPECT_EQ(reply.substr(reply.size() - 3), " \r\n");
        EXPECT_EQ(ask("CS " + std::to_string(cast) + "\n", reply.size()), reply);
    }
    // There are only three casts, so cast 4 is refused with ER 001.
    EXPECT_EQ(ask("CS 4\n", 10), "\r\nER 001\r\n");
    // SS answers for the cast last asked for with CS.
    EXPECT_EQ(ask("SS\n", 16), "SS 7 80 111\r\n");
    // An empty cast has no sensors, so SS lists none.
    ask("CS 2\n", memory.castInfoReply(2).size());
    EXPECT_EQ(ask("SS\n", 4), "SS\r\n");
    ask("CS 1\n", memory.castInfoReply(1).size());
    EXPECT_EQ(ask("SS\n", 10), "SS 0 1 2\r\n");
}

TEST_F(CastDialogue, StreamsFromTheRequestedOrdinal)
{
    // Ordinal 0 starts from the first dataset, and any other ordinal starts at itself.
    EXPECT_EQ(ask("CD 1 0\n", lines(1, 1, 4).size()), lines(1, 1, 4));
    EXPECT_EQ(ask("CD 1 3\n", lines(1, 3, 4).size()), lines(1, 3, 4));
    EXPECT_EQ(ask("CD 3 1\n", lines(3, 1, 3, {7, 80, 111}).size()), lines(3, 1, 3, {7, 80, 111}));
    // An empty cast, an ordinal past the end and a missing cast send nothing.
    EXPECT_TRUE(client.send("CD 2 0\nCD 1 5\nCD 9 1\n"));
    // VT's reply must be the first bytes read, which proves no dataset line was sent.
    expectQuiet();
}

TEST_F(CastDialogue, BadDroppedAndStalledLines)
{
    CastFaults faults;
    // Faults are keyed by cast and ordinal, and the value is how many times the fault strikes.
    faults.badChecksums[{1, 3}] = 1;
    faults.droppedLines[{1, 2}] = 1;
    memory.setFaults(faults);
    std::string bad = lines(1, 3, 3);
    const std::string sent = ask("CD 1 0\n", lines(1, 1, 4).size() - lines(1, 2, 2).size());
    EXPECT_EQ(sent.substr(0, lines(1, 1, 1).size()), lines(1, 1, 1));
    const std::string third = sent.substr(lines(1, 1, 1).size(), bad.size());
    EXPECT_NE(third, bad);
    // The text is unchanged and only the checksum differs, by exactly one.
    EXPECT_EQ(third.substr(0, bad.size() - 3), bad.substr(0, bad.size() - 3));
    EXPECT_EQ(std::abs(std::stoi(third.substr(bad.size() - 5, 3)) - std::stoi(bad.substr(bad.size() - 5, 3))),
              1);
    // Each fault struck once: the cast is whole the next time.
    EXPECT_EQ(ask("CD 1 0\n", lines(1, 1, 4).size()), lines(1, 1, 4));

    faults = {};
    faults.stalls[{1, 3}] = 1;
    memory.setFaults(faults);
    EXPECT_EQ(ask("CD 1 0\n", lines(1, 1, 4).size()), lines(1, 1, 2));
    // SO is still acknowledged after the stall.
    EXPECT_EQ(ask("SO\n", kAccepted.size()), kAccepted);
    EXPECT_EQ(ask("CD 1 3\n", lines(1, 3, 4).size()), lines(1, 3, 4));
}

TEST_F(CastDialogue, StopEndsARunningStream)
{
    // Casts can be changed after start, and the next CD uses the new ones.
    memory.setCasts({{100000, {0, 1, 2}}});
    sim.setReplyDelay(0ms);
    ReplyShaping paced;
    Faults faults;
    // At 9600 baud, about 960 bytes a second, a 100000-dataset cast is still running when SO
    // arrives.
    faults.shaping.baudRate = 9600;
    sim.setFaults(faults);
    EXPECT_TRUE(client.send("CD 1 0\n"));
    EXPECT_EQ(client.read(lines(1, 1, 2).size()), lines(1, 1, 2));
    EXPECT_TRUE(client.send("SO\n"));
    // Whatever was on its way before the SO, then the acknowledgement, then silence.
    std::string rest = client.read(100000, 1500ms);
    // The acknowledgement must be the last thing read within 1.5 s, so the stream stopped before
    // it.
    ASSERT_GE(rest.size(), kAccepted.size());
    EXPECT_EQ(rest.substr(rest.size() - kAccepted.size()), kAccepted);
    EXPECT_LT(rest.size(), 2000u);
}

TEST_F(CastDialogue, DeviceVanishesMidCast)
{
    CastFaults faults;
    faults.vanishAt = LineRef {1, 3};
    memory.setFaults(faults);
    EXPECT_EQ(ask("CD 1 0\n", lines(1, 1, 2).size()), lines(1, 1, 2));
    // The client sees a hang-up and the simulator stops running.
    EXPECT_TRUE(client.waitForHangUp());
    EXPECT_FALSE(sim.isRunning());
}

TEST_F(CastDialogue, PacedAtTheChosenBaudRate)
{
    Faults faults;
    faults.shaping.baudRate = 9600;
    sim.setFaults(faults);
    memory.setCasts({{20, {0, 1, 2}}});
    const std::string expected = lines(1, 1, 20);
    EXPECT_TRUE(client.send("CD 1 0\n"));
    // Timing starts once CD is recorded, so the command's own sending time is not counted.
    ASSERT_TRUE(sim.waitForCommand("CD", 1, 1s));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(client.read(expected.size()), expected);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Ten bits per byte, so 960 bytes take 1 s. The reading must fall within −5 % and +25 % of
    // that.
    const double lineTime = double(expected.size()) * 10.0 / 9600.0;
    EXPECT_GT(seconds, lineTime * 0.95);
    EXPECT_LT(seconds, lineTime * 1.25);
}

TEST(CastMemoryLarge, HundredThousandDatasetsAreGeneratedAsTheyGo)
{
    Config config;
    // Traffic recording is off, so 100000 lines are not kept in memory.
    config.recordTraffic = false;
    ProbeSimulator sim(config);
    CastMemory memory({{{100000, {0, 1, 2, 7}}}, {}});
    memory.install(sim);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    PtyClient client;
    ASSERT_TRUE(client.open(sim.devicePath()));
    ASSERT_TRUE(client.send("CD 1 0\n"));
    std::size_t expectedSize = 0;
    for (int ordinal = 1; ordinal <= 100000; ++ordinal)
        expectedSize += CastMemory::datasetLine(1, ordinal, {0, 1, 2, 7}).size();
    // There is no baud limit, so the 20 s limit only bounds how long a failing run waits.
    const std::string all = client.read(expectedSize, 20s);
    ASSERT_EQ(all.size(), expectedSize);
    EXPECT_EQ(all.substr(all.size() - CastMemory::datasetLine(1, 100000, {0, 1, 2, 7}).size()),
              CastMemory::datasetLine(1, 100000, {0, 1, 2, 7}));
}

TEST(CastCommandLine, SwitchesFillTheMemoryAndFaults)
{
    std::string error;
    // Both the "--switch value" and "--switch=value" forms are accepted.
    const std::optional<CommandLine> line =
        parseCommandLine({"--cast", "100000", "--cast=4:0,1,2,7", "--cast", "0:", "--baud", "115200",
                          "--bad-line", "1:3", "--drop-line", "2:4:2", "--stall=1:9:1", "--vanish-at", "2:3",
                          "--random-faults", "7:5", "--type", " 411", "--reported-casts", "2147483647",
                          "--announce", "2:3"},
                         &error);
    ASSERT_TRUE(line) << error;
    ASSERT_EQ(line->casts.casts.size(), 3u);
    EXPECT_EQ(line->casts.casts[0].datasets, 100000);
    // "--cast 100000" gives a count with the default sensors.
    EXPECT_EQ(line->casts.casts[0].sensors, kSensors);
    EXPECT_EQ(line->casts.casts[1].sensors, (std::vector<int> {0, 1, 2, 7}));
    // "0:" gives an empty sensor list, unlike a bare count.
    EXPECT_TRUE(line->casts.casts[2].sensors.empty());
    EXPECT_EQ(line->config.faults.shaping.baudRate, 115200);
    // A bad line without a count strikes on every pass.
    EXPECT_EQ(line->casts.faults.badChecksums.at({1, 3}), kAlways);
    EXPECT_EQ(line->casts.faults.droppedLines.at({2, 4}), 2);
    EXPECT_EQ(line->casts.faults.stalls.at({1, 9}), 1);
    EXPECT_EQ(line->casts.faults.vanishAt, (LineRef {2, 3}));
    EXPECT_EQ(line->casts.faults.randomSeed, 7u);
    // In "7:5", 7 is the seed and 5 is a percentage, so the rate is 0.05.
    EXPECT_DOUBLE_EQ(line->casts.faults.randomRate, 0.05);
    EXPECT_EQ(line->config.identity.type, " 411");
    EXPECT_EQ(line->casts.reportedCasts, 2147483647L);
    EXPECT_EQ(line->casts.announced, (std::map<int, int> {{2, 3}}));

    // Rejected are a non-numeric count, an empty sensor, a missing ordinal, cast 0, a zero strike
    // count, a third field, a rate over 100 %, a negative baud, and a non-numeric or incomplete
    // value.
    for (const char *bad : {"--cast=x", "--cast=3:1,,2", "--bad-line=1", "--bad-line=0:1", "--stall=1:2:0",
                            "--vanish-at=1:2:3", "--random-faults=1:101", "--baud=-1", "--reported-casts=x",
                            "--announce=0:3", "--announce=2"})
        EXPECT_FALSE(parseCommandLine({bad}, nullptr)) << bad;

    // Every cast switch must appear in the usage text.
    for (const char *name :
         {"--cast", "--baud", "--bad-line", "--drop-line", "--stall", "--vanish-at", "--random-faults",
          "--reported-casts", "--announce"})
        EXPECT_NE(usageText().find(name), std::string::npos) << name;
}
