/*
 * Keeps the reception state of the telemetry test. Blocks are copied into a fixed ring,
 * decodeMessages takes at most one message per pass from the read position, and searchSync looks
 * ahead for a window whose check bytes match once sequence is lost. The scanned stretch and the
 * rolling check let repeated searches skip positions already known not to match. blockReceived
 * shrinks or drops that stretch as new bytes land, and setMessageFormat rebuilds the rolling table
 * and forgets it. tick and noDataCheck turn the counters into rates and quality figures, and every
 * counter wraps at 32 bits through bump.
 */
#include "telemetry/RxDecoder.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace olvex::telemetry {

namespace {

// Entry i is the register after feeding byte i into a zero register: eight left shifts, XOR-ing in
// 0x1021 whenever the top bit falls out.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table {};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        table[std::size_t(i)] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> CrcTable = makeCrcTable();
static_assert(CrcTable[1] == 0x1021 && CrcTable[255] == 0x1EF0);

// Takes off one ring length at most, so it assumes a position below twice RingSize, as a ring
// position plus a step no longer than the ring always is.
int wrap(int position)
{
    return position >= RingSize ? position - RingSize : position;
}

// Positions from `from` forward to `to`, around the ring.
int distance(int from, int to)
{
    // With RingSize 102400, going from 102398 to 3 gives -102395 + 102400 = 5; equal positions
    // give 0, never a full lap.
    const int d = to - from;
    return d < 0 ? d + RingSize : d;
}

// The register's high byte XOR the input picks the table entry, which is XOR-ed with the register
// shifted left by one byte.
quint16 crcStep(quint16 crc, quint8 byte)
{
    return quint16(CrcTable[((crc >> 8) ^ byte) & 0xFF] ^ quint16(crc << 8));
}

} // namespace

// Starts from 0, so zero bytes leave a zero register unchanged; the rolling check in syncAt
// depends on this.
quint16 crc16(const quint8 *data, std::size_t size)
{
    quint16 crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = crcStep(crc, data[i]);
    return crc;
}

// Only the low byte of the index is used, so 256 reads entry 0 and -1 reads entry 255.
quint16 crc16TableEntry(int index)
{
    return CrcTable[std::size_t(index & 0xFF)];
}

quint8 xorCheck(const quint8 *data, std::size_t size)
{
    quint8 x = 0;
    for (std::size_t i = 0; i < size; ++i)
        x ^= data[i];
    return x;
}

// Any format other than 6 counts as format 5.
int minimumMessageLength(int format)
{
    return format == 6 ? 7 : 6;
}

// count must not be 0, and tick only calls this when messages is positive. Example: 5 errors in
// 100 messages give 95; no errors give 100, which the remainder by 101 leaves as 100.
qint32 qualityFigure(qint64 errors, qint64 count)
{
    const double figure = std::trunc(100.0 - 100.0 * double(errors) / double(count));
    return qint32(std::fmod(figure, 101.0));
}

// The ring is sized to RingSize once; all index arithmetic below assumes that size.
RxDecoder::RxDecoder() : ring_(RingSize, 0)
{ }

// The amount is cut to its low 32 bits first, so 2147483647 plus 1 gives -2147483648.
void RxDecoder::bump(qint32 &counter, qint64 amount)
{
    // The counters are 32-bit and wrap like the originals instead of overflowing.
    counter = qint32(quint32(counter) + quint32(quint64(amount)));
}

// forgetScan also drops the rolling check, since zeroing the ring changes every window.
void RxDecoder::startTest()
{
    counters_ = RxCounters {};
    std::fill(ring_.begin(), ring_.end(), quint8(0));
    write_ = read_ = 0;
    resync_ = false;
    expected_ = FirstSequence;
    forgetScan();
}

// Neither the expected sequence nor a pending resync is touched here.
void RxDecoder::openWindow()
{
    const RxCounters kept = counters_;
    counters_ = RxCounters {};
    counters_.transferRate = 10;
    counters_.messageTimeStamp = kept.messageTimeStamp;
    counters_.previousRate = kept.previousRate;
    std::fill(ring_.begin(), ring_.end(), quint8(0));
    write_ = read_ = 0;
    forgetScan();
}

void RxDecoder::setMessageFormat(int format, int length)
{
    // The format is settled before clamping, so format 6 with length 3 gives 7 and any format with
    // length 1000 gives 256.
    format_ = format == 6 ? 6 : 5;
    length_ = std::clamp(length, minimumMessageLength(format_), MaxMessageLength);
    // The CRC is linear: once the window has moved on by one byte, its old
    // first byte b weighs as the CRC of b followed by a window of zeros,
    // which rolling the window on takes away.
    for (int b = 0; b < 256; ++b) {
        quint16 crc = crcStep(0, quint8(b));
        for (int i = 0; i < length_ - 2; ++i)
            crc = crcStep(crc, 0);
        crcOfLeadingByte_[std::size_t(b)] = crc;
    }
    // A new length changes every window and the table, so neither the scanned stretch nor the
    // rolling check still holds.
    forgetScan();
}

