/*
 * Implements the matcher's states: arm() picks Skipping when there is a start string and
 * Collecting otherwise. feed() runs skip() and then collect() on the rest of the chunk, and both
 * stop as soon as complete() moves the collected bytes into packet_ and goes Idle. Search is a
 * Knuth-Morris-Pratt state per pattern, so a start or end string split across chunks is still
 * found. memchr jumps over bytes that cannot begin a match.
 */
#include "comms/PacketMatcher.h"

#include <cstring>

namespace olvex::comms {

void PacketMatcher::Search::reset(const QByteArray &pattern)
{
    pattern_ = pattern;
    matched_ = 0;
    failure_.assign(std::size_t(pattern.size()), 0);
    // failure_[i] is the length of the longest proper prefix of the pattern that also ends at
    // position i. For "abab" the values are 0, 0, 1, 2.
    for (int i = 1, k = 0; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = failure_[std::size_t(k - 1)];
        if (pattern[i] == pattern[k])
            ++k;
        failure_[std::size_t(i)] = k;
    }
}

bool PacketMatcher::Search::step(char byte)
{
    // On a mismatch it falls back to the next shorter border instead of restarting. For pattern
    // "aab", after "aa" an 'a' fails against 'b', matched_ becomes failure_[1] = 1, and the 'a'
    // then matches, giving 2.
    while (matched_ > 0 && pattern_[matched_] != byte)
        matched_ = failure_[std::size_t(matched_ - 1)];
    if (pattern_[matched_] == byte)
        ++matched_;
    if (matched_ == pattern_.size()) {
        // Resetting after a full match lets the same Search be stepped again without reset().
        matched_ = 0;
        return true;
    }
    return false;
}

void PacketMatcher::arm(const PacketSettings &settings)
{
    settings_ = settings;
    collected_.clear();
    packet_.clear();
    hasPacket_ = false;
    start_.reset(settings.startString);
    end_.reset(settings.endString);
    state_ = settings.startString.isEmpty() ? State::Collecting : State::Skipping;
    // With no start string, collection starts at once, so end string and size both missing would
    // complete on nothing at every feed.
    if (state_ == State::Collecting && settings.packetSize <= 0 && settings.endString.isEmpty())
        state_ = State::Idle; // nothing could ever complete
}

void PacketMatcher::disarm()
{
    state_ = State::Idle;
    collected_.clear();
}

QByteArray PacketMatcher::takePacket()
{
    hasPacket_ = false;
    return std::exchange(packet_, QByteArray());
}

qsizetype PacketMatcher::feed(const char *data, qsizetype size)
{
    qsizetype used = 0;
    if (state_ == State::Skipping)
        used += skip(data, size);
    if (state_ == State::Collecting)
        used += collect(data + used, size - used);
    return used;
}

qsizetype PacketMatcher::skip(const char *data, qsizetype size)
{
    // The start string is non-empty whenever the state is Skipping, so its first byte exists.
    const char first = start_.pattern()[0];
    qsizetype i = 0;
    while (i < size) {
        // memchr is used only with no partial match: a partially matched pattern must see every
        // byte through step().
        if (start_.matched() == 0) {
            // Nothing partially matched: jump straight to the next candidate.
            const void *hit = std::memchr(data + i, first, std::size_t(size - i));
            if (!hit)
                return size;
            i = static_cast<const char *>(hit) - data;
        }
        if (start_.step(data[i++])) {
            state_ = State::Collecting;
            // The start string is counted into collected_ here, and collect() subtracts it again
            // when counting the size.
            if (settings_.includeStrings)
                collected_ = settings_.startString;
            // With neither an end string nor a size, the packet is the start string alone, or
            // empty when strings are excluded.
            if (settings_.packetSize <= 0 && settings_.endString.isEmpty())
                complete();
            return i;
        }
    }
    return i;
}

qsizetype PacketMatcher::collect(const char *data, qsizetype size)
{
    if (settings_.packetSize > 0) {
        // Counts only data bytes. With packetSize 4, start "$$" and strings included, collected_
        // starts at 2 bytes and wanted = 4 - 0 = 4; after 3 more bytes wanted = 4 - (5 - 2) = 1.
        const qsizetype wanted = settings_.packetSize
            - (collected_.size() - (settings_.includeStrings ? settings_.startString.size() : 0));
        const qsizetype take = std::min(size, wanted);
        collected_.append(data, take);
        if (take == wanted)
            complete();
        return take;
    }
    // The end string is non-empty here: otherwise arm() stayed Idle or skip() has already
    // completed.
    const char first = end_.pattern()[0];
    qsizetype i = 0;
    while (i < size) {
        if (end_.matched() == 0) {
            const void *hit = std::memchr(data + i, first, std::size_t(size - i));
            const qsizetype next = hit ? static_cast<const char *>(hit) - data : size;
            // Bytes before the next candidate are appended in one call rather than one by one.
            collected_.append(data + i, next - i);
            i = next;
            if (i == size)
                break;
        }
        collected_.append(data[i]);
        if (end_.step(data[i++])) {
            // Without included strings only the end string has to come off: the start string was
            // never added.
            if (!settings_.includeStrings)
                collected_.chop(settings_.endString.size());
            complete();
            // Stops at the end string so the caller gets the remaining bytes back for whatever it
            // arms next.
            break;
        }
    }
    return i;
}

void PacketMatcher::complete()
{
    // The exchange leaves collected_ empty for the next arm.
    packet_ = std::exchange(collected_, QByteArray());
    hasPacket_ = true;
    state_ = State::Idle;
}

} // namespace olvex::comms
