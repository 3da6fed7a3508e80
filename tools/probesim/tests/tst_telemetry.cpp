// The telemetry probe: its answers to the test's commands, the binary stream
// after "OL" with each of its faults, and "SO" ending the stream.

#include "PtyClient.h"

#include "probesim/ProbeSimulator.h"
#include "probesim/TelemetryProbe.h"

#include <gtest/gtest.h>

#include <optional>

using namespace probesim;
using namespace std::chrono_literals;

namespace {

const std::string kAccepted = "\r\nER 000\r\n";
// A message is 20 bytes, which promisedStream and the offset checks below depend on.
constexpr int kLength = 20; // 9 + 11, the default channel sizes

class TelemetrySimulator : public ::testing::Test {
protected:
    void start(TelemetryConfig config = {})
    {
        // The rate is forced to 500 whatever the caller set.
        config.ratePerSecond = 500; // 10,000 bytes a second: the tests stay short
        probe.emplace(config);
        // The probe is installed before sim.start, so its handlers are in place before the client
        // can send anything.
        probe->install(sim);
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        ASSERT_TRUE(client.open(sim.devicePath())) << sim.devicePath();
    }

    std::string ask(std::string_view command, std::size_t expectedSize)
    {
        EXPECT_TRUE(client.send(command));
        return client.read(expectedSize);
    }