void RxDecoder::forgetScan()
{
    scanFrom_ = scanTo_ = rollAt_ = -1;
}

void RxDecoder::startBinaryPhase()
{
    counters_.shownMessageLength = length_;
    resync_ = false;
    counters_.bytes = 0;
    counters_.messages = 0;
}

void RxDecoder::blockReceived(const char *data, qsizetype size)
{
    // Counts the full size, even when only the last ring's worth is kept.
    bump(counters_.bytes, size);
    // A block shorter than one message length adds bytes but no message.
    if (size >= length_)
        bump(counters_.messages, 1);
    // The windows that reach into the bytes written now must be checked
    // again; a block that laps the scanned stretch spoils all of it.
    rollAt_ = -1;
    if (scanFrom_ >= 0) {
        // The new bytes start toWrite past scanFrom_, and a window starts up to length_ - 1 before
        // any byte it covers, so the clean stretch is cut to end at toWrite - length_ + 1; e.g.
        // scanFrom_ 0, write_ 1000 and length 6 keep at most [0, 995).
        const int toWrite = distance(scanFrom_, write_);
        if (size + toWrite + length_ >= RingSize)
            forgetScan();
        else
            scanTo_ =
                wrap(scanFrom_ + std::min(distance(scanFrom_, scanTo_), std::max(0, toWrite - length_ + 1)));
    }
    const auto *bytes = reinterpret_cast<const quint8 *>(data);
    // Only the last ring's worth of a huge block can survive the laps.
    if (size > RingSize) {
        // write_ still ends at (old write_ + size) mod RingSize, as if every byte had been
        // written; e.g. write_ 0 and RingSize + 10 bytes end at 10.
        write_ = int((write_ + (size - RingSize)) % RingSize);
        bytes += size - RingSize;
        size = RingSize;
    }
    while (size > 0) {
        // Each chunk stops at the end of the ring, so a block of at most RingSize takes one or two
        // copies.
        const int chunk = int(std::min<qsizetype>(size, RingSize - write_));
        std::memcpy(ring_.data() + write_, bytes, std::size_t(chunk));
        write_ = wrap(write_ + chunk);
        bytes += chunk;
        size -= chunk;
    }
}

void RxDecoder::replyReceived(qsizetype size)
{
    bump(counters_.bytes, size);
    bump(counters_.messages, 1);
}

int RxDecoder::available() const
{
    // Equal positions read as empty, so a block that fills exactly one lap shows nothing
    // available.
    const int distance = write_ - read_;
    return distance < 0 ? distance + RingSize : distance;
}

void RxDecoder::copyCandidate(int p, quint8 *out) const
{
    // p must be a ring position; with length 6 and p = RingSize - 2, two bytes come from the end
    // and four from the start.
    const int first = std::min(length_, RingSize - p);
    std::memcpy(out, ring_.data() + p, std::size_t(first));
    if (first < length_)
        std::memcpy(out + first, ring_.data(), std::size_t(length_ - first));
}

bool RxDecoder::checkMatches(const quint8 *message, bool requireNonZero) const
{
    unsigned computed = 0;
    unsigned stored = 0;
    // Format 6 stores the CRC of all but the last two bytes, low byte first; format 5 stores the
    // XOR of all but the last byte.
    if (format_ == 6) {
        computed = crc16(message, std::size_t(length_ - 2));
        stored = unsigned(message[length_ - 2]) | (unsigned(message[length_ - 1]) << 8);
    } else {
        computed = xorCheck(message, std::size_t(length_ - 1));
        stored = message[length_ - 1];
    }
    // With requireNonZero, a zero check never matches, so zero-filled stretches cannot pass.
    if (requireNonZero && (computed == 0 || stored == 0))
        return false;
    return computed == stored;
}

void RxDecoder::decodeMessages()
{
    // A search after a loss scans from where this pass began, not from where the misses left
    // read_.
    const int start = read_;
    std::array<quint8, MaxMessageLength> message {};
    for (int i = 0;;) {
        // A pass short of one full message returns without counting anything.
        if (available() < length_)
            return;
        // While a resync is pending, a pass does one search, moves read_ one byte on and ends; the
        // flag stays set while searches fail.
        if (resync_) {
            resync_ = searchSync(start) != 0;
            read_ = wrap(read_ + 1);
            return;
        }
        // Only the low 7 bits carry the sequence, so with expected 10 a byte 10 or 138 qualifies;
        // sequences wrap from 127 to 0.
        if ((ring_[std::size_t(read_)] & 0x7F) == expected_) {
            copyCandidate(read_, message.data());
            if (checkMatches(message.data(), false)) {
                quint32 stamp = 0;
                // Bytes 1 to 4 hold the little-endian time stamp; memcpy avoids any alignment
                // demand on the buffer.
                std::memcpy(&stamp, message.data() + 1, 4);
                stamp = qFromLittleEndian(stamp);
                counters_.messageTimeStamp = qint32(stamp);
                bump(counters_.decoded, 1);
                expected_ = (expected_ + 1) % 128;
                read_ = wrap(read_ + length_);
                return;
            }
            // A checksum error is counted only when the sequence byte matched; other positions are
            // passed silently.
            bump(counters_.checksumErrors, 1);
        }
        read_ = wrap(read_ + 1);
        if (++i >= length_)
            break;
    }
    // After length_ failed positions, one sync error is counted; a search for a new start follows
    // only once some message has been decoded.
    bump(counters_.syncErrors, 1);
    if (counters_.decoded > 0)
        resync_ = searchSync(start) != 0;
}

