/*
 * Reads, checks and writes lines of the firmware reference file. It splits file contents into
 * lines, picks fields by counting tabs, verifies each line's XOR checksum, composes new lines and
 * vets field text before it is stored. ReferenceLookup ties these together: it reads the file and
 * refuses it at the first faulty line. Otherwise it copies fields 2 to 14 of each line into the
 * probe and stops at the first line whose fields 0 and 1 match the probe's type and revision.
 */
#include "probe/CodeReference.h"

#include "common/Text.h"
#include "probe/CurrentProbe.h"

#include <QFile>

#include <algorithm>
#include <charconv>

namespace olvex::probe {

namespace {

constexpr char Tab = '\t';
// Field 15 is both the highest index FieldOf accepts and the field that runs to the end of the
// line.
constexpr int ChecksumField = 15;

// Field 15: decimal digits only, nothing before or after them.
std::optional<int> decimalInteger(const QByteArray &text)
{
    // from_chars alone would accept a leading '-', so this digit check refuses "-5" as well as
    // empty text.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // A run of digits too large for int, e.g. "99999999999", makes from_chars report out of range
    // and yields nothing.
    if (error != std::errc() || end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

// Field 3 as the lookup reads it: in the locale's form, which it must take whole.
std::optional<double> fileRevision(const QByteArray &line)
{
    // A line without a field 3 passes empty text to the parser.
    return text::parseLocaleFloat(text::withLocaleSeparator(FieldOf(line, 3).value_or(QByteArray())));
}

} // namespace

int LineChecksum(QByteArrayView bytes)
{
    // An unsigned char accumulator keeps the result in 0 to 255; e.g. "A\t" gives 0x41 ^ 0x09 =
    // 72.
    unsigned char sum = 0;
    for (const char byte : bytes)
        sum ^= static_cast<unsigned char>(byte);
    return sum;
}

std::optional<QByteArray> FieldOf(const QByteArray &line, int n)
{
    const qsizetype firstTab = line.indexOf(Tab);
    // No tab at all, or an index outside 0 to 15, gives nothing.
    if (firstTab < 0 || n < 0 || n > ChecksumField)
        return std::nullopt;
    if (n == 0)
        return line.left(firstTab);
    // Field 1 keeps every later tab; only its reader cuts it down to the leading number.
    if (n == 1)
        return line.mid(firstTab + 1);
    qsizetype start = 0;
    // Skips n tabs; e.g. for n = 3 on "a\tb\tc\td\te", start lands after the third tab and the
    // field is "d".
    for (int skipped = 0; skipped < n; ++skipped) {
        const qsizetype tab = line.indexOf(Tab, start);
        if (tab < 0)
            return std::nullopt;
        start = tab + 1;
    }
    if (n == ChecksumField)
        return line.mid(start);
    const qsizetype next = line.indexOf(Tab, start);
    return next < 0 ? line.mid(start) : line.mid(start, next - start);
}

bool lineChecksOut(const QByteArray &line)
{
    const std::optional<QByteArray> written = FieldOf(line, ChecksumField);
    if (!written)
        return false;
    const std::optional<int> value = decimalInteger(*written);
    // Field 15 passed the digit check, so it holds no tab. The last tab is therefore the
    // fifteenth, and the sum covers exactly the fields before the checksum.
    return value && *value == LineChecksum(QByteArrayView(line).first(line.lastIndexOf(Tab) + 1));
}

QList<QByteArray> referenceLines(const QByteArray &contents)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < contents.size(); ++at) {
        const char byte = contents.at(at);
        if (byte != '\r' && byte != '\n')
            continue;
        lines.append(contents.mid(start, at - start));
        // CR LF counts as one line end. For "a\r\n\nb" the lines are "a", "" and "b".
        if (byte == '\r' && at + 1 < contents.size() && contents.at(at + 1) == '\n')
            ++at;
        start = at + 1;
    }
    // Text after the last line end still forms a line; a line end at the very end adds none.
    if (start < contents.size())
        lines.append(contents.mid(start));
    return lines;
}

QByteArray composeReferenceLine(const QList<QByteArray> &fields)
{
    QByteArray line;
    for (const QByteArray &field : fields)
        line += field + Tab;
    // Every field, the last included, is followed by a tab, so the checksum covers the same bytes
    // lineChecksOut sums.
    return line + QByteArray::number(LineChecksum(line));
}

FieldFault referenceFieldFault(const QString &text)
{
    if (text.contains(QLatin1Char(Tab)) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return FieldFault::LineBreaking;
    // Every byte maps to one character, so only a character without a code
    // fails to come back.
    if (text::fromCp1252(text::toCp1252(text)) != text)
        return FieldFault::NotCp1252;
    return FieldFault::None;
}

std::optional<QString> referenceLineFault(const QByteArray &line, qsizetype lineNumber)
{
    // The checksum is checked first, so a damaged line reports a checksum error even if its
    // revision is also bad.
    if (!lineChecksOut(line))
        return QStringLiteral("Checksum error in CodeReference.txt");
    // The editor lets any text into the file revision; a line that passes
    // its checksum can still carry one that is no number.
    if (!fileRevision(line))
        return QStringLiteral("Invalid file revision \"%1\" in line %2 of CodeReference.txt")
            .arg(text::fromCp1252(FieldOf(line, 3).value_or(QByteArray())))
            .arg(lineNumber);
    return std::nullopt;
}

int ReferenceLookup(CURRENTPROBE &probe, MessageSink &messages, const QString &referenceFile)
{
    QFile file(referenceFile);
    if (!file.open(QIODevice::ReadOnly)) {
        messages::error(messages, QStringLiteral("CodeReference.txt missing. Contact QUORVEL SRL"));
        return -1;
    }
    const QList<QByteArray> lines = referenceLines(file.readAll());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray &line = lines.at(index);
        // Lines are numbered from 1. The first faulty line ends the lookup, even when a later line
        // would match.
        if (const std::optional<QString> fault = referenceLineFault(line, index + 1)) {
            messages::error(messages, *fault);
            return -1;
        }
        const auto field = [&line](int n) { return FieldOf(line, n).value_or(QByteArray()); };
        // Field 1 runs to the end of the line, so only its leading number counts.
        const double type = text::leadingCNumber(field(0));
        const double revision = text::leadingCNumber(field(1));
        probe.SetFileName(field(2));
        // fileRevision has a value here because referenceLineFault refused every line without one.
        probe.SetFileRev(*fileRevision(line));
        probe.SetXor(field(4));
        probe.SetSrecord(field(5));
        probe.SetBytes(field(6));
        probe.SetPassword(field(7));
        probe.SetUpgradeCommand(field(8));
        probe.SetFWPartialVersion(field(9));
        probe.SetPartialFileName(field(10));
        probe.SetPartialXor(field(11));
        probe.SetPartialSrecord(field(12));
        probe.SetPartialBytes(field(13));
        probe.SetPartialUpgradeCommand(field(14));
        // Each non-matching line has already overwritten fields 2 to 14, so without a match the
        // probe holds the last line's values.
        if (probe.ProbeType() == type && probe.HwRevision() == revision)
            return 0;
    }
    // Also reached when the file holds no lines at all.
    messages::error(messages, QStringLiteral("Unidentified probe, contact Quorvel"));
    return -1;
}

} // namespace olvex::probe
