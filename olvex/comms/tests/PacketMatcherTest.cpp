/*
 * Tests PacketMatcher: arm prepares it with a PacketSettings, feed consumes bytes until a packet
 * is complete, and hasPacket and takePacket hand the packet over. Each row of a table of MatchCase
 * entries is fed at every split of its stream into two chunks, to show that the result does not
 * depend on how reads are cut. Further tests cover byte-by-byte feeding, the matcher staying idle
 * after one packet, and settings that leave nothing to wait for.
 */
#include "comms/PacketMatcher.h"

#include <gtest/gtest.h>

#include <vector>

using olvex::comms::PacketMatcher;
using olvex::comms::PacketSettings;

namespace {

// In the rows, settings read as start string, end string, packet size, and whether the start and
// end strings stay in the packet.
struct MatchCase {
    const char *name;
    PacketSettings settings;
    QByteArray stream;
    QByteArray packet;    // expected delivery
    QByteArray remainder; // bytes left unconsumed after it
};

// Makes gtest print only the case name when a parameter fails.
void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << c.name;
}

// Feeds `stream` split into two chunks at `split`, returning the packet (or an
// empty array) and what was left unconsumed.
std::pair<QByteArray, QByteArray> feedSplit(const MatchCase &c, qsizetype split)
{
    PacketMatcher m;
    m.arm(c.settings);
    QByteArray rest;
    // Split 0 gives an empty first chunk and a split equal to the size gives an empty second
    // chunk, so both single-chunk feeds are covered too.
    const QByteArray parts[] = {c.stream.left(split), c.stream.mid(split)};
    for (const QByteArray &part : parts) {
        // A complete packet leaves the matcher taking nothing more, so later chunks go straight to
        // the remainder, as a reader would keep them for the next matcher.
        if (m.hasPacket()) {
            rest += part;
            continue;
        }
        const qsizetype used = m.feed(part.constData(), part.size());
        // feed returns how many bytes it took; for example "ER 0 00 0000" fed whole returns 11,
        // leaving "0".
        rest += part.mid(used);
    }
    return {m.hasPacket() ? m.takePacket() : QByteArray(), rest};
}

const std::vector<MatchCase> &cases()
{
    static const std::vector<MatchCase> all = {
        {"AcknowledgementIncluded", {"ER", "000", 0, true}, "\r\nER 000\r\n", "ER 000", "\r\n"},
        {"FirmwareExcluded", {"FR", "\r\n", 0, false}, "xxFR 9.0\r\ncmd>", " 9.0", "cmd>"},
        {"PromptSplitStrings", {"cm", "d>", 0, true}, "\r\ncmd>", "cmd>", ""},
        {"OverlappingStart", {"ER", "000", 0, true}, "EEER 000", "ER 000", ""},
        {"OverlappingEnd", {"ER", "000", 0, true}, "ER 0 00 0000", "ER 0 00 000", "0"},
        {"RepeatedPrefixStart", {"aab", "!", 0, false}, "aaaabX!", "X", ""},
        {"RefusalNeverCompletes", {"ER", "000", 0, true}, "\r\nER 003\r\n", "", ""},
        {"TypeFromIdentityBlock",
         {"LUMEN KAROS:", "\r", 0, false},
         "\r\nLUMEN KAROS: 427Qx\r\nRevision: 8.0\r\n",
         " 427Qx",
         "\nRevision: 8.0\r\n"},
        {"FixedSizeBlockAnyByte", {"", "", 4, true}, "\x01\x02\x03\x04\x05", "\x01\x02\x03\x04", "\x05"},
        {"FixedSizeAfterStart", {"SS", "", 3, false}, "..SSabcdef", "abc", "def"},
        {"HighBytesKept", {"SN ", "\r\n", 0, false}, "SN \xe9\x80\xff\r\n", "\xe9\x80\xff", ""},
        {"StartStringAlone", {"cmd>", "", 0, true}, "\r\ncmcmd> x", "cmd>", " x"},
    };
    return all;
}

class PacketMatcherSplits : public ::testing::TestWithParam<MatchCase> { };

} // namespace

TEST_P(PacketMatcherSplits, SameResultAtEverySplitPosition)
{
    const MatchCase &c = GetParam();
    const QByteArray &expectedPacket = c.packet;
    for (qsizetype split = 0; split <= c.stream.size(); ++split) {
        const auto [packet, rest] = feedSplit(c, split);
        EXPECT_EQ(packet, expectedPacket) << "split at " << split;
        // A case that never completes is checked only for the missing packet, since the table does
        // not fix what its matcher leaves.
        if (!expectedPacket.isEmpty()) {
            EXPECT_EQ(rest, c.remainder) << "split at " << split;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, PacketMatcherSplits, ::testing::ValuesIn(cases()),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(PacketMatcher, ByteByByteFeedMatchesWholeFeed)
{
    PacketMatcher m;
    m.arm({"Product code:", "\r", 0, false});
    const QByteArray stream = "Product cod Product code: 427Qx\r\n";
    qsizetype i = 0;
    // One byte per call, stopping once a packet is complete, so i counts exactly the bytes
    // consumed and the "\n" after the "\r" end string stays unread.
    while (i < stream.size() && !m.hasPacket())
        i += m.feed(stream.constData() + i, 1);
    EXPECT_EQ(m.takePacket(), " 427Qx");
    EXPECT_EQ(m.state(), PacketMatcher::State::Idle);
    EXPECT_EQ(stream.mid(i), "\n");
}

TEST(PacketMatcher, DoesNotRearmItselfAndRearmDropsPartialData)
{
    PacketMatcher m;
    m.arm({"ER", "000", 0, true});
    const QByteArray two = "ER 000ER 000";
    const qsizetype used = m.feed(two.constData(), two.size());
    // "ER 000" is six bytes: the matcher stops at the end of the first packet.
    EXPECT_EQ(used, 6);
    EXPECT_EQ(m.feed(two.constData() + used, two.size() - used), 0) << "idle matcher consumes nothing";

    m.arm({"ER", "000", 0, true});
    m.feed("ER 0", 4);
    m.arm({"ER", "000", 0, true});
    m.feed("00", 2);
    EXPECT_FALSE(m.hasPacket()) << "a re-armed matcher starts afresh";
}

TEST(PacketMatcher, WithoutEndStringOrSizeThePacketEndsWithTheStartString)
{
    PacketMatcher m;
    m.arm({"cm", "", 0, false});
    EXPECT_EQ(m.feed("\r\nc", 3), 3);
    // Only "m" is needed to complete "cm", so "d>" is left for the caller; the packet is empty
    // because the strings are excluded.
    EXPECT_EQ(m.feed("md>", 3), 1);
    ASSERT_TRUE(m.hasPacket());
    EXPECT_EQ(m.takePacket(), "");
    EXPECT_EQ(m.state(), PacketMatcher::State::Idle);

    m.arm({"", "", 0, true});
    EXPECT_EQ(m.state(), PacketMatcher::State::Idle) << "nothing to wait for: refused";
    EXPECT_EQ(m.feed("abc", 3), 0);
    EXPECT_FALSE(m.hasPacket());
}
