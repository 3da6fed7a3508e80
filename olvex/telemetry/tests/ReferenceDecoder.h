#pragma once
// The decoding pass and the sync search written the plain way, position by
// position, as the reception test defines them: the yardstick for RxDecoder's
// faster search. Only the check a search makes at a position is remembered,
// and only until the next block arrives, since the ring does not change
// in between.
#include "telemetry/RxDecoder.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace olvex::telemetry::test {

class ReferenceDecoder {
public:
    ReferenceDecoder(int format, int length) : format_(format), length_(length), ring_(RingSize, 0) { }

    void blockReceived(const QByteArray &block)
    {
        for (const char byte : block) {
            ring_[std::size_t(write_)] = quint8(byte);
            write_ = (write_ + 1) % RingSize;
        }
        ++block_;
    }

    void loopPass()
    {
        decodeMessages();
        if (c.decoded == 1)
            c.timeouts = c.syncErrors = c.checksumErrors = 0;
    }

    void decodeUntilIdle()
    {
        for (;;) {
            const int before = read_;
            loopPass();
            if (read_ == before)
                return;
        }
    }

    RxCounters c;
    int read_ = 0;
    int write_ = 0;
    int expected_ = FirstSequence;
    bool resync_ = false;

private:
    int available() const { return (write_ - read_ + RingSize) % RingSize; }

    std::vector<quint8> candidate(int p) const
    {
        std::vector<quint8> m(std::size_t(length_), 0);
        for (int i = 0; i < length_; ++i)
            m[std::size_t(i)] = ring_[std::size_t((p + i) % RingSize)];
        return m;
    }

    // The check value and the stored check bytes of the candidate at p.
    std::pair<unsigned, unsigned> checks(int p) const
    {
        const std::vector<quint8> m = candidate(p);
        if (format_ == 6)
            return {crc16(m.data(), std::size_t(length_ - 2)),
                    unsigned(m[std::size_t(length_ - 2)]) | (unsigned(m[std::size_t(length_ - 1)]) << 8)};
        return {xorCheck(m.data(), std::size_t(length_ - 1)), m[std::size_t(length_ - 1)]};
    }

    bool syncAt(int p)
    {
        if (checkedInBlock_[std::size_t(p)] != block_) {
            const auto [x, stored] = checks(p);
            matches_[std::size_t(p)] = x != 0 && stored != 0 && x == stored;
            checkedInBlock_[std::size_t(p)] = block_;
        }
        return matches_[std::size_t(p)];
    }

    void decodeMessages()
    {
        const int start = read_;
        for (int i = 0;;) {
            if (available() < length_)
                return;
            if (resync_) {
                resync_ = searchSync(start) != 0;
                read_ = (read_ + 1) % RingSize;
                return;
            }
            if ((ring_[std::size_t(read_)] & 0x7F) == expected_) {
                const auto [x, stored] = checks(read_);
                if (x == stored) {
                    const std::vector<quint8> m = candidate(read_);
                    c.messageTimeStamp = qint32(qFromLittleEndian<quint32>(m.data() + 1));
                    ++c.decoded;
                    expected_ = (expected_ + 1) % 128;
                    read_ = (read_ + length_) % RingSize;
                    return;
                }
                ++c.checksumErrors;
            }
            read_ = (read_ + 1) % RingSize;
            if (++i >= length_)
                break;
        }
        ++c.syncErrors;
        if (c.decoded > 0)
            resync_ = searchSync(start) != 0;
    }

    int searchSync(int p)
    {
        for (int k = 0;;) {
            if (p == write_)
                return 1;
            if (syncAt(p)) {
                expected_ = ring_[std::size_t(p)] & 0x7F;
                read_ = p;
                return 0;
            }
            p = (p + 1) % RingSize;
            if (++k > length_) {
                k = 0;
                ++c.timeouts;
            }
        }
    }

    int format_;
    int length_;
    std::vector<quint8> ring_;
    // The search's result at each position, and the block it was found in.
    std::vector<bool> matches_ = std::vector<bool>(RingSize, false);
    std::vector<int> checkedInBlock_ = std::vector<int>(RingSize, -1);
    int block_ = 0;
};

} // namespace olvex::telemetry::test
