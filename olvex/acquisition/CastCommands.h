#pragma once
// The unattended-cast commands: validation of the window's fields and the
// command lines handed to the probe job, with no widget in sight.
//
// Each send takes the texts of a page's fields (8-bit, exactly as the fields
// hold them: a blank hour digit of a time mask is a blank) and the states of
// its boxes, and yields a CastSend: what to write into the probe record, and
// either a refusal to show or the go-ahead to start the job. Values go into
// the command unchanged, separated by one blank, and every line ends with one
// line feed.
#include "common/Messages.h"
#include "probe/JobCommand.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace olvex::probe {
class CURRENTPROBE;
}

namespace olvex::acquisition {

// A check that failed: the message, and the object name of the field to focus
// (empty: none).
struct Refusal {
    Message message;
    QString focus;
};

struct CastSend {
    // What the send sets; what is unset stays as the probe record has it. A
    // Linear profile refused at its end condition has set its LP line and
    // cleared PreCommandPending already.
    std::optional<QByteArray> command;
    std::optional<QByteArray> preCommand;
    std::optional<std::uint8_t> preCommandPending;
    // Set: show it and start nothing.
    std::optional<Refusal> refusal;

    bool accepted() const { return !refusal.has_value(); }
    // Of a refused send: stores command, pre-command and flag that are set
    // into the record; leaves the others.
    void storeInto(probe::CURRENTPROBE &probe) const;
    // Of an accepted send: what job 40 is handed, with what is unset left to
    // the record.
    probe::JobCommand jobCommand() const;
};

struct LinearProfileFields {
    QByteArray pressureStep = "1.0";
    QByteArray samples = "1";
    bool endCondition = false;
    bool dbar = false;
    bool ms = false;
    QByteArray triggerPressure = "0.1";
    QByteArray triggerConductivity = "0.01";
};

struct TimedFields {
    QByteArray start;    // hh:mm:ss
    QByteArray interval; // hh:mm:ss.t, sent without a check
    QByteArray samples = "1";
    QByteArray maximum = "2000"; // sent without a check
    bool switchOff = false;
};

struct ContinuousFields {
    QByteArray timeout = "125";
};

struct ConditionalFields {
    bool pressure = false;
    bool temperature = false;
    bool conductivity = false;
    QByteArray monitoring; // hh:mm:ss
    QByteArray sampleRate = "125";
    QByteArray trigger = "100.2"; // sent without a check
};

struct BurstFields {
    QByteArray first;         // hh:mm:ss
    QByteArray interval;      // hh:mm:ss
    QByteArray cycles = "10"; // sent without a check
    QByteArray datasets = "1";
    QByteArray samplingRate = "125";
};

// "LP step samples", preceded by "UE mode pressure conductivity" when the end
// condition is used.
CastSend linearProfileSend(const LinearProfileFields &fields);
// "TA start interval samples maximum switch-off".
CastSend timedSend(const TimedFields &fields);
// "CO timeout".
CastSend continuousSend(const ContinuousFields &fields);
// "CN monitoring sensor trigger rate".
CastSend conditionalSend(const ConditionalFields &fields);
// "BU first interval cycles datasets rate".
CastSend burstSend(const BurstFields &fields);

// The locale's time conversion of a time field: hours, minutes and optional
// seconds (and fraction) separated by the locale's time separator, blanks
// before and after the time allowed (a blank first hour digit among them),
// none inside it. Milliseconds since midnight, or nothing.
std::optional<int> parseTimeOfDay(const QByteArray &text);

// An edited masked field with a required digit left blank: "Invalid input
// value" (the application's exception display), focusing `field`.
Refusal incompleteField(const QString &field);

// The time field `text` must be a time of day of at least `minimumMs`. A text
// that does not convert is refused with the conversion's own message, a
// shorter time with "Invalid value"; both "Error", stop icon, focusing
// `field`.
std::optional<Refusal> CheckMinimumTime(const QByteArray &text, const QString &field, int minimumMs);

// The timed interval "hh:mm:ss.t" carries tenths only below one second:
// unless the text contains "00:00:00.", its tenths digit (index 9) becomes
// "0". Shorter texts are returned as they are.
QString withTenthsRule(const QString &interval);

} // namespace olvex::acquisition
