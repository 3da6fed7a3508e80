#pragma once
// Reading the probe's listing and cast-information replies as the C
// library's scanning reads them.
#include <QByteArray>

#include <optional>
#include <vector>

namespace olvex::castupload {

// Words separated by white space, as "%s" reads them.
std::vector<QByteArray> words(const QByteArray &text);

// A whole word that is a decimal integer within 32 bits, else nothing.
std::optional<qint32> wholeInteger(const QByteArray &word);

// After the first word, the integers that follow one another as "%d" reads
// them, up to the first that is not one; each clamped to 2^40 in size.
std::vector<qint64> integersAfterFirstWord(const QByteArray &text);

} // namespace olvex::castupload
