// The dataset line check. Any input: the verdict agrees with the rule
// computed here from scratch. The input with its own correct checksum
// appended: valid once long enough, with the text after the framing. Any one byte of that
// line changed: not valid (the checksum is an exclusive or).
#include "FuzzCheck.h"

#include "castupload/CastFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

using olvex::castupload::ValidateDatasetLine;

namespace {

unsigned char checksumOf(const QByteArray &bytes)
{
    unsigned char sum = 0;
    for (const char byte : QByteArray("CD") + bytes)
        sum ^= static_cast<unsigned char>(byte);
    return sum;
}

bool isChecksumField(const QByteArray &field)
{
    qsizetype i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    if (i == field.size())
        return false;
    for (; i < field.size(); ++i)
        if (field[i] < '0' || field[i] > '9')
            return false;
    return true;
}

bool naiveVerdict(const QByteArray &line)
{
    if (line.size() < 8)
        return false;
    const QByteArray field = line.right(3);
    return isChecksumField(field) && field.trimmed().toInt() == checksumOf(line.chopped(3));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    FUZZ_CHECK(ValidateDatasetLine(input).valid == naiveVerdict(input));

    char field[4];
    std::snprintf(field, sizeof field, "%3u", unsigned(checksumOf(input)));
    const QByteArray line = input + field;
    const auto checked = ValidateDatasetLine(line);
    FUZZ_CHECK(checked.valid == (line.size() >= 8));
    FUZZ_CHECK(checked.text == (QByteArray("CD") + input).mid(7));

    if (!input.isEmpty() && line.size() >= 8) {
        QByteArray damaged = line;
        const qsizetype at = qsizetype(data[0]) % input.size();
        damaged[at] = char(damaged[at] ^ (data[size - 1] | 1));
        FUZZ_CHECK(!ValidateDatasetLine(damaged).valid);
    }
    return 0;
}
