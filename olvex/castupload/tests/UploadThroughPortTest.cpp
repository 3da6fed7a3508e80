// The upload dialogue through the real port layer against the simulated probe.
#include "SimulatedCastFiles.h"
#include "UploadPortHarness.h"
#include "testsupport/WaitUntil.h"

#include "common/Timings.h"
#include "comms/LinkOwner.h"
#include "probesim/ProbeSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace olvex;
using namespace olvex::castupload;
using namespace olvex::castupload::testing;

namespace {

// Fixture for the port-level tests. Each test gets a fresh temporary folder, cast memory, probe
// simulator and port harness. Timings are scaled for the whole suite.
class UploadThroughPort : public ::testing::Test {
protected:
    // Every timing runs at a tenth of its normal length for the whole suite, so the reply
    // time-outs these tests wait through pass quickly. TearDownTestSuite puts the scale back to
    // 1.0 for any suites that run afterwards.
    static void SetUpTestSuite() { timing::setTestScale(0.1); }
    static void TearDownTestSuite() { timing::setTestScale(1.0); }

    void SetUp() override
    {
        // The cast memory is installed into the simulator before it starts. If either the
        // simulator or the port fails to open, the ASSERT ends the test with the reported error
        // text.
        memory.install(sim);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        QString portError;
        ASSERT_TRUE(harness.open(QString::fromStdString(sim.devicePath()), &portError))
            << portError.toStdString();
    }

    // Activation up to the end of the listing of `casts` casts.
    void list(const std::vector<probesim::CastRecord> &casts)
    {
        memory.setCasts(casts);
        // The log is cleared so that the CS count below covers only this activation. The flag is
        // reset so the wait sees it set by this activation, not left over from an earlier one.
        sim.clearLog();
        harness.uploadEnabled = false;
        harness.activate(427);
        ASSERT_TRUE(testsupport::waitUntil([&] { return harness.uploadEnabled; }, 5000));
        // The probe is asked once for each cast: a listing of four casts sends four CS commands.
        EXPECT_EQ(sim.commandCount("CS"), casts.size());
        EXPECT_EQ(harness.session().castsInProbe(), int(casts.size()));
    }

    // A prefix match, so both "Upload completed" and "Upload completed with errors" end the wait.
    // Returns false if neither is the latest message before the time-out.
    bool uploadEnds(int timeoutMs)
    {
        return testsupport::waitUntil(
            [&] {
                return !harness.messages.empty()
                    && harness.messages.back().startsWith(QStringLiteral("Upload completed"));
            },
            timeoutMs);
    }

    // The cast number is padded with zeros to four digits: cast 1 gives CAST0001.txt in the
    // temporary folder.
    QString path(int cast) const { return dir.filePath(QString("CAST%1.txt").arg(cast, 4, 10, QChar('0'))); }

    QTemporaryDir dir;
    probesim::CastMemory memory;
    probesim::ProbeSimulator sim;
    UploadPortHarness harness;
};

} // namespace

// MS never gets a reply. The session sends it four times, then shows code 3. The listing never
// starts, so no CS is sent.
TEST_F(UploadThroughPort, ThreeTimeOutsRepeatTheCommandAndTheFourthShowsTheCode)
{
    memory.setCasts({{4, Sensors}});
    sim.silence("MS");
    harness.activate(427);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.messages.empty(); }, 10000));
    EXPECT_EQ(sim.commandCount("MS"), 4u) << "the first request and three repeats";
    EXPECT_EQ(harness.messages, std::vector<QString> {"Timeout error! Code: 3"});
    EXPECT_EQ(sim.commandCount("CS"), 0u);
}

// One bad checksum on dataset 3 of cast 1. It costs one SO, and the transfer picks up again with
// "CD 1 3". The file still holds all four datasets in order, with no line end after the last one.
TEST_F(UploadThroughPort, BadThirdLineIsResumedAtThreeAndHeldOnce)
{
    list({{4, Sensors}});
    probesim::CastFaults faults;
    faults.badChecksums[{1, 3}] = 1;
    memory.setFaults(faults);
    harness.upload(dir.path(), {1});
    ASSERT_TRUE(uploadEnds(10000));
    EXPECT_EQ(harness.messages.back(), "Upload completed");
    EXPECT_EQ(sim.commandCount("SO"), 1u);
    std::vector<std::string> requests;
    for (const probesim::CommandRecord &command : sim.commands()) {
        if (command.name == "CD")
            requests.push_back(command.text);
    }
    EXPECT_EQ(requests, (std::vector<std::string> {"CD 1 0", "CD 1 3"}));
    EXPECT_EQ(contents(path(1)),
              Header + datasetLine(1, 1) + "\r\n" + datasetLine(1, 2) + "\r\n" + datasetLine(1, 3) + "\r\n"
                  + datasetLine(1, 4));
}

