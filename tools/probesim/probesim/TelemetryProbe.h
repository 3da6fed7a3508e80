#pragma once
// The probe's side of the telemetry test: the identification and status
// commands it cycles through, the channel list and channel sizes, and after
// "OL" a stream of binary real-time messages (format 5 or 6) until "SO",
// with faults on request.

#include "probesim/ProbeSimulator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace probesim {

struct TelemetryConfig {
    int format = 6;                    // 6: "DF 06" accepted; 5: it is refused, "DF 05" accepted
    std::vector<int> channels {4, 17}; // channel numbers of the SS reply
    std::vector<int> sizes {9, 11};    // bytes of each channel (their sum is the message length)
    int ratePerSecond = 10;            // messages per second, paced by the line speed
    int firstSequence = 47;
    int corruptEvery = 0;    // every Nth message gets a wrong check byte
    int dropByteEvery = 0;   // every Nth message loses its third byte
    int sequenceGapAt = 0;   // after message N one sequence number is skipped
    bool silentLink = false; // "OL" is acknowledged, then nothing comes
};

// The message bytes (sequence, time stamp, channel data, check) for tests.
std::string telemetryMessage(int format, int length, int sequence, std::uint32_t stamp);

class TelemetryProbe {
public:
    explicit TelemetryProbe(TelemetryConfig config = {});

    // Installs the telemetry commands (replacing VN, DF, MS, RS, RT, RB, SS,
    // CA, OL and VT) and paces replies so that the stream keeps its rate.
    void install(ProbeSimulator &simulator);

    int messageLength() const;

private:
    class Stream;
    TelemetryConfig config_;
};

} // namespace probesim
