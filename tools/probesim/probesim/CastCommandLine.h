#pragma once
// The switches that fill the simulated cast memory and pick its faults.

#include "probesim/CastMemory.h"

#include <string>
#include <string_view>

namespace probesim {

// True when `name` ("--cast", ...) is one of the cast switches.
bool isCastSwitch(std::string_view name);

// Applies the cast switch `name` with `value`; false when the value is bad.
// --baud sets the pacing of every reply in `config`.
bool applyCastSwitch(std::string_view name, std::string_view value, CastConfig &casts, Config &config);

// Their lines of the --help text.
std::string castUsageText();

} // namespace probesim
