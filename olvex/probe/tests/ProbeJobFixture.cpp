/*
 * Provides the shared fixture for probe-job tests. Set-up starts the probe simulator, points the
 * program's own port at the simulator's device and opens it, and shrinks every timing by
 * JobTestScale; tear-down restores the scale. runJob and runOnWorker both go through runToEnd. It
 * starts a thread and spins a local event loop on the calling thread, so that queued calls from
 * the worker to the window side are served until the thread finishes or patience runs out.
 * commandNames and callTimes then read back what the simulator and the recording host saw.
 */
#include "ProbeJobFixture.h"

#include "common/WindowThread.h"
#include "probe/TDetectProbe.h"
#include "testsupport/TestApplication.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

namespace olvex::probe::tests {

namespace {

// True only if the thread has finished within patience plus one more second. When patience runs
// out first, the loop quits on the timer, and the thread may still be running at the final wait.
bool runToEnd(QThread &thread, std::chrono::milliseconds patience)
{
    QEventLoop loop;
    // Queued, so the quit is delivered inside loop.exec() even when the thread finishes before the
    // loop starts.
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    return thread.wait(QDeadlineTimer(1000));
}

} // namespace

void ProbeJobTest::SetUpTestSuite()
{
    testsupport::ensureApplication();
}

void ProbeJobTest::SetUp()
{
    // Set before the simulator and port start. A failed ASSERT ends set-up and gtest skips the
    // body, but TearDown still runs and restores the scale to 1.0.
    timing::setTestScale(JobTestScale);
    ASSERT_TRUE(logDirectory.isValid());
    std::string error;
    ASSERT_TRUE(simulator.start(&error)) << error;
    port.setDevicePath(QString::fromStdString(simulator.devicePath()));
    QString openError;
    ASSERT_TRUE(port.open(&openError)) << openError.toStdString();
}

void ProbeJobTest::TearDown()
{
    timing::setTestScale(1.0);
}

bool ProbeJobTest::runJob(ProbeJob probeJob, const JobCommand &command)
{
    // The job's data locations all resolve to the temporary log directory, so reference files,
    // logs and firmware files written there are the ones the job reads.
    TDetectProbe job(probeJob, command.handOver(probe), probe, host, host.replyState(),
                     files::DataLocations::inOneDirectory(logDirectory.path()));
    if (runToEnd(job, Patience))
        return true;
    // The job is destroyed at the end of this scope, so a job still running is stopped and joined
    // before false is returned.
    job.stopAndWait();
    return false;
}

bool ProbeJobTest::runOnWorker(std::function<void()> work)
{
    // The worker's end reaches this thread through Qt's event queue; the
    // hand-over tells a ThreadSanitizer build that all it did comes first.
    int token = 0;
    std::unique_ptr<QThread> worker(QThread::create([&token, work = std::move(work)] {
        work();
        detail::handOver(&token);
    }));
    const bool ended = runToEnd(*worker, Patience);
    // Unbounded wait, so the unique_ptr never destroys a QThread that is still running.
    if (!ended)
        worker->wait();
    detail::takeOver(&token);
    return ended;
}

std::vector<std::string> ProbeJobTest::commandNames() const
{
    std::vector<std::string> names;
    for (const probesim::CommandRecord &command : simulator.commands())
        names.push_back(command.name);
    return names;
}

std::vector<std::chrono::steady_clock::time_point> ProbeJobTest::callTimes(const QString &prefix) const
{
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const auto &call : host.calls())
        if (call.text.startsWith(prefix))
            times.push_back(call.at);
    return times;
}

void answerPiOnly(probesim::ProbeSimulator &simulator, int answered)
{
    // The counter sits behind a shared_ptr so it persists across calls of the copied handler. For
    // example, with answered = 2, requests 0 and 1 get a reply and every later one gets nothing.
    // The simulator is captured by reference and must outlive the handler.
    auto count = std::make_shared<int>(0);
    simulator.setCommandHandler(
        "PI", [&simulator, count, answered](const probesim::Command &) -> std::optional<std::string> {
            if ((*count)++ >= answered)
                return std::nullopt;
            const probesim::Identity id = simulator.identity();
            return "\r\nLUMEN KAROS:" + id.type + "\r\nRevision:" + id.revision
                + "\r\nProduct code:" + id.product + "\r\n";
        });
}

} // namespace olvex::probe::tests
