#pragma once
// "CodeReference.txt", the firmware reference database next to the program:
// one line per probe type and hardware revision, sixteen tab-separated
// fields, the last one the checksum of the others.
//
// Lines are 8-bit text. Widget-free: the lookup shows its messages through a
// MessageSink.
#include "common/Messages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace olvex::probe {

class CURRENTPROBE;

inline const QString CodeReferenceFileName = QStringLiteral("CodeReference.txt");

// The XOR of every byte of `bytes` (0 to 255). Callers pass a line up to and
// including its last tab.
int LineChecksum(QByteArrayView bytes);

// Field `n` (0 to 15) of a reference line, as the lookup splits it; empty
// when the line is malformed (no tab at all, or fewer than n tabs). Field 1
// is the text after the first tab to the end of the line (its reader takes
// only the leading number); field 15 is the rest of the line after the
// fifteenth tab; a field with no further tab runs to the end of the line.
std::optional<QByteArray> FieldOf(const QByteArray &line, int n);

// True when the line has its fifteen tabs and its field 15 is the decimal
// LineChecksum of everything up to and including its last tab.
bool lineChecksOut(const QByteArray &line);

// The lines of a file's contents: CR LF, a lone CR and a lone LF each end a
// line; a line end at the very end adds no line.
QList<QByteArray> referenceLines(const QByteArray &contents);

// Composes a reference line from fields 0 to 14 (each followed by a tab),
// then its checksum in decimal. Fields must hold no tab or line end.
QByteArray composeReferenceLine(const QList<QByteArray> &fields);

// Why a field's text cannot go into a reference line. A tab would shift
// every later field and a line end would split the line, so the lookup
// could no longer check it; a character without a Windows-1252 code would
// be written as "?", which no probe takes for the character meant.
enum class FieldFault { None, LineBreaking, NotCp1252 };
FieldFault referenceFieldFault(const QString &text);

// The message with which the lookup refuses line `lineNumber` (counted from
// 1), or nothing when the lookup can read it: a line whose checksum does
// not check out, or whose file revision is not a number.
std::optional<QString> referenceLineFault(const QByteArray &line, qsizetype lineNumber);

// Looks the probe's ProbeType and HwRevision up in `referenceFile`:
// checks each line in file order, stores fields 2 to 14 of every line it
// reads into `probe`, and stops at the first line whose type and revision
// match. 0 on a match; -1 after showing why not (damaged line, a file
// revision that is not a number, no matching line, file unreadable). After
// a failure the reference fields of `probe` are not to be used.
int ReferenceLookup(CURRENTPROBE &probe, MessageSink &messages, const QString &referenceFile);

} // namespace olvex::probe
