// The reply matcher against a naive one that searches everything received
// since it was armed from scratch. Both get the same settings and the same
// reads and time-outs (derived from the input), are re-armed at once after
// each packet and after each time-out, as the probe jobs do, and must deliver
// the same packets and time out alike.
#include "FuzzCheck.h"

#include "comms/PacketMatcher.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using olvex::comms::PacketMatcher;
using olvex::comms::PacketSettings;

namespace {

qsizetype find(const QByteArray &haystack, const QByteArray &needle, qsizetype from)
{
    for (qsizetype i = from; i + needle.size() <= haystack.size(); ++i)
        if (std::memcmp(haystack.constData() + i, needle.constData(), std::size_t(needle.size())) == 0)
            return i;
    return -1;
}

class NaiveMatcher {
public:
    explicit NaiveMatcher(const PacketSettings &settings) : s_(settings) { }

    void rearm() { received_.clear(); }

    PacketMatcher::State state() const
    {
        if (refused())
            return PacketMatcher::State::Idle;
        if (!s_.startString.isEmpty() && find(received_, s_.startString, 0) < 0)
            return PacketMatcher::State::Skipping;
        return PacketMatcher::State::Collecting;
    }

    // Takes a read; returns the packets it completes.
    std::vector<QByteArray> receive(const QByteArray &bytes)
    {
        std::vector<QByteArray> packets;
        if (refused())
            return packets;
        received_ += bytes;
        while (const auto packet = match()) {
            packets.push_back(packet->first);
            received_ = received_.mid(packet->second);
        }
        return packets;
    }

private:
    bool refused() const { return s_.startString.isEmpty() && s_.endString.isEmpty() && s_.packetSize <= 0; }

    // The first packet in what was received, and the bytes it used up.
    std::optional<std::pair<QByteArray, qsizetype>> match() const
    {
        qsizetype data = 0;
        if (!s_.startString.isEmpty()) {
            const qsizetype at = find(received_, s_.startString, 0);
            if (at < 0)
                return std::nullopt;
            data = at + s_.startString.size();
        }
        const QByteArray start = s_.includeStrings ? s_.startString : QByteArray();
        if (s_.packetSize > 0) {
            if (received_.size() - data < s_.packetSize)
                return std::nullopt;
            return std::pair {start + received_.mid(data, s_.packetSize), data + s_.packetSize};
        }
        if (s_.endString.isEmpty())
            return std::pair {start, data};
        const qsizetype end = find(received_, s_.endString, data);
        if (end < 0)
            return std::nullopt;
        const qsizetype used = end + s_.endString.size();
        return std::pair {s_.includeStrings ? start + received_.mid(data, used - data)
                                            : received_.mid(data, end - data),
                          used};
    }

    PacketSettings s_;
    QByteArray received_;
};

// Reads input bytes in order; past the end it yields zeros.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) { }
    bool atEnd() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    QByteArray bytes(std::size_t n, bool smallAlphabet)
    {
        QByteArray out;
        for (std::size_t i = 0; i < n && !atEnd(); ++i) {
            const std::uint8_t b = byte();
            // Three letters make overlapping and repeated strings likely.
            out.append(smallAlphabet ? char('a' + b % 3) : char(b));
        }
        return out;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr std::uint8_t TimeoutEvent = 0xff;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input input(data, size);
    const std::uint8_t flags = input.byte();
    const bool smallAlphabet = flags & 2;
    PacketSettings settings;
    settings.includeStrings = flags & 1;
    const std::size_t startLength = input.byte() % 5;
    const std::size_t endLength = input.byte() % 5;
    settings.packetSize = int(input.byte() % 10) - 1;
    settings.startString = input.bytes(startLength, smallAlphabet);
    settings.endString = input.bytes(endLength, smallAlphabet);

    PacketMatcher matcher;
    matcher.arm(settings);
    NaiveMatcher naive(settings);

    while (!input.atEnd()) {
        const std::uint8_t event = input.byte();
        if (event == TimeoutEvent) {
            // The completion limit runs from the start of a match.
            const bool timesOut = matcher.state() == PacketMatcher::State::Collecting;
            FUZZ_CHECK(timesOut == (naive.state() == PacketMatcher::State::Collecting));
            if (timesOut) {
                matcher.disarm();
                matcher.arm(settings);
                naive.rearm();
            }
            continue;
        }
        const QByteArray read = input.bytes(std::size_t(event % 16) + 1, smallAlphabet);

        // As the port's handler feeds a matcher whose handler re-arms it.
        std::vector<QByteArray> packets;
        const char *rest = read.constData();
        qsizetype left = read.size();
        while (left > 0 && matcher.state() != PacketMatcher::State::Idle) {
            const qsizetype used = matcher.feed(rest, left);
            FUZZ_CHECK(used >= 0 && used <= left);
            rest += used;
            left -= used;
            if (matcher.hasPacket()) {
                FUZZ_CHECK(matcher.state() == PacketMatcher::State::Idle);
                packets.push_back(matcher.takePacket());
                matcher.arm(settings);
            } else {
                FUZZ_CHECK(left == 0);
            }
        }
        FUZZ_CHECK(packets == naive.receive(read));
        FUZZ_CHECK(matcher.state() == naive.state());
    }
    return 0;
}
