// The reference file's reader against a plain restatement of its rules: any
// bytes split into lines at CR LF, CR or LF; a line passes its check exactly
// when it has sixteen tab-separated fields and the last is the decimal XOR of
// every byte before it; and a line composed from any fifteen fields passes
// and gives each field back.
#include "FuzzCheck.h"

#include "probe/CodeReference.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

using namespace olvex::probe;

namespace {

bool oracleChecksOut(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 16)
        return false;
    QByteArray written = fields.last();
    if (written.isEmpty())
        return false;
    for (const char c : written)
        if (c < '0' || c > '9')
            return false;
    while (written.size() > 1 && written.startsWith('0'))
        written.remove(0, 1);
    if (written.size() > 3)
        return false;
    unsigned sum = 0;
    for (qsizetype i = 0; i < line.lastIndexOf('\t'); ++i)
        sum ^= static_cast<unsigned char>(line.at(i));
    sum ^= '\t';
    return written.toUInt() == sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray contents(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> lines = referenceLines(contents);

    // Lines hold no line ends, lose no other byte, and read back the same
    // from the editor's CR LF form.
    qsizetype kept = 0;
    for (const QByteArray &line : lines) {
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n'));
        kept += line.size();
    }
    FUZZ_CHECK(kept == contents.size() - contents.count('\r') - contents.count('\n'));
    FUZZ_CHECK(referenceLines(lines.join("\r\n") + (lines.isEmpty() ? "" : "\r\n")) == lines);

    for (const QByteArray &line : lines) {
        FUZZ_CHECK(lineChecksOut(line) == oracleChecksOut(line));
        const QList<QByteArray> parts = line.split('\t');
        for (int n = 2; n < 15; ++n) {
            const std::optional<QByteArray> field = FieldOf(line, n);
            FUZZ_CHECK(field.has_value() == (parts.size() > n));
            if (field)
                FUZZ_CHECK(*field == parts.at(n));
        }
    }

    // Fifteen fields cut from the input, without the bytes a field cannot hold.
    QByteArray clean = contents;
    clean.replace('\r', "").replace('\n', "");
    QList<QByteArray> fields = clean.split('\t');
    fields.resize(15);
    const QByteArray composed = composeReferenceLine(fields);
    FUZZ_CHECK(lineChecksOut(composed));
    FUZZ_CHECK(referenceLines(composed + "\r\n") == QList<QByteArray> {composed});
    FUZZ_CHECK(FieldOf(composed, 0) == fields.at(0));
    for (int n = 2; n < 15; ++n)
        FUZZ_CHECK(FieldOf(composed, n) == fields.at(n));
    return 0;
}