    // Held in an optional because each test builds the probe from its own config inside start.
    std::optional<TelemetryProbe> probe;
    ProbeSimulator sim;
    PtyClient client;
};

// The first `count` messages as the configuration promises them, built from
// the plain message and the fault switches' own definitions.
std::string promisedStream(const TelemetryConfig &config, int count)
{
    std::string out;
    int sequence = config.firstSequence;
    for (int n = 1; n <= count; ++n) {
        // Messages are numbered from 1, and message n is stamped n*100.
        std::string m = telemetryMessage(config.format, kLength, sequence, std::uint32_t(n * 100));
        if (config.corruptEvery > 0 && n % config.corruptEvery == 0)
            m.back() = char(m.back() ^ 0x40);
        if (config.dropByteEvery > 0 && n % config.dropByteEvery == 0)
            m.erase(2, 1);
        out += m;
        // After message sequenceGapAt the sequence skips one number, and it wraps at 128. With
        // firstSequence 120, messages carry 120 to 127, then 0.
        sequence = (sequence + (n == config.sequenceGapAt ? 2 : 1)) % 128;
    }
    return out;
}

// CRC-16 with polynomial 0x1021, starting at 0, most significant bit first and with no final XOR;
// the check value is asserted below.
std::uint16_t crcXmodem(const std::string &bytes)
{
    std::uint16_t crc = 0;
    for (const char c : bytes) {
        crc ^= std::uint16_t(static_cast<unsigned char>(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

} // namespace

TEST(TelemetryMessages, SequenceStampAndCheckBytes)
{
    const std::string five = telemetryMessage(5, 10, 130, 0x04030201);
    ASSERT_EQ(five.size(), 10u);
    // The sequence byte keeps the low 7 bits, so 130 becomes 2. The stamp 0x04030201 follows, low
    // byte first.
    EXPECT_EQ(five.substr(0, 5), std::string("\x02\x01\x02\x03\x04", 5)); // 130 keeps its low 7 bits
    unsigned char x = 0;
    for (int i = 0; i < 9; ++i)
        x ^= static_cast<unsigned char>(five[std::size_t(i)]);
    // In format 5 the last byte is the XOR of the nine before it.
    EXPECT_EQ(static_cast<unsigned char>(five[9]), x);

    ASSERT_EQ(crcXmodem("123456789"), 0x31C3); // the parameters' check value
    const std::string six = telemetryMessage(6, 11, 47, 0);
    ASSERT_EQ(six.size(), 11u);
    const std::uint16_t crc = crcXmodem(six.substr(0, 9));
    EXPECT_EQ(static_cast<unsigned char>(six[9]), crc & 0xFF) << "low byte first";
    EXPECT_EQ(static_cast<unsigned char>(six[10]), crc >> 8);
}

TEST_F(TelemetrySimulator, AnswersTheTestsCommands)
{
    start();
    EXPECT_EQ(ask("\x14", kAccepted.size()), kAccepted);
    EXPECT_EQ(ask("DF 06\n", 7), "DF 06\r\n");
    // SS is asked before CA because its reply lists the two channels used next, 4 and 17.
    EXPECT_EQ(ask("SS\n", 9), "SS 4 17\r\n");
    // The fifth token is the channel's size in bytes.
    EXPECT_EQ(ask("CA 17\n", 16), "CA 17 0 1 11 0\r\n");
    EXPECT_EQ(ask("CA 4\n", 14), "CA 4 0 1 9 0\r\n");
    EXPECT_EQ(ask("RB\n", 6), "RB 1\r\n");
    // One reply for both of the test's VT matchers: "ER" … "\r\n" and "ER" … "000".
    const std::string vt = ask("VT\n", 14);
    EXPECT_EQ(vt, "\r\nER 000\r\ncmd>");
    const std::size_t er = vt.find("ER");
    ASSERT_NE(er, std::string::npos);
    EXPECT_NE(vt.find("\r\n", er), std::string::npos);
    EXPECT_NE(vt.find("000", er), std::string::npos);
    EXPECT_EQ(probe->messageLength(), kLength);
}

TEST_F(TelemetrySimulator, FormatFiveRefusesDf06AndTakesDf05)
{
    TelemetryConfig config;
    config.format = 5;
    start(config);
    // In format 5, DF 06 is refused with code 002.
    EXPECT_EQ(ask("DF 06\n", 10), "\r\nER 002\r\n");
    EXPECT_EQ(ask("DF 05\n", 7), "DF 05\r\n");
}

struct StreamCase {
    const char *name;
    TelemetryConfig config;
};

class TelemetryStream : public TelemetrySimulator, public ::testing::WithParamInterface<StreamCase> { };

TEST_P(TelemetryStream, CarriesExactlyThePromisedBytes)
{
    const TelemetryConfig config = GetParam().config;
    start(config);
    const std::string promised = kAccepted + promisedStream(config, 25);
    // The OL acknowledgement comes first, then the first 25 messages exactly as promisedStream
    // builds them.
    EXPECT_EQ(ask("OL\n", promised.size()), promised);
}

// Starts from the default config, sets the format, then lets tweak change the rest.
StreamCase streamCase(const char *name, int format, auto &&tweak)
{
    StreamCase c {name, {}};
    c.config.format = format;
    tweak(c.config);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TelemetryStream,
    ::testing::Values(streamCase("Format5", 5, [](TelemetryConfig &) {}),
                      streamCase("Format6", 6, [](TelemetryConfig &) {}),
                      streamCase("CorruptEvery7", 5, [](TelemetryConfig &c) { c.corruptEvery = 7; }),
                      streamCase("CorruptEvery10Crc", 6, [](TelemetryConfig &c) { c.corruptEvery = 10; }),
                      streamCase("DropByteEvery10", 6, [](TelemetryConfig &c) { c.dropByteEvery = 10; }),
                      streamCase("SequenceGapAt3", 5, [](TelemetryConfig &c) { c.sequenceGapAt = 3; }),
                      streamCase("FirstSequence120Wraps", 6,
                                 [](TelemetryConfig &c) { c.firstSequence = 120; }),
                      streamCase("AllAtOnce", 5,
                                 [](TelemetryConfig &c) {
                                     // Message 12 is both corrupted (every 4th) and shortened
                                     // (every 6th), and the sequence skips after message 9.
                                     c.firstSequence = 0;
                                     c.corruptEvery = 4;
                                     c.dropByteEvery = 6;
                                     c.sequenceGapAt = 9;
                                 })),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(TelemetrySimulator, PromisedFaultsChangeOnlyTheirMessages)
{
    // The expectations themselves: a corrupted message differs from the
    // plain one in its last byte only, a short one lacks its third byte.
    TelemetryConfig plain;
    TelemetryConfig faulty;
    faulty.corruptEvery = 3;
    faulty.dropByteEvery = 5;
    const std::string a = promisedStream(plain, 5);
    const std::string b = promisedStream(faulty, 5);
    // Five 20-byte messages give 100 bytes; message 5 is shortened by one, so 99 remain.
    ASSERT_EQ(b.size(), a.size() - 1);
    EXPECT_EQ(b.substr(0, 2 * kLength), a.substr(0, 2 * kLength));
    EXPECT_EQ(b.substr(2 * kLength, kLength - 1), a.substr(2 * kLength, kLength - 1));
    // Message 3 differs only in its last byte, at index 59.
    EXPECT_NE(b[3 * kLength - 1], a[3 * kLength - 1]);
    EXPECT_EQ(b.substr(4 * kLength, 2), a.substr(4 * kLength, 2));
    // Message 5 starts at 80 in both streams; after its first two bytes, b continues where a
    // resumes one byte later.
    EXPECT_EQ(b.substr(4 * kLength + 2), a.substr(4 * kLength + 3));
}

TEST_F(TelemetrySimulator, SilentLinkAcknowledgesAndSendsNothing)
{
    TelemetryConfig config;
    config.silentLink = true;
    start(config);
    EXPECT_EQ(ask("OL\n", kAccepted.size()), kAccepted);
    // After the acknowledgement, no stream byte arrives within 300 ms.
    EXPECT_EQ(client.read(1, 300ms), "");
    EXPECT_EQ(ask("VT\n", 14), "\r\nER 000\r\ncmd>");
}

TEST_F(TelemetrySimulator, SoEndsTheStream)
{
    start();
    const std::string head = kAccepted + promisedStream({}, 3);
    ASSERT_EQ(ask("OL\n", head.size()), head);
    ASSERT_TRUE(client.send("SO\n"));
    // Whatever was under way comes out, then the acknowledgement, then quiet.
    std::string tail;
    // Reads until 200 ms pass with no byte arriving.
    for (std::string more; !(more = client.read(4096, 200ms)).empty();)
        tail += more;
    ASSERT_GE(tail.size(), kAccepted.size());
    EXPECT_EQ(tail.substr(tail.size() - kAccepted.size()), kAccepted);
    const std::string streamed = tail.substr(0, tail.size() - kAccepted.size());
    // The bytes streamed after SO carry on exactly from where the three messages read above ended.
    EXPECT_EQ(streamed, promisedStream({}, 200).substr(3 * kLength, streamed.size()));
    // Fewer than 200 messages' worth arrived, so the stream stopped.
    EXPECT_LT(streamed.size(), 200u * kLength) << "the stream went on after SO";
    EXPECT_EQ(sim.commandCount("SO"), 1u);
    EXPECT_EQ(ask("VT\n", 14), "\r\nER 000\r\ncmd>");
}
