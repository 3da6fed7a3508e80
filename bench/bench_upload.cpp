// Cast upload from the simulated probe through the real port layer and the
// real upload dialogue. Prints three lines to compare from run to run:
//   cast upload unpaced: N datasets/s
//   cast upload peak RSS: A MB at 1000 datasets, B MB at 100000 datasets
//   cast upload at 115200 baud: R x line-rate minimum
//   headless readout peak RSS: A MB at 1000 datasets, B MB at 100000 datasets (N datasets/s)
// Each peak RSS is measured in a child process of its own (--rss <datasets>,
// --headless-rss <datasets>); the headless readout identifies the probe
// first, at the program's own timings.
// Run: build/bench/olvex_upload_bench
#include "castupload/UploadRunner.h"
#include "common/Messages.h"
#include "comms/ComPort.h"
#include "comms/LinkOwner.h"
#include "probesim/CastMemory.h"
#include "probesim/ProbeSimulator.h"
#include "readout/HeadlessReadout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <optional>

using namespace olvex;

namespace {

const std::vector<int> Sensors {0, 1, 2, 3, 4, 5};

// Nobody answers: the figures come from the effects.
class SilentMessages : public MessageSink {
public:
    MessageAnswer show(const Message &) override { return MessageAnswer::Ok; }
};

struct UploadResult {
    double seconds = 0;     // from Upload to the end
    double dataSeconds = 0; // from the dataset request to the end
    qint64 probeBytes = 0;  // bytes the probe sent after Upload (0 when not recorded)
    qint64 fileBytes = 0;
};

// A simulated probe holding one cast of `datasets` datasets, replying at
// `baud` (0: unpaced), and a port on it, without flow control.
struct ProbeWithOneCast {
    ProbeWithOneCast(int datasets, long baud, bool recordTraffic)
        : sim([&] {
              probesim::Config config;
              config.recordTraffic = recordTraffic;
              config.faults.shaping.baudRate = baud;
              return config;
          }())
    {
        memory.setCasts({{datasets, Sensors}});
        memory.install(sim);
        port.setHardwareFlow({false, false});
    }

    // False, with the reason on standard error, when the simulator cannot start.
    bool start()
    {
        std::string simError;
        if (!sim.start(&simError)) {
            std::fprintf(stderr, "simulator: %s\n", simError.c_str());
            return false;
        }
        port.setDevicePath(QString::fromStdString(sim.devicePath()));
        return true;
    }

