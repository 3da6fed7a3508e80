#pragma once
// The probe's cast memory and the dialogue that lists and uploads it:
//
//   "MS"       -> "MS 524288 <used> 0 1 <casts> 0 0 0 0\r\n" (the fifth number counts the casts)
//   "CS n"     -> "CS n <datasets> <date> <time> \r\n", and makes cast n the current one;
//                 "\r\nER 001\r\n" when there is no cast n ("CS n 0\r\n" for an unused
//                 place below a reported count)
//   "SS"       -> "SS" + " <id>" per sensor of the current cast + "\r\n"
//   "CD n k"   -> the datasets of cast n from ordinal k (0 and 1 both mean the first)
//                 to the last, streamed one line after the other; nothing for no cast n
//   "SO"       -> ends a running stream, then "\r\nER 000\r\n"
//
// A dataset line is "CD" + ordinal as "%05d" (modulo 100000) + dataset text +
// checksum as "%03d" + "\r\n"; the checksum is the exclusive or of every byte
// from the "C" up to the checksum. Lines are generated as they go out, so a
// cast of any size costs no memory.
#include "probesim/ProbeSimulator.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace probesim {

struct CastRecord {
    int datasets = 0;
    std::vector<int> sensors {0, 1, 2};
};

// A dataset line, cast number first, ordinal second (both counted from 1).
using LineRef = std::pair<int, int>;

// Faults of the dataset stream. Counts say how many more times the fault
// strikes that line (kAlways: every time).
struct CastFaults {
    std::map<LineRef, int> badChecksums; // the line goes out with its checksum one off
    std::map<LineRef, int> droppedLines; // the line is left out, the stream goes on
    std::map<LineRef, int> stalls;       // the stream falls silent before the line
    std::optional<LineRef> vanishAt;     // the device disappears before the line
    // Random faults: each line, with this probability, goes out bad, is left
    // out or stalls the stream (one of the three, evenly); a fixed seed
    // repeats the same dialogue the same way.
    double randomRate = 0.0;
    unsigned randomSeed = 1;
};

struct CastConfig {
    std::vector<CastRecord> casts;
    CastFaults faults;
    // The count of casts the memory status reports, when it is not the true
    // one; the places past the true casts then answer "CS n 0".
    std::optional<long> reportedCasts = {};
    // Casts whose information reply announces this many datasets while the
    // stream still sends them all.
    std::map<int, int> announced = {};
};

class CastMemory {
public:
    explicit CastMemory(CastConfig config = {});

    // Answers MS, CS, SS, CD and SO on `simulator` from this memory. The
    // memory must outlive the simulator's service.
    void install(ProbeSimulator &simulator);

    void setCasts(std::vector<CastRecord> casts);
    void setFaults(CastFaults faults);
    void setReportedCasts(std::optional<long> count);
    void setAnnounced(std::map<int, int> announced);
    CastFaults faults() const;

    // The dataset text of line `ordinal` of cast `cast` with these sensors:
    // date, time and one number per sensor, blanks between, no line end.
    static std::string datasetText(int cast, int ordinal, const std::vector<int> &sensors);
    // The whole line as sent, with framing, checksum and CR LF.
    static std::string datasetLine(int cast, int ordinal, const std::vector<int> &sensors);
    // The checksum of `framed` ("CD" + ordinal + text).
    static int checksum(std::string_view framed);

    // The reply to each command (nothing where the probe stays silent).
    std::string memoryStatusReply() const;
    std::string castInfoReply(int cast);
    std::string sensorListReply() const;

private:
    class DatasetStream;
    enum class LineFate { Sent, Bad, Dropped, Stall, Vanish };

    LineFate fateOf(LineRef line);
    static bool strike(std::map<LineRef, int> &faults, LineRef line);
    std::optional<CastRecord> castLocked(int cast) const;

    mutable std::mutex mutex_;
    CastConfig config_;
    int currentCast_ = 1;
    std::mt19937 random_;
};

} // namespace probesim
