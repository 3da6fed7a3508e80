// The telemetry reception decoder on fuzzed deliveries. The input chooses the
// format, the message length, how a stream of well-formed messages is cut
// into blocks, where decoding passes run and which bytes get corrupted (or
// replaces the stream by noise after two good messages). Oracles: positions stay in the ring and
// the reader never overtakes the writer; nothing is decoded beyond what
// arrived; an uncorrupted stream is decoded whole, without a single error,
// however it was cut.
#include "FuzzCheck.h"
#include "telemetry/RxDecoder.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

using namespace olvex::telemetry;

namespace {

std::vector<quint8> message(int format, int length, int sequence, quint32 stamp)
{
    std::vector<quint8> m(std::size_t(length), 0);
    m[0] = quint8(sequence & 0x7F);
    qToLittleEndian(stamp, m.data() + 1);
    const int checkBytes = format == 6 ? 2 : 1;
    for (int i = 5; i < length - checkBytes; ++i)
        m[std::size_t(i)] = quint8(i * 37 + sequence * 11);
    if (format == 6) {
        const quint16 crc = crc16(m.data(), std::size_t(length - 2));
        m[std::size_t(length - 2)] = quint8(crc & 0xFF);
        m[std::size_t(length - 1)] = quint8(crc >> 8);
    } else {
        m[std::size_t(length - 1)] = xorCheck(m.data(), std::size_t(length - 1));
    }
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int format = (data[0] & 1) ? 6 : 5;
    const bool raw = (data[0] & 2) != 0;
    const int length =
        minimumMessageLength(format) + data[1] % (MaxMessageLength - minimumMessageLength(format) + 1);
    const int count = 1 + data[2] % 200;
    data += 3;
    size -= 3;

    std::vector<quint8> stream;
    if (raw) {
        // Two good messages, so that lost synchronisation is searched for,
        // then the input repeated into 64 KB of noise: a search that re-checks
        // old positions costs seconds here, and the run's -timeout (see
        // scripts/fuzz.sh) reports it.
        for (int n = 0; n < 2; ++n) {
            const auto m = message(format, length, FirstSequence + n, quint32(n));
            stream.insert(stream.end(), m.begin(), m.end());
        }
        for (std::size_t i = 0; size > 0 && i < 64 * 1024; ++i)
            stream.push_back(quint8(data[i % size] ^ (i / size)));
    } else {
        for (int n = 0; n < count; ++n) {
            const auto m = message(format, length, FirstSequence + n, quint32(n) * 100u);
            stream.insert(stream.end(), m.begin(), m.end());
        }
    }
    if (stream.size() >= std::size_t(RingSize))
        return 0;

    RxDecoder decoder;
    decoder.startTest();
    decoder.setMessageFormat(format, length);
    decoder.startBinaryPhase();

    bool corrupted = raw;
    std::size_t sent = 0;
    std::size_t op = 0;
    auto check = [&] {
        FUZZ_CHECK(decoder.writeIndex() == int(sent));
        FUZZ_CHECK(decoder.readIndex() >= 0 && decoder.readIndex() <= decoder.writeIndex());
        const RxCounters &c = decoder.counters();
        FUZZ_CHECK(c.decoded >= 0 && std::size_t(c.decoded) * std::size_t(length) <= sent);
        FUZZ_CHECK(c.checksumErrors >= 0 && c.syncErrors >= 0 && c.timeouts >= 0);
        FUZZ_CHECK(c.bytes == qint32(sent));
    };
    while (sent < stream.size()) {
        const quint8 command = op < size && !raw ? data[op] : quint8(0x40 + op % 64);
        ++op;
        if ((command & 0xC0) == 0xC0 && !raw) {
            // Corrupt one byte not yet delivered.
            const std::size_t at = sent + std::size_t(command & 0x3F) * 3;
            if (at < stream.size()) {
                stream[at] ^= quint8(1 + (command & 0x0F));
                corrupted = true;
            }
            continue;
        }
        const std::size_t block = std::min<std::size_t>(stream.size() - sent, 1 + (command & 0x3F) * 5);
        decoder.blockReceived(reinterpret_cast<const char *>(stream.data() + sent), qsizetype(block));
        sent += block;
        check();
        for (int pass = 0; pass < (command >> 6) + 1; ++pass) {
            decoder.loopPass();
            check();
        }
    }
    for (int guard = 0; guard < RingSize; ++guard) {
        const int before = decoder.readIndex();
        decoder.loopPass();
        check();
        if (decoder.readIndex() == before)
            break;
    }
    if (!corrupted) {
        const RxCounters &c = decoder.counters();
        FUZZ_CHECK(c.decoded == count);
        FUZZ_CHECK(c.checksumErrors == 0 && c.syncErrors == 0 && c.timeouts == 0);
        FUZZ_CHECK(c.messageTimeStamp == (count - 1) * 100);
        FUZZ_CHECK(decoder.readIndex() == decoder.writeIndex());
    }
    return 0;
}
