// The readout without a window through the real port layer against the
// simulated probe.
#include "readout/HeadlessReadout.h"
#include "testsupport/WaitUntil.h"

#include "castupload/tests/SimulatedCastFiles.h"
#include "common/Timings.h"
#include "comms/ComPort.h"
#include "probesim/ProbeSimulator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace olvex;
using namespace olvex::readout;
using namespace olvex::castupload::testing;

namespace {

class HeadlessReadoutTest : public ::testing::Test {
protected:
    // Shortens the program's waits to a tenth for the whole suite, so retries and timeouts finish
    // quickly; the last line puts the normal scale back.
    static void SetUpTestSuite() { timing::setTestScale(0.1); }
    static void TearDownTestSuite() { timing::setTestScale(1.0); }

    void SetUp() override
    {
        // The casts and faults a test sets later go into this memory, so the memory is installed
        // before the simulator starts.
        memory.install(sim);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
    }

    struct Run {
        int status = -1;
        QStringList progress;
        QStringList notes;
    };

    // One readout into `target`; `during` runs once the readout has started.
    Run readOut(const std::function<void(HeadlessReadout &)> &during = {})
    {
        Run run;
        comms::ComPort port;
        comms::PortSettings settings;
        // An empty devicePath means the simulator's own device; tests set it to the link path or
        // to a path that does not exist.
        settings.devicePath = devicePath.isEmpty() ? QString::fromStdString(sim.devicePath()) : devicePath;
        settings.hardwareFlow = {false, false};
        port.setSettings(settings);
        ReadoutOptions options;
        options.directory = target.path();
        // Log files go in their own temporary directory, apart from the cast files in target.
        HeadlessReadout readout(port, files::DataLocations::inOneDirectory(logs.path()), options,
                                {[&](const QString &line) { run.progress << line; },
                                 [&](const QString &line) { run.notes << line; }});
        // status stays -1 until finished is emitted, and the wait below uses that to tell when the
        // run is over.
        QObject::connect(&readout, &HeadlessReadout::finished, [&](int status) { run.status = status; });
        readout.start();
        if (during)
            during(readout);
        // The progress and notes are printed when the wait fails, so a hung run shows how far it
        // got.
        EXPECT_TRUE(testsupport::waitUntil([&] { return run.status >= 0; }, 60000))
            << run.progress.join('\n').toStdString() << run.notes.join('\n').toStdString();
        // The port is closed before the next readOut opens it again.
        port.close();
        return run;
    }

    // For example, path(2) is "CAST0002.txt" in target: four digits, padded with zeros.
    QString path(int cast) const { return target.filePath(QString("CAST%1.txt").arg(cast, 4, 10, QChar('0'))); }

    // Counts the simulator's "CD" commands, which are the dataset requests (see "CD 2 17" below);
    // clearLog sets it back to zero.
    std::size_t datasetRequests() const { return sim.commandCount("CD"); }

    // Puts the simulator's link inside the logs directory, so each test gets its own path.
    static probesim::Config linkedAt(const QTemporaryDir &dir)
    {
        probesim::Config config;
        config.linkPath = dir.filePath("probe").toStdString();
        return config;
    }

    QTemporaryDir target;
    // Declared before sim because sim's initialiser calls linkedAt(logs), and members are built in
    // the order they are declared.
    QTemporaryDir logs;
    QString devicePath;
    probesim::CastMemory memory;
    // Reached through a link that stays the same when the device returns.
    probesim::ProbeSimulator sim {linkedAt(logs)};
};

} // namespace

TEST_F(HeadlessReadoutTest, ReadsEveryCastAsTheWindowWritesItThenFindsNothingNewOnTheNextRun)
{
    // Three casts, of 5, 12 and 3 datasets; the faults below hit only cast 2, which must still
    // come out whole.
    memory.setCasts({{5, Sensors}, {12, Sensors}, {3, Sensors}});
    probesim::CastFaults faults;
    faults.badChecksums[{2, 4}] = 1; // recovered by one re-request
    faults.droppedLines[{2, 9}] = 1;
    memory.setFaults(faults);

    const Run first = readOut();
    EXPECT_EQ(first.status, int(ReadoutExit::AllComplete)) << first.notes.join('\n').toStdString();
    EXPECT_EQ(contents(path(1)), wholeCast(1, 5));
    EXPECT_EQ(contents(path(2)), wholeCast(2, 12));
    EXPECT_EQ(contents(path(3)), wholeCast(3, 3));
    EXPECT_TRUE(first.progress.contains("CAST0002.txt 12/12 ok")) << first.progress.join('\n').toStdString();
    // The last progress line sums up the run.
    EXPECT_TRUE(first.progress.last().startsWith("3 cast(s) in the probe: 3 complete"));

    // Clears the log so that datasetRequests() counts only what the second run asks for.
    sim.clearLog();
    const Run second = readOut();
    EXPECT_EQ(second.status, int(ReadoutExit::AllComplete));
    EXPECT_EQ(datasetRequests(), 0u) << "a second run uploads nothing";
    EXPECT_TRUE(second.progress.contains("CAST0001.txt 5/5 on disk")) << second.progress.join('\n').toStdString();
    EXPECT_EQ(contents(path(2)), wholeCast(2, 12));
}

