/*
 * Turns the raw bytes of the unattended-cast fields into probe command lines, stopping at the
 * first check that fails. Each of the five send functions runs its checks inside guarded, which
 * turns a NotANumber thrown by decimal or integer into the exception-display refusal while keeping
 * whatever the CastSend already holds. Time fields go through parseTimeOfDay, which uses the
 * current locale's time separator, and command lines are built by line. The resulting CastSend
 * then feeds either the probe record or the job through its two members.
 */
#include "acquisition/CastCommands.h"

#include "common/Text.h"
#include "probe/CurrentProbe.h"

#include <QLocale>
#include <QRegularExpression>

namespace olvex::acquisition {

namespace {

// The rate bounds are inclusive, and the "Sample Rate" message spells out 125 and 10000 in its
// text, so changing them means changing that text too.
constexpr int SecondMs = 1000;
constexpr int MinimumMonitoringMs = 5 * SecondMs;
constexpr int LowestRate = 125;
constexpr int HighestRate = 10000;
constexpr int MostDatasets = 1024;

// A number field that does not convert ends the send with the application's
// standard exception display, focusing nothing.
struct NotANumber {
    // decimal and integer throw this and only guarded catches it, so they may only run inside a
    // guarded check.
    text::ConversionError error;
};

Refusal refusal(const QString &title, MessageIcon icon, const QString &text, const QString &focus = {})
{
    return Refusal {Message {title, icon, text}, focus};
}

Refusal error(const QString &text, const QString &focus)
{
    return refusal(QStringLiteral("Error"), MessageIcon::Stop, text, focus);
}

Refusal warning(const QString &text, const QString &focus = {})
{
    return refusal(QStringLiteral("Warning"), MessageIcon::Exclamation, text, focus);
}

Refusal rateOutOfRange(const QString &focus)
{
    return refusal(QStringLiteral("Sample Rate"), MessageIcon::Exclamation,
                   QStringLiteral("Sampling rate must range between 125 and 10000"), focus);
}

Refusal conversionFailed(const text::ConversionError &failure)
{
    return refusal(ApplicationTitle, MessageIcon::Stop, QString::fromUtf8(failure.what()));
}

// The probe reads its decimals with "." whatever the user's locale, and gets
// the field's text unchanged: the field is read the same way, so that what
// passes the check is what the probe understands.
double decimal(const QByteArray &field)
{
    // Accepts an optional sign, then digits with an optional point or a point followed by digits,
    // then an optional exponent, with white space around: " 1.", ".5" and "-2e3" pass, while "1,5"
    // fails in every locale.
    static const QRegularExpression pointNumber(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!pointNumber.match(text::fromCp1252(field)).hasMatch())
        throw NotANumber {text::ConversionError(
            QStringLiteral("'%1' is not a valid floating point value").arg(text::fromCp1252(field)).toStdString())};
    return field.trimmed().toDouble();
}

int integer(const QByteArray &field)
{
    try {
        // text::toInt's ConversionError is rewrapped so that guarded catches it like a decimal
        // failure.
        return text::toInt(text::fromCp1252(field));
    } catch (const text::ConversionError &failure) {
        throw NotANumber {failure};
    }
}

bool inRateRange(int value)
{
    // Both ends are allowed: 125 and 10000 pass, while 124 and 10001 do not.
    return value >= LowestRate && value <= HighestRate;
}

QByteArray line(std::initializer_list<QByteArray> fields)
{
    // Fields are joined with one blank and the line is closed with a line feed: {"CO", "125"}
    // gives "CO 125\n".
    QByteArray joined;
    for (const QByteArray &field : fields) {
        if (!joined.isEmpty())
            joined.append(' ');
        joined.append(field);
    }
    return joined.append('\n');
}

// Runs the checks of one send; a number that does not convert becomes the
// refusal of the application's exception display, keeping what was stored.
template <typename Checks> CastSend guarded(Checks checks)
{
    // The send starts empty. A check that stores a command and then meets a bad number keeps that
    // command, with the refusal set to the conversion message. Other exceptions pass through.
    CastSend send;
    try {
        checks(send);
    } catch (const NotANumber &failure) {
        send.refusal = conversionFailed(failure.error);
    }
    return send;
}

QChar localeTimeSeparator()
{
    // The separator is the first character of the default locale's short time format that is not a
    // letter, blank or quote: "HH:mm" gives ":", and a format without such a character falls back
    // to ":".
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    return QLatin1Char(':');
}

} // namespace

probe::JobCommand CastSend::jobCommand() const
{
    // Unset members stay at JobCommand's defaults, and the pending flag becomes true only for the
    // value 1.
    probe::JobCommand job = command ? probe::JobCommand::fixed(*command) : probe::JobCommand {};
    job.preCommand = preCommand;
    if (preCommandPending)
        job.preCommandPending = *preCommandPending == 1;
    return job;
}

void CastSend::storeInto(probe::CURRENTPROBE &probe) const
{
    if (command)
        probe.SetCommand(*command);
    if (preCommand)
        probe.SetPreCommand(*preCommand);
    if (preCommandPending)
        probe.SetPreCommandPending(*preCommandPending);
}

std::optional<int> parseTimeOfDay(const QByteArray &bytes)
{
    const QString text = text::fromCp1252(bytes);
    const QChar separator = localeTimeSeparator();
    qsizetype i = 0;
    // Only space characters are skipped, not tabs.
    const auto skipBlanks = [&] {
        while (i < text.size() && text[i] == QLatin1Char(' '))
            ++i;
    };
    const auto number = [&](int limit) -> std::optional<int> {
        int value = 0;
        int digits = 0;
        // At most four digits are read, so the value cannot overflow, and "00012" as hours fails
        // at its fifth digit; no digit at all, or a value at or above the limit, gives nothing.
        while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') && digits < 4) {
            value = value * 10 + (text[i].unicode() - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || value >= limit)
            return std::nullopt;
        return value;
    };
    const auto separatorFollows = [&] {
        if (i < text.size() && text[i] == separator) {
            ++i;
            return true;
        }
        return false;
    };

    skipBlanks();
    const std::optional<int> hours = number(24);
    if (!hours || !separatorFollows())
        return std::nullopt;
    const std::optional<int> minutes = number(60);
    if (!minutes)
        return std::nullopt;
    int seconds = 0;
    int milliseconds = 0;
    if (separatorFollows()) {
        const std::optional<int> s = number(60);
        if (!s)
            return std::nullopt;
        seconds = *s;
        // The fraction always uses ".", whatever the separator. Its digits weigh 100, 10 and 1 ms,
        // and integer division makes every later digit weigh 0, so ".4567" adds 456 ms.
        if (i < text.size() && text[i] == QLatin1Char('.')) {
            ++i;
            int scale = 100;
            int digits = 0;
            while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
                milliseconds += (text[i].unicode() - '0') * scale;
                scale /= 10;
                ++i;
                ++digits;
            }
            if (digits == 0)
                return std::nullopt;
        }
    }
    skipBlanks();
    if (i != text.size())
        return std::nullopt;
    // For example, " 1:02:03.45" with ":" gives ((1·60 + 2)·60 + 3)·1000 + 450 = 3723450; minutes
    // are required and seconds are optional.
    return ((*hours * 60 + *minutes) * 60 + seconds) * SecondMs + milliseconds;
}

