/*
 * Echoes received commands from a background thread that wakes every 100 ms, reads the simulator's
 * command list and prints the entries it has not printed yet. The destructor sets stopping_, wakes
 * the thread and joins it, and one last pass catches commands that arrived in the meantime.
 */
#include "probesim/CommandEcho.h"

#include <chrono>
#include <cstdio>

namespace probesim {

namespace {

constexpr std::chrono::milliseconds kPollInterval {100};

} // namespace

CommandEcho::CommandEcho(const ProbeSimulator &simulator, std::ostream &out)
    : simulator_(simulator), out_(out), thread_([this] { run(); })
{ }

CommandEcho::~CommandEcho()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
}

std::string CommandEcho::format(const CommandRecord &command)
{
    std::string line = "RX ";
    for (const unsigned char c : command.text) {
        // Bytes outside 0x20 to 0x7E are escaped, so a tab prints as \x09 and a carriage return as
        // \x0D.
        if (c >= 0x20 && c < 0x7F) {
            line += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            line += escaped;
        }
    }
    return line;
}

void CommandEcho::run()
{
    std::size_t printed = 0;
    const auto printNew = [&] {
        const std::vector<CommandRecord> commands = simulator_.commands();
        // clearLog() starts the list afresh.
        if (commands.size() < printed)
            printed = 0;
        for (; printed < commands.size(); ++printed)
            out_ << format(commands[printed]) << std::endl;
    };
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, kPollInterval, [this] { return stopping_; }))
        printNew();
    // What arrived since the last look is printed too.
    printNew();
}

} // namespace probesim