TEST_F(HeadlessReadoutTest, AnAbandonedCastIsReportedPartialAndTheStatusSaysSo)
{
    memory.setCasts({{4, Sensors}, {6, Sensors}});
    probesim::CastFaults faults;
    // A count of 100 errors is more than the readout's re-requests can get past, so it gives up on
    // cast 1 and goes on with cast 2.
    faults.badChecksums[{1, 3}] = 100; // never recovers
    memory.setFaults(faults);

    const Run run = readOut();
    EXPECT_EQ(run.status, int(ReadoutExit::SomeIncomplete));
    EXPECT_TRUE(run.progress.filter(QRegularExpression("^CAST0001.txt 2/4 partial: .+")).size() == 1)
        << run.progress.join('\n').toStdString();
    EXPECT_TRUE(run.progress.contains("CAST0002.txt 6/6 ok"));
    EXPECT_EQ(contents(path(2)), wholeCast(2, 6));
}

TEST_F(HeadlessReadoutTest, NoProbeOrNoPortEndsWithStatusTwo)
{
    // The simulator ignores STATUS, so the probe never answers.
    sim.silence("STATUS");
    const Run silent = readOut();
    EXPECT_EQ(silent.status, int(ReadoutExit::NoProbe));
    EXPECT_TRUE(silent.notes.join('\n').contains("No probe answered")) << silent.notes.join('\n').toStdString();

    // A path that does not exist makes opening the port fail, which also ends with NoProbe.
    devicePath = target.filePath("no-such-device");
    const Run noPort = readOut();
    EXPECT_EQ(noPort.status, int(ReadoutExit::NoProbe));
    EXPECT_TRUE(noPort.notes.join('\n').contains("Cannot open port"));
}

TEST_F(HeadlessReadoutTest, InterruptedUploadStopsTheProbeAndLeavesAClosedPartialFile)
{
    memory.setCasts({{400, Sensors}});
    probesim::Faults paced;
    // The slow baud rate keeps the upload running long enough to be cut in the middle.
    paced.shaping.baudRate = 9600; // about 20 datasets a second
    sim.setFaults(paced);
    const Run run = readOut([&](HeadlessReadout &readout) {
        // Waits until at least 20 lines are on disk before interrupting.
        ASSERT_TRUE(testsupport::waitUntil([&] { return contents(path(1)).count("\r\n") >= 20; }, 30000));
        readout.interrupt();
    });
    EXPECT_EQ(run.status, int(ReadoutExit::SomeIncomplete));
    // "SO" is the command that stops the probe when the run is interrupted.
    EXPECT_GE(sim.commandCount("SO"), 1u);
    EXPECT_EQ(run.progress.filter(QRegularExpression("^CAST0001.txt \\d+/400 partial: interrupted$")).size(), 1)
        << run.progress.join('\n').toStdString();
    // Every line in the file is whole: the cut is after a line end.
    const QByteArray written = contents(path(1));
    EXPECT_TRUE(written.endsWith("\r\n"));
}

TEST_F(HeadlessReadoutTest, APulledDeviceThatReturnsGoesOnAfterTheLastWholeDataset)
{
    memory.setCasts({{8, Sensors}, {40, Sensors}, {5, Sensors}});
    probesim::CastFaults faults;
    faults.vanishAt = std::make_pair(2, 17);
    memory.setFaults(faults);
    // The link path stays the same when the simulator restarts, so the readout can find the device
    // again.
    devicePath = QString::fromStdString(sim.linkPath());

    const Run run = readOut([&](HeadlessReadout &) {
        // Waits until the simulator has vanished, pauses so the readout notices the loss, clears
        // the log and starts it again behind the same link.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !sim.isRunning(); }, 30000));
        QTest::qWait(300);
        sim.clearLog();
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
    });
    EXPECT_EQ(run.status, int(ReadoutExit::AllComplete)) << run.notes.join('\n').toStdString();
    EXPECT_EQ(contents(path(1)), wholeCast(1, 8));
    EXPECT_EQ(contents(path(2)), wholeCast(2, 40)) << "every dataset once, in order";
    EXPECT_EQ(contents(path(3)), wholeCast(3, 5));
    std::vector<std::string> requests;
    for (const probesim::CommandRecord &command : sim.commands()) {
        if (command.name == "CD")
            requests.push_back(command.text);
    }
    // Cast 1 and the first request for cast 2 were made before clearLog, so only the resumed
    // request and cast 3's request remain.
    EXPECT_EQ(requests, (std::vector<std::string> {"CD 2 17", "CD 3 0"})) << "the cut cast goes on at its 17th dataset";
    // Resuming adds no second report for the cut cast.
    EXPECT_EQ(run.progress.filter("CAST0002.txt").size(), 1) << run.progress.join('\n').toStdString();
}

TEST_F(HeadlessReadoutTest, APulledDeviceThatStaysAwayEndsWithTheCutCastPartial)
{
    memory.setCasts({{40, Sensors}});
    probesim::CastFaults faults;
    // This time the simulator is never started again, so the cast stays cut.
    faults.vanishAt = std::make_pair(1, 11);
    memory.setFaults(faults);
    devicePath = QString::fromStdString(sim.linkPath());

    const Run run = readOut();
    EXPECT_EQ(run.status, int(ReadoutExit::SomeIncomplete));
    EXPECT_TRUE(run.progress.contains("CAST0001.txt 10/40 partial: port lost")) << run.progress.join('\n').toStdString();
}
