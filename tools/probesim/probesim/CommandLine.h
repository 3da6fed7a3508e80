#pragma once

#include "probesim/CastMemory.h"
#include "probesim/ProbeSimulator.h"
#include "probesim/Replug.h"

#include <optional>
#include <string>
#include <vector>

namespace probesim {

struct CommandLine {
    Config config;
    CastConfig casts;
    bool help = false;
    // Print every received command line on standard output (see CommandEcho).
    bool showCommands = false;
    // Act as a probe behind a telemetry link, streaming binary real-time data
    // in this format (5 or 6) after "OL"; replaces the cast commands.
    std::optional<int> telemetryFormat;
    // Stream real-time data lines unasked at this line speed from the start
    // (see DataLines); set, the command record is bounded.
    std::optional<long> streamLinesBaud;
    // Pulling the device and plugging it back in.
    ReplugPlan replug;
};

// Commands kept for the record while data lines stream.
inline constexpr std::size_t kStreamingCommandLimit = 1000;

// Reads the switches that follow the program name (see usageText()).
// Returns nothing and describes the first bad switch in *error (when not
// null) if the arguments cannot be used.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string> &args, std::string *error);

std::string usageText();

} // namespace probesim
