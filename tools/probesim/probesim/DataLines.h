#pragma once

#include "probesim/ReplySchedule.h"

#include <cstdint>
#include <string>

namespace probesim {

// Endless real-time data as a probe prints it in its text mode: one line of
// about 80 characters per sample (sample number, time of day and seven
// readings that drift a little from line to line), each ended by CR LF.
class DataLines : public ReplyStream {
public:
    Step next(std::string &line) override;

    // The line for sample `sample`, CR LF included.
    static std::string line(std::uint64_t sample);

private:
    std::uint64_t sample_ = 0;
};

} // namespace probesim
