// The help-file reader: whatever the bytes, it returns, within libFuzzer's
// -timeout, no more characters than it read bytes, with sizes in range; and
// the plain characters of the input, put into a document as one run (bold or
// not), come out unchanged.
#include "FuzzCheck.h"

#include "shell/RtfReader.h"

#include <cstddef>
#include <cstdint>

namespace rtf = olvex::shell::rtf;

namespace {

void checkBounded(const QByteArray &input, const rtf::Document &document)
{
    qsizetype characters = 0;
    for (const rtf::Run &run : document.runs) {
        FUZZ_CHECK(!run.text.isEmpty());
        FUZZ_CHECK(run.format.halfPoints >= 2 && run.format.halfPoints <= 800);
        FUZZ_CHECK(run.format.colorIndex >= 0);
        characters += run.text.size();
    }
    FUZZ_CHECK(characters <= input.size());
    FUZZ_CHECK(qsizetype(document.colors.size()) <= input.size());
    FUZZ_CHECK(qsizetype(document.fonts.size()) <= input.size());
}

// Printable ASCII without the three characters that mean something.
QByteArray plainCharacters(const QByteArray &input)
{
    QByteArray plain;
    for (char c : input) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}')
            plain += c;
    }
    return plain;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkBounded(input, rtf::read(input));

    const QByteArray plain = plainCharacters(input);
    const bool bold = size > 0 && (data[0] & 1);
    const QByteArray wrapped = QByteArray(bold ? "{\\rtf1{\\b " : "{\\rtf1{\\plain ") + plain + "}}";
    const rtf::Document document = rtf::read(wrapped);
    FUZZ_CHECK(document.plainText() == QString::fromLatin1(plain));
    FUZZ_CHECK(document.runs.size() == (plain.isEmpty() ? 0u : 1u));
    if (!plain.isEmpty())
        FUZZ_CHECK(document.runs.front().format.bold == bold);
    return 0;
}