int RxDecoder::searchSync(int p)
{
    // Nothing is written past p, so there is no window to test.
    if (p == write_)
        return 1;
    // Resume after the stretch an earlier search found empty, if it covers p.
    const bool resume = scanFrom_ >= 0 && distance(scanFrom_, p) <= distance(scanFrom_, scanTo_)
        && distance(p, scanTo_) <= distance(p, write_);
    // Otherwise the known stretch restarts, empty, at p.
    if (!resume)
        scanFrom_ = scanTo_ = p;
    int q = scanTo_;
    bool found = false;
    while (q != write_) {
        if (syncAt(q)) {
            found = true;
            break;
        }
        q = wrap(q + 1);
    }
    // The stretch now reaches q, which is the matching window when one is found. Time-outs count
    // from p even when resuming, so 20 positions at length 6 give 20 / 7 = 2.
    scanTo_ = q;
    // One time-out for every message length plus one of positions passed.
    bump(counters_.timeouts, distance(p, q) / (length_ + 1));
    if (!found)
        return 1;
    // The found window's own sequence byte becomes the expected one, so decoding follows whatever
    // sequence the stream is on.
    expected_ = ring_[std::size_t(q)] & 0x7F;
    read_ = q;
    return 0;
}

// Full computation over the window, costing one step per byte of the message.
quint16 RxDecoder::windowCheck(int p) const
{
    std::array<quint8, MaxMessageLength> message {};
    copyCandidate(p, message.data());
    return format_ == 6 ? crc16(message.data(), std::size_t(length_ - 2))
                        : xorCheck(message.data(), std::size_t(length_ - 1));
}

bool RxDecoder::syncAt(int p)
{
    // The rolled value is used only when the previous call tested p - 1 and no block or format
    // change came in between.
    const quint16 check = rollAt_ == p ? rollCheck_ : windowCheck(p);
    const auto at = [this](int position) { return ring_[std::size_t(wrap(position))]; };
    quint16 stored = 0;
    if (format_ == 6) {
        stored = quint16(at(p + length_ - 2) | (at(p + length_ - 1) << 8));
        // Stepping in the byte that enters the check span and XOR-ing out the leaving byte's
        // weight gives the CRC of the window at p + 1; for format 5, XOR-ing out the first byte
        // and in the stored byte does the same.
        rollCheck_ = quint16(crcStep(check, at(p + length_ - 2)) ^ crcOfLeadingByte_[at(p)]);
    } else {
        stored = at(p + length_ - 1);
        rollCheck_ = quint16(check ^ at(p) ^ stored);
    }
    rollAt_ = wrap(p + 1);
    // Both values must be non-zero, so a zeroed ring, whose checks and stored bytes are all 0,
    // never counts as sync.
    return check != 0 && stored != 0 && check == stored;
}

void RxDecoder::loopPass()
{
    decodeMessages();
    // Checked after every pass, so the error counters are cleared on each pass that ends with
    // decoded at exactly 1.
    if (counters_.decoded == 1) {
        counters_.timeouts = 0;
        counters_.syncErrors = 0;
        counters_.checksumErrors = 0;
    }
}

void RxDecoder::tick(bool binaryPhase)
{
    bump(counters_.elapsed, 1);
    if (!binaryPhase)
        return;
    counters_.previousRate = counters_.transferRate;
    // Messages decoded since the previous tick, with 32-bit wrap.
    counters_.transferRate = qint32(quint32(counters_.decoded) - quint32(counters_.decodedAtLastTick));
    counters_.decodedAtLastTick = counters_.decoded;
    // Example: 50 at the previous tick and 40 now give 125; a rate of 0 or below gives 0 instead
    // of dividing.
    counters_.signalQuality = counters_.transferRate > 0
        ? qint32(std::clamp(std::trunc(100.0 * counters_.previousRate / counters_.transferRate),
                            -2147483648.0, 2147483647.0))
        : 0;
    // Summed in 64 bits so the three counters cannot overflow; e.g. 10 errors in 200 messages give
    // quality 95.
    const qint64 errors = qint64(counters_.timeouts) + counters_.syncErrors + counters_.checksumErrors;
    counters_.quality = counters_.messages > 0 ? qualityFigure(errors, counters_.messages) : 0;
}

bool RxDecoder::noDataCheck()
{
    // Only full-length blocks and replies raise messages; after startBinaryPhase sets it back to
    // 0, this reads as no data until it passes the value seen at the previous check.
    const bool none = counters_.messagesAtLastCheck >= counters_.messages;
    counters_.messagesAtLastCheck = counters_.messages;
    return none;
}

} // namespace olvex::telemetry
