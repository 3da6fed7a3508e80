#include "probesim/DataLines.h"

#include <cstdio>

namespace probesim {

namespace {

// A reading in thousandths that wanders around `base` with the sample number;
// integers only, so that no locale can change the decimal mark.
long reading(std::uint64_t sample, long base, long swing, unsigned period)
{
    const long phase = long(sample % (2 * period));
    const long ramp = phase < long(period) ? phase : long(2 * period) - phase;
    return base + swing * ramp / long(period);
}

void appendFixed(std::string &out, long thousandths, int width)
{
    char text[32];
    const long whole = thousandths / 1000;
    const long fraction = (thousandths < 0 ? -thousandths : thousandths) % 1000;
    std::snprintf(text, sizeof text, "%*ld.%03ld", width - 4, whole, fraction);
    out += text;
}

} // namespace

ReplyStream::Step DataLines::next(std::string &line)
{
    line = DataLines::line(sample_++);
    return Step::Line;
}

std::string DataLines::line(std::uint64_t sample)
{
    std::string out;
    char head[32];
    const std::uint64_t tenths = sample % 864000;
    std::snprintf(head, sizeof head, "%8llu  %02u:%02u:%02u.%01u",
                  static_cast<unsigned long long>(sample % 100000000), unsigned(tenths / 36000),
                  unsigned(tenths / 600 % 60), unsigned(tenths / 10 % 60), unsigned(tenths % 10));
    out += head;
    appendFixed(out, reading(sample, 12345, 870, 97), 9);  // temperature, degC
    appendFixed(out, reading(sample, 35012, 410, 131), 9); // conductivity, mS/cm
    appendFixed(out, reading(sample, 1013, 25000, 53), 9); // pressure, dbar
    appendFixed(out, reading(sample, 34876, 120, 71), 9);  // salinity, PSU
    appendFixed(out, reading(sample, 8123, 640, 89), 8);   // oxygen, mg/l
    appendFixed(out, reading(sample, 7954, 90, 43), 7);    // pH
    appendFixed(out, reading(sample, 1520, 350, 61), 7);   // turbidity, FTU
    out += "\r\n";
    return out;
}

} // namespace probesim
