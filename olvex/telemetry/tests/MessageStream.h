#pragma once
// Binary real-time messages as the probe sends them, for the decoder tests.
#include "telemetry/RxDecoder.h"

#include <QByteArray>

namespace olvex::telemetry::test {

// One message of `length` bytes: sequence byte, time stamp little-endian,
// channel bytes (kept below 32 so that none looks like a sequence number
// under test), then the check: the XOR byte (format 5) or the CRC low byte
// first (format 6), or high byte first when `crcHighFirst`.
inline QByteArray makeMessage(int format, int length, int sequence, quint32 stamp, bool crcHighFirst = false)
{
    QByteArray m(length, '\0');
    m[0] = char(sequence & 0x7F);
    for (int i = 0; i < 4; ++i)
        m[1 + i] = char((stamp >> (8 * i)) & 0xFF);
    const int checkBytes = format == 6 ? 2 : 1;
    for (int i = 5; i < length - checkBytes; ++i)
        m[i] = char(1 + (i * 7 + sequence) % 30);
    const auto *data = reinterpret_cast<const quint8 *>(m.constData());
    if (format == 6) {
        const quint16 crc = crc16(data, std::size_t(length - 2));
        m[length - 2] = char(crcHighFirst ? crc >> 8 : crc & 0xFF);
        m[length - 1] = char(crcHighFirst ? crc & 0xFF : crc >> 8);
    } else {
        m[length - 1] = char(xorCheck(data, std::size_t(length - 1)));
    }
    return m;
}

// Messages numbered `first` (modulo 128) onwards, time stamps 100 ms apart.
inline QByteArray makeStream(int format, int length, int first, int count)
{
    QByteArray s;
    for (int n = 0; n < count; ++n)
        s += makeMessage(format, length, (first + n) % 128, quint32(1000 + 100 * n));
    return s;
}

// Decoding passes until one leaves the read position where it was.
inline void decodeUntilIdle(RxDecoder &decoder)
{
    for (int guard = 0; guard < 1000000; ++guard) {
        const int before = decoder.readIndex();
        decoder.loopPass();
        if (decoder.readIndex() == before)
            return;
    }
}

} // namespace olvex::telemetry::test