// Three seeds, each running a whole listing and upload with about 4% random faults. The second
// cast is empty, so a cast with no datasets is covered as well.
TEST_F(UploadThroughPort, RandomFaultsNeverCorruptAFile)
{
    for (const unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        // Messages are cleared so that messages.back() below belongs to this seed's upload.
        harness.messages.clear();
        list({{40, Sensors}, {0, Sensors}, {25, Sensors}, {60, Sensors}});
        probesim::CastFaults faults;
        faults.randomRate = 0.04;
        faults.randomSeed = seed;
        memory.setFaults(faults);
        harness.upload(dir.path(), {1, 2, 3, 4});
        ASSERT_TRUE(uploadEnds(60000));
        // Faults are switched off before the checks, so the next seed's listing runs without this
        // seed's faults.
        memory.setFaults({});
        // The faults did strike and were dealt with by resynchronising.
        EXPECT_GT(sim.commandCount("SO"), 0u);
        std::printf("seed %u: %zu resynchronisations, %d casts with error\n", seed, sim.commandCount("SO"),
                    harness.session().castsWithError());

        const int sizes[] = {40, 0, 25, 60};
        int complete = 0;
        for (int cast = 1; cast <= 4; ++cast) {
            const QByteArray file = contents(path(cast));
            ASSERT_TRUE(file.startsWith(Header)) << cast;
            // Splitting on '\n' and stopping at the first empty piece ends the loop at the tail
            // after a final "\r\n". It also ends it at once for a file holding only the header.
            const QList<QByteArray> lines = file.mid(Header.size()).split('\n');
            // Every dataset once, in order, from the first: a complete file
            // holds them all and does not end with a line end; an abandoned
            // one ends with one after its last accepted dataset.
            int ordinal = 0;
            for (QByteArray line : lines) {
                if (line.isEmpty())
                    break;
                if (line.endsWith('\r'))
                    line.chop(1);
                ++ordinal;
                ASSERT_EQ(line, datasetLine(cast, ordinal)) << "cast " << cast;
            }
            // A file is whole when it holds exactly the cast's count and has no final line end. A
            // 40-dataset file with 40 lines that ends in "\r\n" counts as abandoned. The empty
            // cast (ordinal 0) always counts as whole.
            const bool whole = ordinal == sizes[cast - 1] && (ordinal == 0 || !file.endsWith("\r\n"));
            if (whole)
                ++complete;
            else
                EXPECT_TRUE(file.endsWith("\r\n")) << cast;
        }
        // The files judged whole must match the session's transferred count. Each of the four
        // casts is either transferred or counted with an error.
        EXPECT_EQ(complete, harness.session().castsTransferred());
        EXPECT_EQ(harness.session().castsTransferred() + harness.session().castsWithError(), 4);
        EXPECT_EQ(harness.messages.back(),
                  harness.session().castsWithError() == 0 ? "Upload completed"
                                                          : "Upload completed with errors");
        // The folder is emptied and made again, so each seed writes into an empty folder.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

// Each of the three casts gets a bad checksum at dataset 10, a lost line at 40 and a stall at 70,
// on top of 1% random faults.
TEST_F(UploadThroughPort, ThreeCastsWithRecoverableFaultsAllCompleteByteExact)
{
    list({{120, Sensors}, {90, Sensors}, {150, Sensors}});
    // Lines bad, lost and stalled at random, and in each cast three faults
    // that together would have spent a budget shared by the activation.
    probesim::CastFaults faults;
    faults.randomRate = 0.01;
    faults.randomSeed = 3;
    for (int cast = 1; cast <= 3; ++cast) {
        faults.badChecksums[{cast, 10}] = 1;
        faults.droppedLines[{cast, 40}] = 1;
        faults.stalls[{cast, 70}] = 1;
    }
    memory.setFaults(faults);
    harness.upload(dir.path(), {1, 2, 3});
    ASSERT_TRUE(uploadEnds(60000));
    EXPECT_EQ(harness.messages.back(), "Upload completed");
    const int sizes[] = {120, 90, 150};
    for (int cast = 1; cast <= 3; ++cast) {
        QByteArray expected = Header;
        for (int ordinal = 1; ordinal <= sizes[cast - 1]; ++ordinal)
            expected += datasetLine(cast, ordinal) + (ordinal < sizes[cast - 1] ? "\r\n" : "");
        EXPECT_EQ(contents(path(cast)), expected) << cast;
        EXPECT_EQ(harness.results.at(std::size_t(cast - 1)).outcome, CastOutcome::Completed);
    }
    // More re-requests than one budget of three, and no cast given up.
    EXPECT_GT(sim.commandCount("SO"), 3u);
}

// The listing ends at the first place holding no cast, even though the reported count is 2^31-1.
TEST_F(UploadThroughPort, HostileCountsEndByThemselves)
{
    // A memory status of 2^31-1 casts: the listing ends at the first unused place.
    memory.setReportedCasts(2147483647L);
    memory.setCasts({{4, Sensors}, {3, Sensors}});
    harness.activate(427);
    ASSERT_TRUE(testsupport::waitUntil([&] { return harness.uploadEnabled; }, 5000));
    EXPECT_EQ(harness.session().castsInProbe(), 2147483647);
    // A wait that never succeeds only lets 500 ms pass, so any further CS commands would be sent
    // and counted.
    testsupport::waitUntil([] { return false; }, 500);
    EXPECT_EQ(sim.commandCount("CS"), 3u) << "casts 1 and 2, and the unused place 3";
    // Cast 1 announces fewer datasets than it streams: partial, with its counts.
    memory.setAnnounced({{1, 2}});
    harness.upload(dir.path(), {1, 2});
    ASSERT_TRUE(uploadEnds(10000));
    EXPECT_EQ(harness.messages.back(), "Upload completed with errors");
    ASSERT_EQ(harness.results.size(), 2u);
    EXPECT_EQ(castResultText(harness.results[0]), "partial: 2 of 2 datasets");
    EXPECT_EQ(harness.results[1].outcome, CastOutcome::Completed);
    EXPECT_EQ(contents(path(1)), Header + datasetLine(1, 1) + "\r\n" + datasetLine(1, 2));
}

// The status command never gets a reply. Each of the two activations sends it four times and shows
// code 0. Closing the window frees the link, and clearLog restarts the count for the second
// activation.
TEST_F(UploadThroughPort, ASecondActivationAfterASilentSpellGetsFourSends)
{
    memory.setCasts({{4, Sensors}});
    sim.silence(std::string(probesim::kStatusCommand));
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        harness.messages.clear();
        sim.clearLog();
        harness.activate(427);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.messages.empty(); }, 10000));
        EXPECT_EQ(harness.messages, std::vector<QString> {"Timeout error! Code: 0"});
        EXPECT_EQ(sim.commandCount(std::string(probesim::kStatusCommand)), 4u);
        harness.post(&UploadSession::windowClosed);
        EXPECT_FALSE(harness.link.isHeld());
    }
}

