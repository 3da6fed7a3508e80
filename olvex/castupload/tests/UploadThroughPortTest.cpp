// The upload dialogue through the real port layer against the simulated probe.
#include "UploadPortHarness.h"
#include "testsupport/WaitUntil.h"

#include "common/Timings.h"
#include "probesim/CastMemory.h"
#include "probesim/ProbeSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace olvex;
using namespace olvex::castupload;
using olvex::castupload::testing::UploadPortHarness;

namespace {

const std::vector<int> Sensors {0, 1, 2};
const QByteArray Header = "      Date       Time     Pres     Temp     Cond\r\n";

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray text(int cast, int ordinal)
{
    return QByteArray::fromStdString(probesim::CastMemory::datasetText(cast, ordinal, Sensors));
}

class UploadThroughPort : public ::testing::Test {
protected:
    static void SetUpTestSuite() { timing::setTestScale(0.1); }
    static void TearDownTestSuite() { timing::setTestScale(1.0); }

    void SetUp() override
    {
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
        sim.clearLog();
        harness.uploadEnabled = false;
        harness.activate(427);
        ASSERT_TRUE(testsupport::waitUntil([&] { return harness.uploadEnabled; }, 5000));
        EXPECT_EQ(sim.commandCount("CS"), casts.size());
        EXPECT_EQ(harness.session().castsInProbe(), int(casts.size()));
    }

    bool uploadEnds(int timeoutMs)
    {
        return testsupport::waitUntil(
            [&] {
                return !harness.messages.empty()
                    && harness.messages.back().startsWith(QStringLiteral("Upload completed"));
            },
            timeoutMs);
    }

    QString path(int cast) const { return dir.filePath(QString("CAST%1.txt").arg(cast, 4, 10, QChar('0'))); }

    QTemporaryDir dir;
    probesim::CastMemory memory;
    probesim::ProbeSimulator sim;
    UploadPortHarness harness;
};

} // namespace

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
              Header + text(1, 1) + "\r\n" + text(1, 2) + "\r\n" + text(1, 3) + "\r\n" + text(1, 4));
}

TEST_F(UploadThroughPort, RandomFaultsNeverCorruptAFile)
{
    for (const unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        harness.messages.clear();
        list({{40, Sensors}, {0, Sensors}, {25, Sensors}, {60, Sensors}});
        probesim::CastFaults faults;
        faults.randomRate = 0.04;
        faults.randomSeed = seed;
        memory.setFaults(faults);
        harness.upload(dir.path(), {1, 2, 3, 4});
        ASSERT_TRUE(uploadEnds(60000));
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
                ASSERT_EQ(line, text(cast, ordinal)) << "cast " << cast;
            }
            const bool whole = ordinal == sizes[cast - 1] && (ordinal == 0 || !file.endsWith("\r\n"));
            if (whole)
                ++complete;
            else
                EXPECT_TRUE(file.endsWith("\r\n")) << cast;
        }
        EXPECT_EQ(complete, harness.session().castsTransferred());
        EXPECT_EQ(harness.session().castsTransferred() + harness.session().castsWithError(), 4);
        EXPECT_EQ(harness.messages.back(),
                  harness.session().castsWithError() == 0 ? "Upload completed"
                                                          : "Upload completed with errors");
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

TEST_F(UploadThroughPort, VanishingPortEndsTheUploadWithTheFileAsWritten)
{
    list({{6, Sensors}});
    probesim::CastFaults faults;
    faults.vanishAt = probesim::LineRef {1, 4};
    memory.setFaults(faults);
    harness.upload(dir.path(), {1});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.filesClosed.empty(); }, 10000));
    EXPECT_TRUE(harness.controlsEnabled);
    const std::size_t sentBefore = harness.sent.size();
    testsupport::waitUntil([] { return false; }, 1000); // several reply time-outs at this scale
    EXPECT_EQ(harness.sent.size(), sentBefore);
    EXPECT_TRUE(harness.messages.empty());
    EXPECT_EQ(contents(path(1)), Header + text(1, 1) + "\r\n" + text(1, 2) + "\r\n" + text(1, 3) + "\r\n");
}
