#pragma once
// When a command that talks to the probe is refused, and with which text.
// Each rule returns the refusal ("Error", stop icon, for the caller to show)
// or nothing when the command may go ahead.
#include "probe/ProbeJob.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace olvex::probe {

// A probe job needs the port open.
std::optional<QString> jobRefusal(ProbeJob job, bool portOpen);

// The unattended-cast window needs an identified probe of a type that
// supports it (not 411, 412 or 413).
std::optional<QString> unattendedCastRefusal(int probeType);

// Cast upload needs the port open and, on a 412, firmware 7.1 or later.
// `fwVersionText` is read with the locale's decimal separator; a text that is
// not a number throws text::ConversionError.
std::optional<QString> castUploadRefusal(bool portOpen, int probeType, const QByteArray &fwVersionText);

// The telemetry test needs the port open.
std::optional<QString> telemetryRefusal(bool portOpen);

} // namespace olvex::probe
