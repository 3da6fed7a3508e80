#pragma once
// The reception side of the telemetry test without any window: the ring that
// collects the probe's binary real-time messages, the decoding pass over it,
// the search for a lost synchronisation and the figures of the one-second
// tick. Everything is fed by calls (blocks, time-outs, ticks) so that it can
// run on any byte stream.
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace olvex::telemetry {

inline constexpr int RingSize = 102400;
inline constexpr int MaxMessageLength = 256;
inline constexpr int FirstSequence = 47;

// CRC-16 with polynomial 0x1021, initial value 0, no reflection, no final XOR.
quint16 crc16(const quint8 *data, std::size_t size);
// Entry `index` of the byte-wise table behind crc16().
quint16 crc16TableEntry(int index);
// Exclusive or of every byte.
quint8 xorCheck(const quint8 *data, std::size_t size);

// The shortest message a format can carry: sequence byte, time stamp and
// check bytes (6 for format 5, 7 for format 6).
int minimumMessageLength(int format);

// 100 - 100 * errors / count, truncated toward zero, then the remainder of
// division by 101 with the sign of the dividend (so -150 gives -49).
qint32 qualityFigure(qint64 errors, qint64 count);

// The reception counters as the window shows them and the report lists them.
struct RxCounters {
    qint32 elapsed = 0;
    qint32 shownMessageLength = 0;
    qint32 bytes = 0;
    qint32 messages = 0;
    qint32 decoded = 0;
    qint32 transferRate = 0;
    qint32 messageTimeStamp = 0;
    qint32 checksumErrors = 0;
    qint32 timeouts = 0;
    qint32 syncErrors = 0;
    qint32 quality = 0;
    qint32 signalQuality = 0;
    // Bookkeeping of the tick and of the no-data check.
    qint32 previousRate = 0;
    qint32 decodedAtLastTick = 0;
    qint32 messagesAtLastCheck = 0;
};

class RxDecoder {
public:
    RxDecoder();

    // Start of a reception test: every counter to 0 (the transfer rate too),
    // ring zeroed, both positions 0, expected sequence 47, no search pending.
    void startTest();
    // Opening of the window: counters to 0 except the transfer rate (10) and
    // the time stamp, previous rate and expected sequence, which stay; ring
    // zeroed and both positions 0.
    void openWindow();

    // Message geometry used by the decoding pass. `length` must lie between
    // minimumMessageLength(format) and MaxMessageLength; `format` is 5 or 6.
    void setMessageFormat(int format, int length);
    int format() const { return format_; }
    int messageLength() const { return length_; }

    // Start of the binary phase: the shown length takes the message length,
    // bytes and messages counted so far (the negotiation replies) are
    // dropped, no search pending.
    void startBinaryPhase();

    // A block delivered by the block matcher: counted, then appended to the
    // ring (overwriting whatever the decoder has not consumed yet).
    void blockReceived(const char *data, qsizetype size);
    // The block matcher timed out: its partial block is gone.
    void blockTimedOut() { bump(counters_.timeouts, 1); }
    // A negotiation reply of `size` bytes (counted like the probe's text).
    void replyReceived(qsizetype size);
    // A negotiation command timed out.
    void replyTimedOut() { bump(counters_.timeouts, 1); }

    // One decoding pass over the ring, exactly as the test defines it.
    void decodeMessages();
    // One pass of the binary-phase loop: a decoding pass, then the error
    // counters are cleared while only the first message has been decoded
    // (the misses before the first message are not held against the link).
    void loopPass();
    // Searches from ring position `p` up to the write position for a window
    // of one message length whose check bytes are non-zero and match. On
    // success the read position and the expected sequence take it: 0;
    // otherwise 1. Every message length plus one of positions passed counts
    // one time-out.
    //
    // Positions already found not to match stay so until a block rewrites a
    // byte of their window, so a search that starts inside the stretch an
    // earlier one scanned checks only the positions beyond it: on a noisy
    // link each pass would otherwise re-check everything up to the write
    // position, and the cost would grow with the square of the noise.
    int searchSync(int p);

    // The one-second tick: elapsed seconds, and in the binary phase the
    // transfer rate and both quality figures.
    void tick(bool binaryPhase);
    // The three-second no-data check: true when no block arrived since the
    // previous check.
    bool noDataCheck();

    const RxCounters &counters() const { return counters_; }
    RxCounters &counters() { return counters_; }
    const std::vector<quint8> &ring() const { return ring_; }
    int writeIndex() const { return write_; }
    int readIndex() const { return read_; }
    int expectedSequence() const { return expected_; }
    bool resyncPending() const { return resync_; }

private:
    static void bump(qint32 &counter, qint64 amount);
    int available() const;
    // Copies the message length of bytes from ring position `p` (wrapping).
    void copyCandidate(int p, quint8 *out) const;
    bool checkMatches(const quint8 *message, bool requireNonZero) const;
    // The search's test of the window at `p` (non-zero check bytes that
    // match), rolling the check over from the previous position when it can.
    bool syncAt(int p);
    quint16 windowCheck(int p) const;
    // The positions scanned by earlier searches no longer count.
    void forgetScan();

    std::vector<quint8> ring_;
    int write_ = 0;
    int read_ = 0;
    int expected_ = FirstSequence;
    bool resync_ = false;
    int format_ = 5;
    int length_ = 6;
    RxCounters counters_;

    // Positions [scanFrom_, scanTo_) (around the ring) do not match; none
    // known when scanFrom_ is negative.
    int scanFrom_ = -1;
    int scanTo_ = -1;
    // The check computed over the window at rollAt_ (none when negative),
    // and what the first byte of a format 6 window adds to its CRC.
    int rollAt_ = -1;
    quint16 rollCheck_ = 0;
    std::array<quint16, 256> crcOfLeadingByte_ {};
};

} // namespace olvex::telemetry
