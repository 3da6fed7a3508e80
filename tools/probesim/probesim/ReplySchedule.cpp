/*
 * Turns replies into a queue of timed pieces and hands the writer only the front piece's bytes,
 * once they are due. add() thins and splits a reply, while addStream() queues a stream whose bytes
 * are pulled later. Neither lets a piece fall due before the last one queued. Every change to the
 * front ends in refill(), which gives a front stream its next chunk and charges a front piece for
 * line time; lineFree_ carries the time the simulated line stays busy from one piece to the next.
 */
#include "probesim/ReplySchedule.h"

#include <algorithm>

namespace probesim {

namespace {

// With dropEvery 3, "ABCDEFG" loses indices 2 and 5 and keeps "ABDEG"; dropEvery 1 keeps nothing.
std::string withoutDroppedBytes(std::string_view reply, std::size_t dropEvery)
{
    if (dropEvery == 0)
        return std::string(reply);
    std::string kept;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        if ((i + 1) % dropEvery != 0)
            kept.push_back(reply[i]);
    }
    return kept;
}

} // namespace

void ReplySchedule::add(std::string_view reply, Clock::time_point received, const ReplyShaping &shaping)
{
    const std::string bytes = withoutDroppedBytes(reply, shaping.dropEvery);
    // A reply thinned to nothing queues no piece, so due() never offers an empty plain piece.
    if (bytes.empty())
        return;
    Clock::time_point due = received + shaping.delay;
    // Taking the later time keeps replies in order even when a later one has a shorter delay.
    if (!pieces_.empty())
        due = std::max(due, pieces_.back().due);
    const std::size_t pieceSize = shaping.pieceSize == 0 ? bytes.size() : shaping.pieceSize;
    // Ten bytes with pieceSize 4, gap 5 ms and delay 20 ms give pieces of 4, 4 and 2 bytes due 20,
    // 25 and 30 ms after `received`.
    for (std::size_t start = 0; start < bytes.size(); start += pieceSize) {
        if (start > 0)
            due += shaping.pieceGap;
        pieces_.push_back({due, bytes.substr(start, pieceSize), nullptr, shaping.baudRate});
    }
    refill();
}

void ReplySchedule::addStream(std::unique_ptr<ReplyStream> stream, Clock::time_point received,
                              const ReplyShaping &shaping)
{
    Clock::time_point due = received + shaping.delay;
    if (!pieces_.empty())
        due = std::max(due, pieces_.back().due);
    // The stream starts with no bytes; refill() fetches its first chunk once it reaches the front.
    pieces_.push_back({due, {}, std::move(stream), shaping.baudRate});
    refill();
}

void ReplySchedule::cancelStreams()
{
    // A cancelled stream never reaches its Vanish step, so cancelling does not make the device
    // disappear.
    std::erase_if(pieces_, [](const Piece &piece) { return piece.stream != nullptr; });
    refill();
}

ReplySchedule::Clock::time_point ReplySchedule::paced(Clock::time_point start, std::size_t size,
                                                      long baudRate)
{
    if (baudRate <= 0)
        return start;
    const auto duration = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(size) * 10.0 / double(baudRate)));
    // Starting from lineFree_ keeps back-to-back pieces from sharing line time. The result is when
    // the last byte is across, which is when the piece may go out.
    lineFree_ = std::max(start, lineFree_) + duration;
    return lineFree_;
}

void ReplySchedule::refill()
{
    // Unpaced streams go out in large chunks; paced ones a line at a time so
    // that each line arrives when it would have on a real line.
    constexpr std::size_t UnpacedChunk = 16384;
    while (!pieces_.empty() && pieces_.front().stream && pieces_.front().bytes.empty()) {
        Piece &front = pieces_.front();
        std::string line;
        ReplyStream::Step step = ReplyStream::Step::Line;
        while (front.bytes.size() < UnpacedChunk) {
            line.clear();
            step = front.stream->next(line);
            if (step != ReplyStream::Step::Line)
                break;
            front.bytes += line;
            // A paced stream takes one line per chunk, so each line gets its own arrival time.
            if (front.baudRate > 0)
                break;
        }
        if (!front.bytes.empty()) {
            front.due = paced(front.due, front.bytes.size(), front.baudRate);
            front.paced = true;
            if (step == ReplyStream::Step::Line)
                return;
            // The stream is over: its last chunk goes out as a plain piece.
            front.stream.reset();
            // The spent stream is dropped, and consume() acts on vanishAfter once this last chunk
            // is written.
            front.vanishAfter = step == ReplyStream::Step::Vanish;
            return;
        }
        // A stream that ended with no bytes left leaves at once; its Vanish is recorded here.
        vanish_ = vanish_ || step == ReplyStream::Step::Vanish;
        const Clock::time_point due = front.due;
        pieces_.pop_front();
        if (!pieces_.empty())
            pieces_.front().due = std::max(pieces_.front().due, due);
    }
    // The paced flag charges line time only once, although refill() runs after every add, cancel
    // and consume.
    if (!pieces_.empty() && !pieces_.front().stream && !pieces_.front().paced) {
        Piece &front = pieces_.front();
        front.due = paced(front.due, front.bytes.size(), front.baudRate);
        front.paced = true;
    }
}

std::optional<ReplySchedule::Clock::time_point> ReplySchedule::nextDue() const
{
    if (pieces_.empty())
        return std::nullopt;
    return pieces_.front().due;
}

std::string_view ReplySchedule::due(Clock::time_point now) const
{
    if (pieces_.empty() || pieces_.front().due > now)
        return {};
    return pieces_.front().bytes;
}

void ReplySchedule::consume(std::size_t count)
{
    Piece &front = pieces_.front();
    front.bytes.erase(0, count);
    if (!front.bytes.empty())
        return;
    // A spent stream chunk stays at the front while refill() pulls the next one.
    if (front.stream) {
        refill();
        return;
    }
    vanish_ = vanish_ || front.vanishAfter;
    pieces_.pop_front();
    refill();
}

} // namespace probesim
