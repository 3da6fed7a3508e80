// The telemetry reception decoder over a 50 MB stream of format 6 messages,
// one in a hundred with a corrupted check, delivered in blocks of one message
// as the block matcher hands them over, one decoding loop after each; then
// over line noise after two good messages, where every pass searches for the
// lost synchronisation (goal: at least 10 MB/s).
#include "bench_stream.h"
#include "telemetry/RxDecoder.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace bench {

namespace {

// Decoding passes until one leaves the read position where it was.
void decodeUntilIdle(olvex::telemetry::RxDecoder &decoder)
{
    for (;;) {
        const int before = decoder.readIndex();
        decoder.loopPass();
        if (decoder.readIndex() == before)
            return;
    }
}

void runNoiseBenchmark()
{
    using namespace olvex::telemetry;
    constexpr int length = 230; // one second of noise at 115200 baud is 50 such blocks
    constexpr std::size_t total = 20 * 1000 * 1000;
    std::mt19937 random(20);
    std::string noise(total, '\0');
    for (char &byte : noise)
        byte = char(random() & 0xFF);
    std::string good;
    for (int n = 0; n < 2; ++n) {
        std::string m(length, '\0');
        m[0] = char(FirstSequence + n);
        const quint16 crc = crc16(reinterpret_cast<const quint8 *>(m.data()), length - 2);
        m[length - 2] = char(crc & 0xFF);
        m[length - 1] = char(crc >> 8);
        good += m;
    }
    RxDecoder decoder;
    decoder.startTest();
    decoder.setMessageFormat(6, length);
    decoder.startBinaryPhase();
    decoder.blockReceived(good.data(), qsizetype(good.size()));
    decodeUntilIdle(decoder);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at + length <= noise.size(); at += length) {
        decoder.blockReceived(noise.data() + at, length);
        decodeUntilIdle(decoder);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printThroughput("telemetry decoder on noise", noise.size(), seconds);
    const RxCounters &c = decoder.counters();
    std::printf("  blocks of %d bytes; %d sync errors, %d time-outs counted by the search\n", length,
                c.syncErrors, c.timeouts);
}

} // namespace

void runTelemetryDecoderBenchmark()
{
    using namespace olvex::telemetry;
    constexpr int length = 64;
    constexpr std::size_t total = 50 * 1000 * 1000;
    constexpr int count = int(total / length);
    std::string stream;
    stream.reserve(total);
    std::string m(length, '\0');
    for (int n = 0; n < count; ++n) {
        m[0] = char((FirstSequence + n) & 0x7F);
        for (int i = 1; i < length - 2; ++i)
            m[std::size_t(i)] = char((n * 31 + i * 7) & 0xFF);
        const quint16 crc = crc16(reinterpret_cast<const quint8 *>(m.data()), length - 2);
        m[length - 2] = char(crc & 0xFF);
        m[length - 1] = char(crc >> 8);
        if (n % 100 == 99)
            m[length - 1] = char(m[length - 1] ^ 0x40);
        stream += m;
    }

    RxDecoder decoder;
    decoder.startTest();
    decoder.setMessageFormat(6, length);
    decoder.startBinaryPhase();
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at + length <= stream.size(); at += length) {
        decoder.blockReceived(stream.data() + at, length);
        for (int pass = 0; pass < 1000; ++pass) {
            const int before = decoder.readIndex();
            decoder.loopPass();
            if (decoder.readIndex() == before)
                break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printThroughput("telemetry decoder", stream.size(), seconds);
    const RxCounters &c = decoder.counters();
    std::printf("  %d of %d messages decoded, %d checksum errors, %d sync errors\n", c.decoded, count,
                c.checksumErrors, c.syncErrors);
    runNoiseBenchmark();
}

} // namespace bench