// While FileTransfer holds the link, activating only shows the busy text. The 200 ms wait leaves
// time for any command to reach the simulator.
TEST_F(UploadThroughPort, TheLinkIsHeldWhileTheWindowIsOpenAndRefusedToOthers)
{
    // Another conversation holds the link: nothing is sent.
    ASSERT_TRUE(harness.link.tryTake(comms::Conversation::FileTransfer));
    harness.activate(427);
    EXPECT_EQ(harness.boxes.texts(), std::vector<QString> {comms::LinkOwner::busyText()});
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(sim.commands().empty());
    harness.link.giveBack(comms::Conversation::FileTransfer);

    // Held from activation, through an upload done, stopped and failed, to closing.
    list({{3, Sensors}, {30, Sensors}});
    EXPECT_EQ(harness.link.holder(), comms::Conversation::CastUpload);
    harness.upload(dir.path(), {1});
    ASSERT_TRUE(uploadEnds(10000));
    EXPECT_EQ(harness.link.holder(), comms::Conversation::CastUpload);
    // Paced, so that the cast is still being written when it is stopped.
    probesim::Faults paced;
    // At 9600 baud the simulated line is slow enough that the file is still open when stop is
    // posted.
    paced.shaping.baudRate = 9600;
    sim.setFaults(paced);
    harness.upload(dir.path(), {2});
    ASSERT_TRUE(testsupport::waitUntil([&] { return harness.session().fileOpen(); }, 5000));
    // Neither a completed upload nor a stopped one frees the link. Only windowClosed does.
    harness.post(&UploadSession::stop);
    EXPECT_EQ(harness.link.holder(), comms::Conversation::CastUpload);
    harness.post(&UploadSession::windowClosed);
    EXPECT_FALSE(harness.link.isHeld());
}

// The device disappears at dataset 4 of cast 1. The upload ends with the three datasets already
// accepted, each followed by a line end. The link is freed and the controls stay disabled.
TEST_F(UploadThroughPort, VanishingPortEndsTheUploadWithTheFileAsWritten)
{
    list({{6, Sensors}});
    probesim::CastFaults faults;
    faults.vanishAt = probesim::LineRef {1, 4};
    memory.setFaults(faults);
    harness.upload(dir.path(), {1});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.filesClosed.empty(); }, 10000));
    EXPECT_TRUE(harness.link.isHeld() == false);
    EXPECT_FALSE(harness.controlsEnabled) << "Upload and ... wait for the port";
    const std::size_t sentBefore = harness.sent.size();
    // The harness's sent count must not change while time-outs would strike, so no command is
    // repeated after the port is gone.
    testsupport::waitUntil([] { return false; }, 1000); // several reply time-outs at this scale
    EXPECT_EQ(harness.sent.size(), sentBefore);
    ASSERT_EQ(harness.messages.size(), 1u);
    EXPECT_TRUE(harness.messages[0].endsWith("CAST0001.txt: 3 of 6 datasets written"))
        << harness.messages[0].toStdString();
    EXPECT_EQ(harness.results.at(0).outcome, CastOutcome::Partial);
    EXPECT_EQ(contents(path(1)),
              Header + datasetLine(1, 1) + "\r\n" + datasetLine(1, 2) + "\r\n" + datasetLine(1, 3) + "\r\n");
}