Refusal incompleteField(const QString &field)
{
    return refusal(ApplicationTitle, MessageIcon::Stop, QStringLiteral("Invalid input value"), field);
}

std::optional<Refusal> CheckMinimumTime(const QByteArray &text, const QString &field, int minimumMs)
{
    // A text that does not parse is refused before the minimum is checked; with minimumMs 1000,
    // "00:00:00" parses to 0 and gets "Invalid value".
    const std::optional<int> time = parseTimeOfDay(text);
    if (!time)
        return error(QStringLiteral("'%1' is not a valid time").arg(text::fromCp1252(text)), field);
    if (*time >= minimumMs)
        return std::nullopt;
    return error(QStringLiteral("Invalid value"), field);
}

QString withTenthsRule(const QString &interval)
{
    // In "hh:mm:ss.t", index 9 is the tenths digit: "00:00:05.3" becomes "00:00:05.0", while
    // "00:00:00.3" keeps its tenths.
    constexpr qsizetype TenthsIndex = 9;
    if (interval.contains(QLatin1String("00:00:00.")) || interval.size() <= TenthsIndex)
        return interval;
    QString ruled = interval;
    ruled[TenthsIndex] = QLatin1Char('0');
    return ruled;
}

CastSend linearProfileSend(const LinearProfileFields &f)
{
    return guarded([&f](CastSend &send) {
        if (!(decimal(f.pressureStep) > 0)) {
            send.refusal =
                error(QStringLiteral("Pressure step must be greater than 0"), QStringLiteral("EditPStep"));
            return;
        }
        if (!(decimal(f.samples) > 0)) {
            send.refusal = error(QStringLiteral("Number of samples must be greater than 0"),
                                 QStringLiteral("EditSetNo"));
            return;
        }
        // The LP line and the cleared flag are stored before the end-condition checks, so a
        // refusal there still carries them.
        send.command = line({"LP", f.pressureStep, f.samples});
        send.preCommandPending = 0;
        if (!f.endCondition)
            return;
        if (!f.dbar && !f.ms) {
            send.refusal = error(QStringLiteral("Select dbar or mS/cm for the end condition"),
                                 QStringLiteral("CheckBoxDbar"));
            return;
        }
        if (f.dbar && !(decimal(f.triggerPressure) > 0)) {
            send.refusal = error(QStringLiteral("Trigger pressure must be greater than 0"),
                                 QStringLiteral("EditTriggerPressure"));
            return;
        }
        if (f.ms && !(decimal(f.triggerConductivity) > 0)) {
            send.refusal = error(QStringLiteral("Trigger conductivity must be greater than 0"),
                                 QStringLiteral("EditTriggerConductivity"));
            return;
        }
        // Both boxes give mode 2, dbar alone 0 and mS/cm alone 1. Both trigger texts are sent
        // whichever box is checked, so the defaults with dbar give "UE 0 0.1 0.01\n".
        const QByteArray mode = f.dbar && f.ms ? "2" : f.dbar ? "0" : "1";
        send.preCommand = line({"UE", mode, f.triggerPressure, f.triggerConductivity});
        send.preCommandPending = 1;
    });
}

