/*
 * Exercises RxDecoder, the receive-side decoder of fixed-length telemetry messages, through its
 * public steps. Each test readies a decoder with startTest, setMessageFormat and startBinaryPhase
 * in that order. It feeds bytes with blockReceived and drives decoding with loopPass,
 * decodeMessages or the helper decodeUntilIdle before reading the counters. Clean streams from
 * makeStream check decoding, sequence tracking, rates and the ring's end, and faulted streams
 * check checksum, sync and search counts. A noise suite compares every counter with
 * test::ReferenceDecoder fed the same deliveries, and tick tests check the per-second rate and
 * quality figures.
 */
#include "telemetry/RxDecoder.h"
#include "MessageStream.h"
#include "ReferenceDecoder.h"

#include <random>

#include <QString>

#include <gtest/gtest.h>

namespace olvex::telemetry {
namespace {

using test::decodeUntilIdle;
using test::makeMessage;
using test::makeStream;

// Readies a decoder for binary data, with the format and length fixed before the binary phase
// begins.
RxDecoder decoderFor(int format, int length)
{
    RxDecoder decoder;
    decoder.startTest();
    decoder.setMessageFormat(format, length);
    decoder.startBinaryPhase();
    return decoder;
}

// Hands all bytes over as one block, then decodes until the helper finds nothing more to do, so
// the counters are final when it returns.
void deliver(RxDecoder &decoder, const QByteArray &bytes)
{
    decoder.blockReceived(bytes.constData(), bytes.size());
    decodeUntilIdle(decoder);
}

TEST(Checks, CrcIsXmodem)
{
    // Entry 1 holds the polynomial 0x1021 itself, and the nine ASCII digits are the usual CRC-16
    // check input; the XOR check of 1, 2 and 4 is 7.
    EXPECT_EQ(crc16TableEntry(1), 0x1021);
    EXPECT_EQ(crc16TableEntry(255), 0x1EF0);
    const QByteArray check("123456789");
    EXPECT_EQ(crc16(reinterpret_cast<const quint8 *>(check.constData()), 9), 0x31C3);
    EXPECT_EQ(xorCheck(reinterpret_cast<const quint8 *>("\x01\x02\x04"), 3), 0x07);
}

// The figures fit 100 minus 100 × first / second, truncated toward zero, then taken modulo 101
// with the dividend's sign; the last case expects this in floating point, since 2e9 × 100 does not
// fit in 32 bits.
TEST(Checks, QualityFigures)
{
    EXPECT_EQ(qualityFigure(5, 3), -66); // 100 - 166.7
    EXPECT_EQ(qualityFigure(5, 2), -49); // -150 modulo 101, sign of the dividend
    EXPECT_EQ(qualityFigure(1, 14), 92); // 100 - 7.14, truncated
    EXPECT_EQ(qualityFigure(0, 7), 100);
    EXPECT_EQ(qualityFigure(2, 2), 0);
    EXPECT_EQ(qualityFigure(2000000000, 1), qint32(std::fmod(std::trunc(100.0 - 2e11), 101.0)));
}

// Format number and message length in bytes for one instance of the clean-stream suite.
struct Geometry {
    int format;
    int length;
};

class CleanStream : public ::testing::TestWithParam<Geometry> { };

TEST_P(CleanStream, DecodesFromTheFirstMessageAt47)
{
    const auto [format, length] = GetParam();
    RxDecoder decoder = decoderFor(format, length);
    deliver(decoder, makeStream(format, length, FirstSequence, 200));
    const RxCounters &c = decoder.counters();
    // All 200 decode, since the stream starts at FirstSequence, the number the decoder waits for.
    EXPECT_EQ(c.decoded, 200);
    // These tests expect stamps to start at 1000 and rise by 100 per message, so the 200th carries
    // 1000 + 100 × 199 = 20900.
    EXPECT_EQ(c.messageTimeStamp, 1000 + 100 * 199);
    EXPECT_EQ(c.checksumErrors + c.syncErrors + c.timeouts, 0);
    // Sequence numbers wrap at 128: with FirstSequence 47, (47 + 200) % 128 = 119.
    EXPECT_EQ(decoder.expectedSequence(), (FirstSequence + 200) % 128);
}

TEST_P(CleanStream, WaitsForSequence47AndForgetsTheMissesBefore)
{
    const auto [format, length] = GetParam();
    RxDecoder decoder = decoderFor(format, length);
    // Messages 40 to 46, none of them the awaited first number, then 47 in a second block; each
    // temporary stream lives until its call returns.
    decoder.blockReceived(makeStream(format, length, 40, 7).constData(), 7 * length);
    decoder.blockReceived(makeStream(format, length, 47, 1).constData(), length);
    // Seven passes: each of 40..46 costs one sync error while nothing has been decoded.
    for (int pass = 0; pass < 7; ++pass)
        decoder.loopPass();
    EXPECT_EQ(decoder.counters().syncErrors, 7);
    EXPECT_EQ(decoder.counters().decoded, 0);
    // Once 48..57 follow, 47 and its ten successors decode (11), and the earlier sync errors are
    // cleared.
    deliver(decoder, makeStream(format, length, 48, 10));
    EXPECT_EQ(decoder.counters().decoded, 11);
    EXPECT_EQ(decoder.counters().syncErrors, 0);
}

TEST_P(CleanStream, SteadyTenPerSecond)
{
    const auto [format, length] = GetParam();
    RxDecoder decoder = decoderFor(format, length);
    const QByteArray stream = makeStream(format, length, FirstSequence, 50);
    // One message per block and per pass, ten between ticks, so each tick sees ten new decoded
    // messages.
    for (int second = 0; second < 5; ++second) {
        for (int n = 0; n < 10; ++n) {
            decoder.blockReceived(stream.constData() + (second * 10 + n) * length, length);
            decoder.loopPass();
        }
        decoder.tick(true);
    }
    const RxCounters &c = decoder.counters();
    // Five ticks give elapsed 5; a steady rate of 10 gives signal quality 100, and no errors give
    // quality 100.
    EXPECT_EQ(c.elapsed, 5);
    EXPECT_EQ(c.transferRate, 10);
    EXPECT_EQ(c.signalQuality, 100);
    EXPECT_EQ(c.quality, 100);
    EXPECT_EQ(c.messages, 50);
    EXPECT_EQ(c.bytes, 50 * length);
}

TEST_P(CleanStream, EverySplitIntoTwoDeliveriesDecodesTheSame)
{
    const auto [format, length] = GetParam();
    const QByteArray stream = makeStream(format, length, FirstSequence, 6);
    // cut runs from 0 to the size inclusive, so an empty first delivery, an empty second one and
    // every cut inside a message are covered.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        RxDecoder decoder = decoderFor(format, length);
        deliver(decoder, stream.left(cut));
        deliver(decoder, stream.mid(cut));
        EXPECT_EQ(decoder.counters().decoded, 6) << "cut at " << cut;
        // 1500 is the sixth message's stamp, 1000 + 100 × 5.
        EXPECT_EQ(decoder.counters().messageTimeStamp, 1500) << "cut at " << cut;
        EXPECT_EQ(decoder.counters().checksumErrors, 0) << "cut at " << cut;
    }
}

// A length that does not divide the ring, so that messages straddle its end.
TEST_P(CleanStream, AcrossTheRingEnd)
{
    const auto [format, length] = GetParam();
    // Stays within MaxMessageLength: the maximum shrinks by 3, and any other length grows by 7, so
    // 10 becomes 17 and 40 becomes 47.
    const int odd = length == MaxMessageLength ? length - 3 : length + 7;
    RxDecoder decoder = decoderFor(format, odd);
    // Close to three ring sizes of bytes, so writing passes the ring's end more than once.
    const int count = 3 * RingSize / odd;
    const QByteArray stream = makeStream(format, odd, FirstSequence, count);
    for (int n = 0; n < count; ++n) {
        decoder.blockReceived(stream.constData() + n * odd, odd);
        decoder.loopPass();
    }
    EXPECT_EQ(decoder.counters().decoded, count);
    EXPECT_EQ(decoder.counters().syncErrors, 0);
}

// Instance names come from format and length, such as F5L10 or F6L256.
INSTANTIATE_TEST_SUITE_P(Formats, CleanStream,
                         ::testing::Values(Geometry {5, 10}, Geometry {6, 10}, Geometry {5, 40},
                                           Geometry {6, 256}),
                         [](const auto &testCase) {
                             // Not "F" + std::string: GCC 12 for Windows warns of an overlap there.
                             return QStringLiteral("F%1L%2")
                                 .arg(testCase.param.format)
                                 .arg(testCase.param.length)
                                 .toStdString();
                         });

TEST(Faults, OneOffCheckByteThenSearchFindsTheNextMessage)
{
    RxDecoder decoder = decoderFor(5, 10);
    QByteArray stream = makeStream(5, 10, FirstSequence, 6);
    // Flips bit 6 of byte 29, the last byte of the third message, numbered 49.
    stream[2 * 10 + 9] = char(stream[2 * 10 + 9] ^ 0x40); // message 49
    deliver(decoder, stream);
    const RxCounters &c = decoder.counters();
    EXPECT_EQ(c.decoded, 5); // 47, 48, 50, 51, 52
    // One checksum error where 49 starts, and one sync error when the slide over its bytes ends;
    // 50 is found next, so only 49 is lost.
    EXPECT_EQ(c.checksumErrors, 1);
    EXPECT_EQ(c.syncErrors, 1);
    EXPECT_EQ(c.timeouts, 0);
}

TEST(Faults, OneOffCheckByteOfTheFirstMessage)
{
    RxDecoder decoder = decoderFor(5, 10);
    QByteArray stream = makeStream(5, 10, FirstSequence, 3);
    // Corrupts the last byte of the first message, 47.
    stream[9] = char(stream[9] ^ 0x40);
    decoder.blockReceived(stream.constData(), stream.size());
    decoder.loopPass();
    EXPECT_EQ(decoder.counters().checksumErrors, 1);
    EXPECT_EQ(decoder.counters().syncErrors, 1);
    EXPECT_EQ(decoder.readIndex(), 10);    // slid one byte at a time over the whole message
    EXPECT_FALSE(decoder.resyncPending()); // nothing decoded yet: no search
}

TEST(Faults, CrcHighByteFirstNeverDecodes)
{
    RxDecoder decoder = decoderFor(6, 12);
    QByteArray stream;
    // Each message is built with makeMessage's last argument set; the test expects no message to
    // pass the check, and at least one checksum error.
    for (int n = 0; n < 20; ++n)
        stream += makeMessage(6, 12, FirstSequence + n, quint32(n), true);
    deliver(decoder, stream);
    EXPECT_EQ(decoder.counters().decoded, 0);
    EXPECT_GE(decoder.counters().checksumErrors, 1);
}

TEST(Faults, PendingSearchSkipsTheMessageItFinds)
{
    const int length = 10;
    RxDecoder decoder = decoderFor(5, length);
    QByteArray stream = makeStream(5, length, FirstSequence, 5); // 47..51
    // Byte 19 is the last byte of message 48.
    stream[length + 9] = char(stream[length + 9] ^ 0x40);        // 48 corrupt
    // 47, corrupt 48, and 49 without its check byte: the search runs dry.
    deliver(decoder, stream.left(3 * length - 1));
    // The search cannot finish with 49 incomplete, so it stays pending; only 47 has decoded.
    EXPECT_TRUE(decoder.resyncPending());
    EXPECT_EQ(decoder.counters().decoded, 1);
    // Zeroed so the expectations below count only what follows the rest of the stream.
    decoder.counters().syncErrors = 0;
    decoder.counters().checksumErrors = 0;
    // Plain decoding passes: the loop would clear the errors while one
    // message only has been decoded.
    const QByteArray rest = stream.mid(3 * length - 1);
    decoder.blockReceived(rest.constData(), rest.size());
    // With the rest of 49 and all of 50 and 51 present, the pending search finds 49 at offset 20
    // and steps one byte past it, to 2 × 10 + 1 = 21.
    decoder.decodeMessages();
    EXPECT_EQ(decoder.readIndex(), 2 * length + 1);
    for (int pass = 0; pass < 5; ++pass)
        decoder.decodeMessages();
    const RxCounters &c = decoder.counters();
    EXPECT_EQ(c.decoded, 3); // 47, 50, 51: 49 was found, then stepped over
    // One sync error, from the slide that starts one byte into 49.
    EXPECT_EQ(c.syncErrors, 1);
    // 1400 is message 51's stamp, 1000 + 100 × 4.
    EXPECT_EQ(c.messageTimeStamp, 1400);
}

TEST(Faults, LostSyncWithoutAnyDecodedMessageNeverSearches)
{
    RxDecoder decoder = decoderFor(5, 10);
    // Messages 0..19 never include 47, so none decodes.
    deliver(decoder, makeStream(5, 10, 0, 20));
    EXPECT_EQ(decoder.counters().decoded, 0);
    EXPECT_EQ(decoder.counters().syncErrors, 19); // the last message has no successor to slide into
    EXPECT_EQ(decoder.counters().timeouts, 0);
}

// Good messages, then line noise (a megabyte, less where the plain reading
// would take long) with a few messages of random numbers spliced in, so that
// the search sometimes finds one: the counters are exactly those of the
// plain, position-by-position reading.
struct NoiseCase {
    int format;
    int length;
    int block; // bytes per delivery; 0: all the noise at once
    int kilobytes = 1024;
};

class Noise : public ::testing::TestWithParam<NoiseCase> { };

TEST_P(Noise, CountsAsThePlainReadingDoes)
{
    const auto [format, length, block, kilobytes] = GetParam();
    // Seeded from the case, so each case sees the same bytes on every run.
    std::mt19937 random(std::uint32_t(format * 1000 + length + block));
    QByteArray noise(kilobytes * 1024, '\0');
    for (char &byte : noise)
        byte = char(random() & 0xFF);
    // Splices a whole message with a random sequence number and random content every 3000 to 7999
    // bytes, while it fits inside the noise.
    for (int at = 3000; at + length < noise.size(); at += 3000 + int(random() % 5000))
        noise.replace(at, length, makeMessage(format, length, int(random() % 128), random()));

    RxDecoder decoder = decoderFor(format, length);
    test::ReferenceDecoder reference(format, length);
    const auto deliverBoth = [&](const QByteArray &bytes) {
        deliver(decoder, bytes);
        reference.blockReceived(bytes);
        reference.decodeUntilIdle();
    };
    // Two, since the loop clears the error counters while one only is decoded.
    deliverBoth(makeStream(format, length, FirstSequence, 2));
    ASSERT_EQ(decoder.counters().decoded, 2);
    // block 0 means all the noise in one delivery.
    const int step = block > 0 ? block : int(noise.size());
    for (int at = 0; at < noise.size(); at += step)
        deliverBoth(noise.mid(at, step));

    const RxCounters &c = decoder.counters();
    // Summed in 64 bits so that three large counters cannot overflow.
    EXPECT_GT(qint64(c.syncErrors) + c.checksumErrors + c.timeouts, 0) << "the noise went unnoticed";
    EXPECT_EQ(c.decoded, reference.c.decoded);
    EXPECT_EQ(c.checksumErrors, reference.c.checksumErrors);
    EXPECT_EQ(c.syncErrors, reference.c.syncErrors);
    EXPECT_EQ(c.timeouts, reference.c.timeouts);
    EXPECT_EQ(c.messageTimeStamp, reference.c.messageTimeStamp);
    // Besides the counters, the read position, the awaited number and the pending-search flag must
    // match the reference's own fields.
    EXPECT_EQ(decoder.readIndex(), reference.read_);
    EXPECT_EQ(decoder.expectedSequence(), reference.expected_);
    EXPECT_EQ(decoder.resyncPending(), reference.resync_);
}

// Delivery sizes equal to the message length, smaller (7), larger (1000) and all at once; the
// 230-byte case with blocks uses 256 KiB.
INSTANTIATE_TEST_SUITE_P(Deliveries, Noise,
                         ::testing::Values(NoiseCase {5, 10, 10}, NoiseCase {6, 230, 230, 256},
                                           NoiseCase {6, 20, 20}, NoiseCase {6, 230, 0}, NoiseCase {5, 40, 0},
                                           NoiseCase {6, 64, 7}, NoiseCase {5, 256, 1000}),
                         [](const auto &testCase) {
                             const NoiseCase &n = testCase.param;
                             return "Format" + std::to_string(n.format) + "Length" + std::to_string(n.length)
                                 + "Block" + std::to_string(n.block);
                         });

TEST(Ticks, RatesAndQualityFromTheCounters)
{
    RxDecoder decoder;
    decoder.startTest();
    RxCounters &c = decoder.counters();
    c.messages = 3;
    c.timeouts = 2;
    c.syncErrors = 2;
    c.checksumErrors = 1;
    c.decoded = 20;
    c.transferRate = 10;
    c.decodedAtLastTick = 15;
    // Five errors (2 + 2 + 1) over three messages give qualityFigure(5, 3) = -66; the rate is 20
    // decoded minus 15 at the last tick.
    decoder.tick(true);
    EXPECT_EQ(c.quality, -66);
    EXPECT_EQ(c.transferRate, 5);
    EXPECT_EQ(c.signalQuality, 200); // a falling rate: more than 100
    // Nothing decoded since, so both the rate and the signal figure fall to 0.
    decoder.tick(true);
    EXPECT_EQ(c.transferRate, 0);
    EXPECT_EQ(c.signalQuality, 0);
    // elapsed counts all three ticks.
    decoder.tick(false);
    EXPECT_EQ(c.elapsed, 3);
    EXPECT_EQ(c.previousRate, 5); // outside the binary phase only the seconds count
}

TEST(Ticks, NoDataCheck)
{
    RxDecoder decoder = decoderFor(5, 10);
    // No bytes yet, so no data; a block in between clears it for one check only, and the next
    // check again finds nothing new.
    EXPECT_TRUE(decoder.noDataCheck());
    decoder.blockReceived(makeMessage(5, 10, 47, 0).constData(), 10);
    EXPECT_FALSE(decoder.noDataCheck());
    EXPECT_TRUE(decoder.noDataCheck());
}

TEST(Lifecycle, OpeningKeepsWhatTheWindowKeeps)
{
    RxDecoder decoder = decoderFor(5, 10);
    deliver(decoder, makeStream(5, 10, FirstSequence, 3));
    decoder.tick(true);
    decoder.tick(true);
    decoder.openWindow();
    const RxCounters &c = decoder.counters();
    // After three decoded messages and two ticks, openWindow is expected to leave the rate at 10
    // and keep message 49's stamp (1200), previousRate 3 and the awaited number 50, while the
    // decoded count, write position and ring restart at zero.
    EXPECT_EQ(c.transferRate, 10);
    EXPECT_EQ(c.messageTimeStamp, 1200);
    EXPECT_EQ(c.previousRate, 3);
    EXPECT_EQ(c.decoded, 0);
    EXPECT_EQ(decoder.expectedSequence(), 50);
    EXPECT_EQ(decoder.writeIndex(), 0);
    EXPECT_EQ(decoder.ring()[0], 0);
}

} // namespace
} // namespace olvex::telemetry
