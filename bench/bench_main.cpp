/*
 * Runs the matcher and emulator benchmarks over one shared ten-million-byte mixed stream, then the
 * telemetry decoder benchmark, which builds its own data.
 */
#include "bench_stream.h"

#include <string>

namespace bench {
void runMatcherBenchmark(const std::string &stream);
void runEmulatorBenchmark(const std::string &stream);
void runTelemetryDecoderBenchmark();
} // namespace bench

int main()
{
    const std::string stream = bench::makeMixedStream(10 * 1000 * 1000);
    bench::runMatcherBenchmark(stream);
    bench::runEmulatorBenchmark(stream);
    bench::runTelemetryDecoderBenchmark();
    return 0;
}
