// CPU time the terminal window spends on a stream of probe data lines at a
// given line speed, drawn offscreen: the cost of emulating and repainting,
// without a display server. Run: build/bench/olvex_terminal_view_bench
// [BAUD [SECONDS]] (default 115200 baud, 10 s of stream).
#include "terminal/TerminalView.h"

#include "common/Timings.h"

#include "probesim/DataLines.h"

#include <QApplication>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long baud = argc > 1 ? std::atol(argv[1]) : 115200;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;

    olvex::terminal::TerminalView view;
    view.resize(view.sizeHint());
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;

    // The stream arrives as the port hands it over, a line at a time; the
    // event loop runs between lines as it would while waiting for the port.
    const int frame = int(olvex::timing::TerminalRepaint.count());
    const double bytesPerFrame = double(baud) / 10 * frame / 1000;
    const int frames = int(seconds * 1000 / frame);
    probesim::DataLines lines;
    std::string line;
    double owed = 0;
    std::size_t bytes = 0;
    const double start = cpuSeconds();
    for (int i = 0; i < frames; ++i) {
        for (owed += bytesPerFrame; owed > 0; owed -= double(line.size())) {
            lines.next(line);
            view.receive(QByteArray(line.data(), qsizetype(line.size())));
            bytes += line.size();
        }
        QTest::qWait(frame + 1);
    }
    const double used = cpuSeconds() - start;
    std::printf("%ld baud, %.1f s of stream (%zu bytes): %.3f s CPU, %.2f %% of a core\n", baud, seconds,
                bytes, used, 100 * used / seconds);
    return 0;
}
