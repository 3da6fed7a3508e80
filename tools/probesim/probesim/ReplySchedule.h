#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace probesim {

// How replies are mangled on their way out, to mimic slow, bursty or lossy
// lines.
struct ReplyShaping {
    // Time between the command's last byte and the reply's first.
    std::chrono::milliseconds delay {0};
    // Replies are written in pieces of this many bytes; 0 writes each reply
    // in one piece.
    std::size_t pieceSize = 0;
    // Pause between two pieces of one reply.
    std::chrono::milliseconds pieceGap {0};
    // Every Nth byte of each reply (counted from 1 within that reply) is
    // lost; 0 loses nothing.
    std::size_t dropEvery = 0;
    // Line speed in bits per second (ten bits to a byte); 0 sends at once.
    // A paced piece goes out when its last byte would have crossed the line,
    // and the next piece starts no earlier than that.
    long baudRate = 0;
};

// A reply produced a line at a time while it goes out, so that a reply of
// any length needs one line of memory. Lines are asked for only when the
// previous ones have been scheduled.
class ReplyStream {
public:
    enum class Step {
        Line,  // `line` holds the next bytes
        End,   // the reply is over
        Vanish // the reply is over and the device disappears
    };
    virtual ~ReplyStream() = default;
    virtual Step next(std::string &line) = 0;
};

// Queue of reply pieces, each with the earliest time it may be written.
// Replies leave in the order they were added: one is never started before
// the previous one has been scheduled completely. Not thread-safe.
class ReplySchedule {
public:
    using Clock = std::chrono::steady_clock;

    // Queues `reply` as the answer to a command received at `received`.
    void add(std::string_view reply, Clock::time_point received, const ReplyShaping &shaping);

    // Queues a streamed reply. Splitting and dropping do not apply to it;
    // the delay and the pacing do.
    void addStream(std::unique_ptr<ReplyStream> stream, Clock::time_point received,
                   const ReplyShaping &shaping);

    // Ends every queued stream at once, with the unwritten rest of its
    // current piece; replies queued behind it move up.
    void cancelStreams();

    // True once a stream has ended with Step::Vanish.
    bool vanishRequested() const { return vanish_; }

    // When the next piece is due, or nothing when the queue is empty.
    std::optional<Clock::time_point> nextDue() const;

    // The unwritten bytes of the first piece if it is due at `now`, else empty.
    std::string_view due(Clock::time_point now) const;

    // Marks `count` bytes of the first piece as written; the queue must not
    // be empty and `count` must not exceed what due() returned.
    void consume(std::size_t count);

    bool empty() const { return pieces_.empty(); }

private:
    struct Piece {
        Clock::time_point due;
        std::string bytes;
        // Set for a stream: `bytes` is its current chunk, refilled when spent.
        std::unique_ptr<ReplyStream> stream;
        long baudRate = 0;
        bool paced = false;       // the due time allows for the line speed
        bool vanishAfter = false; // the device disappears once this piece is out
    };

    // Earliest time a piece of `size` bytes may go out when it may start at `start`.
    Clock::time_point paced(Clock::time_point start, std::size_t size, long baudRate);
    // Readies the front piece: a stream gets its next chunk (or is dropped
    // once over), and a paced piece's due time allows for the line, which is
    // only known once everything before it has been scheduled.
    void refill();

    std::deque<Piece> pieces_;
    Clock::time_point lineFree_ {};
    bool vanish_ = false;
};

} // namespace probesim