    probesim::CastMemory memory;
    probesim::ProbeSimulator sim;
    comms::ComPort port;
};

// Lists one cast of `datasets` datasets and uploads it. `baud` 0: unpaced.
std::optional<UploadResult> uploadOneCast(int datasets, long baud, bool recordTraffic)
{
    ProbeWithOneCast probe(datasets, baud, recordTraffic);
    if (!probe.start())
        return std::nullopt;
    probesim::ProbeSimulator &sim = probe.sim;
    comms::ComPort &port = probe.port;
    if (baud > 0)
        port.setBaudRate(qint32(baud));
    QString portError;
    if (!port.open(&portError)) {
        std::fprintf(stderr, "port: %s\n", qPrintable(portError));
        return std::nullopt;
    }

    QEventLoop loop;
    QElapsedTimer clock;
    qint64 dataStartNs = -1;
    qint64 dataEndNs = -1; // the last dataset written and the file closed
    bool listed = false;
    QString ending;
    comms::LinkOwner link;
    SilentMessages messages;
    castupload::UploadRunner runner(port, link, messages, [&](const castupload::UploadEffect &effect) {
        using Kind = castupload::UploadEffect::Kind;
        if (effect.kind == Kind::Send && effect.bytes.startsWith("CD ") && dataStartNs < 0)
            dataStartNs = clock.nsecsElapsed();
        // The end of the data; the summary comes after a quiet spell in
        // which a dataset past the announced count would have shown.
        if (effect.kind == Kind::FileClosed)
            dataEndNs = clock.nsecsElapsed();
        if (effect.kind == Kind::EnableButton && effect.button == castupload::UploadButton::Upload
            && effect.on) {
            listed = true;
            loop.quit();
        }
        if (effect.kind == Kind::ShowMessage) {
            ending = effect.message.text;
            loop.quit();
        }
    });
    QTimer::singleShot(std::chrono::minutes(10), &loop, &QEventLoop::quit);

    runner.post([](castupload::UploadSession &session) { session.activate(427); });
    loop.exec();
    if (!listed) {
        std::fprintf(stderr, "listing failed: %s\n", qPrintable(ending));
        return std::nullopt;
    }
    QTemporaryDir dir;
    sim.clearLog();
    clock.start();
    runner.post([&](castupload::UploadSession &session) { session.upload(dir.path(), {1}); });
    loop.exec();
    UploadResult result;
    result.seconds = clock.nsecsElapsed() / 1e9;
    result.dataSeconds = (dataEndNs - dataStartNs) / 1e9;
    if (ending != QStringLiteral("Upload completed")) {
        std::fprintf(stderr, "upload failed: %s\n", qPrintable(ending));
        return std::nullopt;
    }
    if (recordTraffic)
        result.probeBytes = qint64(sim.sentBytes().size());
    result.fileBytes = QFileInfo(dir.filePath(QStringLiteral("CAST0001.txt"))).size();
    return result;
}

// The readout without a window, as `olvex --upload-all` runs it, of one
// cast of `datasets` datasets; the seconds it took, or nothing.
std::optional<double> readOutHeadless(int datasets)
{
    ProbeWithOneCast probe(datasets, 0, false);
    if (!probe.start())
        return std::nullopt;
    comms::ComPort &port = probe.port;
    QTemporaryDir dir;
    readout::ReadoutOptions options;
    options.directory = dir.path();
    const auto ignore = [](const QString &) { };
    const auto complain = [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    readout::HeadlessReadout headless(port, files::DataLocations::inOneDirectory(dir.path()), options,
                                      {ignore, complain});
    QEventLoop loop;
    int status = -1;
    QObject::connect(&headless, &readout::HeadlessReadout::finished, &loop, [&](int exitStatus) {
        status = exitStatus;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    headless.start();
    if (status < 0)
        loop.exec();
    if (status != 0)
        return std::nullopt;
    return clock.nsecsElapsed() / 1e9;
}

double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

struct ChildFigures {
    double peakRssMb = 0;
    double seconds = 0;
};

std::optional<ChildFigures> childFigures(const QString &mode, int datasets)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, QString::number(datasets)});
    if (!child.waitForFinished(10 * 60 * 1000) || child.exitCode() != 0) {
        std::fprintf(stderr, "child for %d datasets failed: %s\n", datasets,
                     child.readAllStandardError().constData());
        return std::nullopt;
    }
    const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
    bool ok = numbers.size() == 2;
    ChildFigures figures;
    if (ok)
        figures.peakRssMb = numbers[0].toDouble(&ok);
    if (ok)
        figures.seconds = numbers[1].toDouble(&ok);
    return ok ? std::optional<ChildFigures>(figures) : std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--rss")) {
        const std::optional<UploadResult> result = uploadOneCast(args[2].toInt(), 0, false);
        if (!result)
            return 1;
        std::printf("%.1f %.3f\n", peakRssMb(), result->seconds);
        return 0;
    }
    if (args.size() == 3 && args[1] == QStringLiteral("--headless-rss")) {
        const std::optional<double> seconds = readOutHeadless(args[2].toInt());
        if (!seconds)
            return 1;
        std::printf("%.1f %.3f\n", peakRssMb(), *seconds);
        return 0;
    }

    constexpr int Unpaced = 100000;
    const std::optional<UploadResult> unpaced = uploadOneCast(Unpaced, 0, false);
    if (!unpaced)
        return 1;
    std::printf("cast upload unpaced: %.0f datasets/s\n", Unpaced / unpaced->dataSeconds);
    std::fflush(stdout);

    const std::optional<ChildFigures> small = childFigures(QStringLiteral("--rss"), 1000);
    const std::optional<ChildFigures> large = childFigures(QStringLiteral("--rss"), 100000);
    if (!small || !large)
        return 1;
    std::printf("cast upload peak RSS: %.1f MB at 1000 datasets, %.1f MB at 100000 datasets\n",
                small->peakRssMb, large->peakRssMb);
    std::fflush(stdout);

    // Long enough for the fixed round trips to weigh little, short enough to
    // run in seconds at this rate.
    constexpr long Baud = 115200;
    constexpr int Paced = 2000;
    const std::optional<UploadResult> paced = uploadOneCast(Paced, Baud, true);
    if (!paced)
        return 1;
    const double lineSeconds = paced->probeBytes * 10.0 / Baud;
    const double pause = 1.0;
    std::printf("cast upload at 115200 baud: %.3f x line-rate minimum\n",
                (paced->seconds - pause) / lineSeconds);
    std::fflush(stdout);

    const std::optional<ChildFigures> headlessSmall = childFigures(QStringLiteral("--headless-rss"), 1000);
    const std::optional<ChildFigures> headlessLarge = childFigures(QStringLiteral("--headless-rss"), 100000);
    if (!headlessSmall || !headlessLarge)
        return 1;
    // The rate leaves out the identification and listing, the same for both.
    std::printf("headless readout peak RSS: %.1f MB at 1000 datasets, %.1f MB at 100000 datasets (%.0f datasets/s)\n",
                headlessSmall->peakRssMb, headlessLarge->peakRssMb,
                (100000 - 1000) / (headlessLarge->seconds - headlessSmall->seconds));
    return 0;
}