CastSend timedSend(const TimedFields &f)
{
    return guarded([&f](CastSend &send) {
        if (auto refused = CheckMinimumTime(f.start, QStringLiteral("MaskEditStart"), 0)) {
            send.refusal = refused;
            return;
        }
        if (!(integer(f.samples) > 0)) {
            send.refusal = error(QStringLiteral("Number of samples must be greater than 0"),
                                 QStringLiteral("EditSampleNo"));
            return;
        }
        // Only start and samples are checked; interval and maximum go in as typed, and switch-off
        // becomes "1" or "0".
        send.command = line({"TA", f.start, f.interval, f.samples, f.maximum, f.switchOff ? "1" : "0"});
    });
}

CastSend continuousSend(const ContinuousFields &f)
{
    return guarded([&f](CastSend &send) {
        // An out-of-range timeout gives a warning with no field to focus.
        if (!inRateRange(integer(f.timeout))) {
            send.refusal = warning(QStringLiteral("Acquisition timeout must range between 125 and 10000"));
            return;
        }
        send.command = line({"CO", f.timeout});
    });
}

CastSend conditionalSend(const ConditionalFields &f)
{
    return guarded([&f](CastSend &send) {
        // When several boxes are set, pressure wins over temperature and temperature over
        // conductivity.
        const QByteArray sensor = f.pressure ? "0" : f.temperature ? "1" : f.conductivity ? "2" : "";
        if (sensor.isEmpty()) {
            send.refusal = warning(QStringLiteral("Select sensor"));
            return;
        }
        const QString monitoringField = QStringLiteral("EditMonitoringTimeout");
        if (auto refused = CheckMinimumTime(f.monitoring, monitoringField, SecondMs)) {
            send.refusal = refused;
            return;
        }
        // CheckMinimumTime has already refused any text that does not parse, so the time is
        // present here; "00:00:03" passes the 1 s minimum but is stopped here for being below 5 s.
        if (*parseTimeOfDay(f.monitoring) < MinimumMonitoringMs) {
            send.refusal = warning(QStringLiteral("Monitor timeout must be greater than or equal to 5s"),
                                   monitoringField);
            return;
        }
        if (!inRateRange(integer(f.sampleRate))) {
            send.refusal = rateOutOfRange(QStringLiteral("EditSampleRate"));
            return;
        }
        send.command = line({"CN", f.monitoring, sensor, f.trigger, f.sampleRate});
    });
}

CastSend burstSend(const BurstFields &f)
{
    return guarded([&f](CastSend &send) {
        if (auto refused = CheckMinimumTime(f.first, QStringLiteral("MaskEditFirstData"), 0)) {
            send.refusal = refused;
            return;
        }
        if (auto refused = CheckMinimumTime(f.interval, QStringLiteral("MaskEditTimeInterval"), SecondMs)) {
            send.refusal = refused;
            return;
        }
        // Only more than 1024 is refused, so 1024 itself passes.
        if (integer(f.datasets) > MostDatasets) {
            send.refusal = warning(QStringLiteral("Number of dataset less than 1024"),
                                   QStringLiteral("EditNumberDataset"));
            return;
        }
        if (!inRateRange(integer(f.samplingRate))) {
            send.refusal = rateOutOfRange(QStringLiteral("EditSamplingRate"));
            return;
        }
        // cycles goes in without a check.
        send.command = line({"BU", f.first, f.interval, f.cycles, f.datasets, f.samplingRate});
    });
}

} // namespace olvex::acquisition
