/*
 * Builds a display string from Windows-1252 bytes, turning each byte below 0x20, and 0x7F, into
 * its name in angle brackets and converting the rest as text.
 */
#include "telemetry/ControlNames.h"

#include "common/Text.h"

#include <array>

namespace olvex::telemetry {

QString withControlNames(const QByteArray &cp1252)
{
    // Indexed by the byte value 0 to 31; 0x7F is named separately.
    static const std::array<const char *, 32> names {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                                     "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                                     "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                                     "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    QString shown;
    // Start of the pending run of printable bytes; runs go through one conversion each rather than
    // byte by byte.
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype upTo) {
        shown += text::fromCp1252(cp1252.mid(plainFrom, upTo - plainFrom));
    };
    for (qsizetype i = 0; i < cp1252.size(); ++i) {
        const auto byte = quint8(cp1252[i]);
        // Bytes 0x80 and up are printable too and stay in the run. Example: "A\r\n" gives
        // "A<CR><LF>".
        if (byte >= 0x20 && byte != 0x7F)
            continue;
        flushPlain(i);
        shown += QLatin1Char('<') + QLatin1String(byte == 0x7F ? "DEL" : names[byte]) + QLatin1Char('>');
        plainFrom = i + 1;
    }
    // Flushes the tail after the last control byte; an empty input gives an empty string.
    flushPlain(cp1252.size());
    return shown;
}

} // namespace olvex::telemetry
