#pragma once

#include "probesim/ProbeSimulator.h"

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

namespace probesim {

// Prints every command the simulator receives, one line each, "RX " followed
// by its text as received (line end excluded, blanks kept, bytes outside
// printable ASCII as \xNN), so that whoever runs the program against the
// simulator sees exactly what the probe got.
class CommandEcho {
public:
    // Watches `simulator` until destroyed; both must outlive the echo.
    CommandEcho(const ProbeSimulator &simulator, std::ostream &out);
    ~CommandEcho();
    CommandEcho(const CommandEcho &) = delete;
    CommandEcho &operator=(const CommandEcho &) = delete;

    // "RX " + the command's text, escaped as described above.
    static std::string format(const CommandRecord &command);

private:
    void run();

    const ProbeSimulator &simulator_;
    std::ostream &out_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace probesim
