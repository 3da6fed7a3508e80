/*
 * Serves a simulated probe on the device's master descriptor. A service thread polls that
 * descriptor and reads the received bytes. Each byte goes either to an optional input tap or to
 * the command parser, and a recognised command is answered through a stream handler or the command
 * table. Replies are queued in a ReplySchedule and written once they are due. Configuration,
 * faults, logs and registrations sit behind mutex_, which every public setter takes, while
 * handlers and streams run outside it. lifecycle_ serialises start, stop and the reading switches,
 * and a non-blocking wake-up pipe lets other threads interrupt poll().
 */
#include "probesim/ProbeSimulator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace probesim {

namespace {

// Example: code "12" gives "\r\nER 12\r\n".
std::string acknowledgement(std::string_view code)
{
    return "\r\nER " + std::string(code) + "\r\n";
}

// Shared by STATUS, SO and the fallback for unregistered line commands. The command text is
// ignored.
std::optional<std::string> acknowledged(const Command &)
{
    return acknowledgement(kAcceptedCode);
}

// Time between the last byte of a stream that vanishes and the hang-up.
constexpr std::chrono::milliseconds kVanishLinger {100};

void closeFd(int &fd)
{
    // Setting -1 makes repeated closes harmless, so shutDown() can run after a failed or partial
    // start.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Milliseconds until `due`, rounded up so that poll() never wakes early.
int pollTimeout(std::optional<ReplySchedule::Clock::time_point> due)
{
    // -1 makes poll() wait without a limit when nothing is scheduled.
    if (!due)
        return -1;
    const auto left = *due - ReplySchedule::Clock::now();
    // A due time already passed gives 0, so poll() returns at once.
    if (left <= ReplySchedule::Clock::duration::zero())
        return 0;
    // Example: 1.2 ms left gives 2, not 1.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Bytes on the wake-up pipe: end the service, or just look again.
constexpr char kWakeToQuit = 'q';
constexpr char kWakeToLook = 'w';

} // namespace

ProbeSimulator::ProbeSimulator(Config config)
    : config_(std::move(config)),
      // Composed commands (TS, LP, ...) are acknowledged without further ado.
      table_(acknowledged)
{
    // Registered before any setter can run, so later setCommandHandler calls replace these
    // entries.
    installStandardCommands();
}

ProbeSimulator::~ProbeSimulator()
{
    stop();
}

void ProbeSimulator::installStandardCommands()
{
    table_.set(std::string(kStatusCommand), acknowledged);
    table_.set("SO", acknowledged);
    table_.set("VT", [](const Command &) { return std::optional<std::string>("\r\ncmd>"); });
    // Each handler reads identity() when the reply is built, so setFirmware and the other identity
    // setters apply to the next command. identity() takes mutex_, which handlers can do because
    // they are called with the lock released.
    table_.set("FR", [this](const Command &) { return std::optional("FR" + identity().firmware + "\r\n"); });
    table_.set("PI", [this](const Command &) -> std::optional<std::string> {
        const Identity id = identity();
        // With answersPi false, PI gets no reply at all.
        if (!id.answersPi)
            return std::nullopt;
        return "\r\nLUMEN KAROS:" + id.type + "\r\nRevision:" + id.revision + "\r\nProduct code:" + id.product
            + "\r\n";
    });
    table_.set("SN", [this](const Command &) { return std::optional("SN " + identity().serial + "\r\n"); });
}

bool ProbeSimulator::start(std::string *error)
{
    std::lock_guard lifecycle(lifecycle_);
    // An already running service is left alone. A thread that has ended by itself, after a vanish
    // or a device error, is joined by shutDown() below before the device is reopened.
    if (service_.joinable()) {
        std::lock_guard lock(mutex_);
        if (running_)
            return true;
    }
    shutDown();

    int wake[2];
    // O_NONBLOCK keeps wake() from blocking the caller, and serve() drains up to 16 wake bytes per
    // read.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error)
            *error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    if (!device_.open(linkPath(), error)) {
        // Both pipe ends are closed again, so a later start() begins from nothing.
        closeFd(wakeRead_);
        closeFd(wakeWrite_);
        return false;
    }
    // Only the service thread touches these members once it runs, so they are reset before it
    // starts. Leftovers from a previous session would otherwise leak into this one.
    parser_ = CommandParser();
    schedule_ = ReplySchedule();
    lastInput_.reset();
    stallEnd_ = {};
    {
        std::lock_guard lock(mutex_);
        devicePath_ = device_.slavePath();
        // running_ is set before the thread exists, so isRunning() is true as soon as start()
        // returns.
        running_ = true;
    }
    service_ = std::thread(&ProbeSimulator::serve, this);
    return true;
}

void ProbeSimulator::stop()
{
    std::lock_guard lifecycle(lifecycle_);
    shutDown();
}

void ProbeSimulator::vanish()
{
    stop();
}

void ProbeSimulator::shutDown()
{
    if (service_.joinable()) {
        // The quit byte makes poll() return at once, and join() waits until serve() has left its
        // loop.
        wake(kWakeToQuit);
        service_.join();
    }
    // The device is closed only after the join, because serve() reads and writes the master
    // descriptor.
    device_.close();
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
    std::lock_guard lock(mutex_);
    running_ = false;
}

bool ProbeSimulator::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

std::string ProbeSimulator::devicePath() const
{
    std::lock_guard lock(mutex_);
    return devicePath_;
}

std::string ProbeSimulator::linkPath() const
{
    std::lock_guard lock(mutex_);
    return config_.linkPath;
}

void ProbeSimulator::streamUnasked(std::unique_ptr<ReplyStream> stream, long baudRate)
{
    {
        std::lock_guard lock(mutex_);
        // Without a running service the stream is dropped.
        if (!running_)
            return;
        // Hands the stream to serve(), which picks it up at the top of its next round; the wake
        // makes that round happen now.
        unaskedStream_ = std::move(stream);
        unaskedBaud_ = baudRate;
    }
    wake(kWakeToLook);
}

void ProbeSimulator::wake(char reason) const
{
    // Retries only when interrupted by a signal.
    while (::write(wakeWrite_, &reason, 1) < 0 && errno == EINTR) { }
}

// Each round picks up a handed-over stream, polls the wake pipe and the master, and reads input
// unless reading is stopped or stalled. It then writes whatever is due. The loop ends on a quit
// byte, a poll or device error, or a requested vanish.
void ProbeSimulator::serve()
{
    const int master = device_.masterFd();
    bool writeBlocked = false;
    for (;;) {
        bool stopped = false;
        std::unique_ptr<ReplyStream> unasked;
        ReplyShaping unaskedShaping;
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock, so the rest of the round runs without it.
            stopped = readingStopped_;
            unasked = std::move(unaskedStream_);
            unaskedShaping.baudRate = unaskedBaud_;
        }
        if (unasked)
            schedule_.addStream(std::move(unasked), Clock::now(), unaskedShaping);
        const Clock::time_point now = Clock::now();
        const bool stalling = now < stallEnd_;
        // While stopped or stalled, POLLIN is left out, so unread bytes stay queued in the device.
        const bool reading = !stopped && !stalling;
        pollfd fds[2] = {
            {wakeRead_, POLLIN, 0},
            {master, static_cast<short>((reading ? POLLIN : 0) | (writeBlocked ? POLLOUT : 0)), 0},
        };
        // While a write is blocked the loop waits for POLLOUT instead of the schedule's timer,
        // since nothing more can be written yet.
        int timeout = writeBlocked ? -1 : pollTimeout(schedule_.nextDue());
        if (stalling && !stopped) {
            const int untilRead = pollTimeout(stallEnd_);
            // The stall end is added as a deadline so that reading resumes on time. Example: a
            // reply due in 50 ms and a stall ending in 20 ms give 20.
            timeout = timeout < 0 ? untilRead : std::min(timeout, untilRead);
        }
        if (::poll(fds, 2, timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0) {
            char reasons[16];
            const ssize_t count = ::read(wakeRead_, reasons, sizeof reasons);
            // Any quit byte among those read, or a failed or empty read, ends the service. Other
            // wake bytes just restart the round, so pick-ups and the reading switches take effect.
            if (count <= 0 || std::find(reasons, reasons + count, kWakeToQuit) != reasons + count)
                break;
            continue;
        }
        // Our own slave descriptor keeps the line up; a hang-up or a read
        // error here means the device itself is broken.
        const short events = fds[1].revents;
        if ((events & POLLIN) != 0) {
            // stopReading() or setReadStall() may have come while poll() waited.
            std::chrono::milliseconds readStall {0};
            {
                std::lock_guard lock(mutex_);
                // Re-checked under the lock, because the flag may have changed since the top of
                // the round.
                if (readingStopped_)
                    continue;
                readStall = config_.faults.readStall;
            }
            // A stall applies only to input that follows at least kReadStallQuiet of quiet.
            // Setting lastInput_ to the stall end means the bytes read once the stall is over do
            // not start another stall.
            const bool quietBefore = !lastInput_ || Clock::now() - *lastInput_ >= kReadStallQuiet;
            if (readStall > std::chrono::milliseconds::zero() && quietBefore) {
                // Leave it where it is; the next round reads it once the stall is over.
                stallEnd_ = Clock::now() + readStall;
                lastInput_ = stallEnd_;
            } else if (!readInput()) {
                break;
            }
        } else if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            break;
        }
        // Runs every round, even without input, so timed pieces and streams go out. False means
        // the master is full, and the next poll waits for POLLOUT.
        writeBlocked = !writeDue();
        if (schedule_.vanishRequested()) {
            // A hang-up discards what the program has not read yet: give it
            // a moment to read the last lines, as a real adapter would have
            // delivered them. stop() still ends the wait at once.
            pollfd wake {wakeRead_, POLLIN, 0};
            ::poll(&wake, 1, static_cast<int>(kVanishLinger.count()));
            // Not running from the moment the far end can see the hang-up.
            {
                std::lock_guard lock(mutex_);
                running_ = false;
            }
            // Safe from here: the lifecycle methods touch the device only
            // after this thread has ended.
            device_.close();
            break;
        }
    }
    // Also reached after a poll failure or a device error, so isRunning() turns false whenever the
    // thread ends.
    std::lock_guard lock(mutex_);
    running_ = false;
}

bool ProbeSimulator::readInput()
{
    unsigned char buffer[256];
    // At most 256 bytes are taken per round; the rest waits for the next poll.
    const ssize_t count = ::read(device_.masterFd(), buffer, sizeof buffer);
    if (count < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    const Clock::time_point at = Clock::now();
    if (count > 0)
        lastInput_ = at;
    for (ssize_t i = 0; i < count; ++i) {
        std::optional<Dispatch> dispatch;
        InputTap tap;
        ReplyShaping shaping;
        bool silent = false;
        {
            std::lock_guard lock(mutex_);
            if (config_.recordTraffic)
                received_.push_back({at, buffer[i]});
            tap = inputTap_;
            shaping = config_.faults.shaping;
            silent = config_.faults.silent;
        }
        if (std::string tapReply; tap && tap(buffer[i], tapReply)) {
            // A tap that claims the byte keeps it from the parser. When the probe is silent, the
            // tap's reply is dropped rather than delayed.
            if (!tapReply.empty() && !silent)
                schedule_.add(tapReply, at, shaping);
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            // feed() and dispatchLocked() run under mutex_, because the table, the fault counters
            // and the command log are shared with the setters.
            if (std::optional<Command> command = parser_.feed(buffer[i], table_))
                dispatch = dispatchLocked(std::move(*command), at);
        }
        if (!dispatch)
            continue;
        // Notified after commands_ was updated under the lock, so a waitForCommand() predicate
        // sees the new count.
        commandArrived_.notify_all();
        // Running streams are cancelled before this command's own reply or stream is queued, so
        // the new one survives.
        if (dispatch->stopsStreams)
            schedule_.cancelStreams();
        // A refusal, carried as fixedReply, takes precedence over a stream handler. A stream
        // handler that returns null queues nothing.
        if (dispatch->streamHandler && !dispatch->fixedReply) {
            if (std::unique_ptr<ReplyStream> stream = dispatch->streamHandler(dispatch->command))
                schedule_.addStream(std::move(stream), at, dispatch->shaping);
            continue;
        }
        std::optional<std::string> reply = dispatch->fixedReply;
        if (!reply && dispatch->handler)
            reply = dispatch->handler(dispatch->command);
        if (reply)
            schedule_.add(*reply, at, dispatch->shaping);
    }
    return true;
}

// Records the command first, so every command is logged even when it gets no reply. The checks
// then run in this order: total silence, per-command silence, refusal, stream handler, table
// handler.
ProbeSimulator::Dispatch ProbeSimulator::dispatchLocked(Command command, Clock::time_point at)
{
    commands_.push_back({at, command.name, command.text});
    // With commandLimit 1000, the 1001st command pushes out the oldest; 0 means no bound.
    if (config_.commandLimit != 0 && commands_.size() > config_.commandLimit)
        commands_.pop_front();
    Dispatch dispatch {std::move(command), std::nullopt, {}, config_.faults.shaping, {}, false};
    Faults &faults = config_.faults;
    if (faults.silent)
        return dispatch;
    const std::string &name = dispatch.command.name;
    if (const auto silenced = faults.silences.find(name); silenced != faults.silences.end()) {
        // A count of 2 silences the next two sends. The entry is then erased and the command is
        // answered again, while kAlways never counts down.
        if (silenced->second != kAlways && --silenced->second <= 0)
            faults.silences.erase(silenced);
        return dispatch;
    }
    // Set only after the silence checks, so a silenced command does not stop streams, while a
    // refused one still does.
    dispatch.stopsStreams = streamStoppers_.contains(name);
    if (const auto refused = faults.refusals.find(name); refused != faults.refusals.end()) {
        // The refused command gets "ER <code>" in place of its handler's reply.
        dispatch.fixedReply = acknowledgement(refused->second);
        return dispatch;
    }
    if (const auto stream = streamHandlers_.find(name); stream != streamHandlers_.end())
        dispatch.streamHandler = stream->second;
    else
        dispatch.handler = table_.handlerFor(name);
    return dispatch;
}

bool ProbeSimulator::writeDue()
{
    // Writes until nothing is due, returning true, or until the master would block, returning
    // false.
    for (;;) {
        const std::string_view bytes = schedule_.due(Clock::now());
        if (bytes.empty())
            return true;
        // Written and recorded under the lock: whoever has received a byte
        // finds it in sentBytes() afterwards. The write does not block.
        std::lock_guard lock(mutex_);
        const ssize_t written = ::write(device_.masterFd(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return false;
            // The line is broken; what was due is lost, as on a real cable.
            schedule_.consume(bytes.size());
            continue;
        }
        if (config_.recordTraffic) {
            const Clock::time_point at = Clock::now();
            for (ssize_t i = 0; i < written; ++i)
                sent_.push_back({at, static_cast<unsigned char>(bytes[i])});
        }
        // A partial write consumes only what went out, and the loop asks due() again for the rest.
        schedule_.consume(static_cast<std::size_t>(written));
    }
}

Identity ProbeSimulator::identity() const
{
    std::lock_guard lock(mutex_);
    return config_.identity;
}

void ProbeSimulator::setIdentity(Identity identity)
{
    std::lock_guard lock(mutex_);
    config_.identity = std::move(identity);
}

void ProbeSimulator::setFirmware(std::string text)
{
    std::lock_guard lock(mutex_);
    config_.identity.firmware = std::move(text);
}

void ProbeSimulator::setType(std::string text)
{
    std::lock_guard lock(mutex_);
    config_.identity.type = std::move(text);
}

void ProbeSimulator::setRevision(std::string text)
{
    std::lock_guard lock(mutex_);
    config_.identity.revision = std::move(text);
}

void ProbeSimulator::setProduct(std::string text)
{
    std::lock_guard lock(mutex_);
    config_.identity.product = std::move(text);
}

void ProbeSimulator::setSerial(std::string text)
{
    std::lock_guard lock(mutex_);
    config_.identity.serial = std::move(text);
}

void ProbeSimulator::setAnswersPi(bool answers)
{
    std::lock_guard lock(mutex_);
    config_.identity.answersPi = answers;
}

Faults ProbeSimulator::faults() const
{
    std::lock_guard lock(mutex_);
    return config_.faults;
}

void ProbeSimulator::setFaults(Faults faults)
{
    std::lock_guard lock(mutex_);
    config_.faults = std::move(faults);
}

// Also discards silence countdowns in progress, refusals, shaping and any read stall.
void ProbeSimulator::clearFaults()
{
    setFaults({});
}

void ProbeSimulator::setSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    config_.faults.silent = silent;
}

void ProbeSimulator::silence(const std::string &command, int times)
{
    std::lock_guard lock(mutex_);
    // times 0 removes the entry. A positive count silences that many sends, and kAlways silences
    // until changed.
    if (times == 0)
        config_.faults.silences.erase(command);
    else
        config_.faults.silences[command] = times;
}

void ProbeSimulator::refuse(const std::string &command, std::string code)
{
    std::lock_guard lock(mutex_);
    // Replaces any earlier code for this command.
    config_.faults.refusals[command] = std::move(code);
}

void ProbeSimulator::accept(const std::string &command)
{
    std::lock_guard lock(mutex_);
    config_.faults.refusals.erase(command);
}

void ProbeSimulator::setReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    config_.faults.shaping.delay = delay;
}

void ProbeSimulator::setSplit(std::size_t bytes, std::chrono::milliseconds gap)
{
    std::lock_guard lock(mutex_);
    config_.faults.shaping.pieceSize = bytes;
    config_.faults.shaping.pieceGap = gap;
}

void ProbeSimulator::setDropEvery(std::size_t n)
{
    std::lock_guard lock(mutex_);
    config_.faults.shaping.dropEvery = n;
}

void ProbeSimulator::setReadStall(std::chrono::milliseconds stall)
{
    std::lock_guard lock(mutex_);
    config_.faults.readStall = stall;
}

void ProbeSimulator::stopReading()
{
    // Holding lifecycle_ keeps the wake from reaching a pipe that start() or stop() is closing.
    std::lock_guard lifecycle(lifecycle_);
    {
        std::lock_guard lock(mutex_);
        readingStopped_ = true;
    }
    // serve() reads the flag at the top of each round, and the wake makes it look now.
    if (service_.joinable())
        wake(kWakeToLook);
}

void ProbeSimulator::resumeReading()
{
    std::lock_guard lifecycle(lifecycle_);
    {
        std::lock_guard lock(mutex_);
        readingStopped_ = false;
    }
    if (service_.joinable())
        wake(kWakeToLook);
}

void ProbeSimulator::setCommandHandler(const std::string &name, Handler handler)
{
    std::lock_guard lock(mutex_);
    // Applies to the next command dispatched, because dispatchLocked looks the handler up under
    // the same lock.
    table_.set(name, std::move(handler));
}

void ProbeSimulator::setBareWordHandler(const std::string &word, Handler handler)
{
    std::lock_guard lock(mutex_);
    table_.setBareWord(word, std::move(handler));
}

void ProbeSimulator::setInputTap(InputTap tap)
{
    std::lock_guard lock(mutex_);
    inputTap_ = std::move(tap);
}

void ProbeSimulator::setStreamHandler(const std::string &name, StreamHandler handler)
{
    std::lock_guard lock(mutex_);
    streamHandlers_[name] = std::move(handler);
}

void ProbeSimulator::setStreamStopper(const std::string &name)
{
    std::lock_guard lock(mutex_);
    streamStoppers_.insert(name);
}

std::vector<TimedByte> ProbeSimulator::receivedBytes() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<TimedByte> ProbeSimulator::sentBytes() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

std::vector<CommandRecord> ProbeSimulator::commands() const
{
    std::lock_guard lock(mutex_);
    // Copied from the deque into a vector while the lock is held.
    return {commands_.begin(), commands_.end()};
}

std::size_t ProbeSimulator::commandCount(const std::string &name) const
{
    std::lock_guard lock(mutex_);
    return countLocked(name);
}

// The caller must hold mutex_.
std::size_t ProbeSimulator::countLocked(const std::string &name) const
{
    return static_cast<std::size_t>(
        std::count_if(commands_.begin(), commands_.end(),
                      [&](const CommandRecord &record) { return record.name == name; }));
}

// Counts seen by waitForCommand() start again from zero afterwards.
void ProbeSimulator::clearLog()
{
    std::lock_guard lock(mutex_);
    received_.clear();
    sent_.clear();
    commands_.clear();
}

bool ProbeSimulator::waitForCommand(const std::string &name, std::size_t times,
                                    std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // Returns true at once if the count is already reached. Counts come from the bounded log, so
    // with a commandLimit older commands may already have dropped out.
    return commandArrived_.wait_for(lock, timeout, [&] { return countLocked(name) >= times; });
}

} // namespace probesim
