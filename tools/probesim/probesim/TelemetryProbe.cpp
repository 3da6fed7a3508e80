/*
 * Simulates a probe that answers a fixed set of identification, status and channel commands and,
 * after OL, streams binary telemetry messages until SO. telemetryMessage lays out each message: a
 * 7-bit sequence byte, a four-byte little-endian time stamp, generated filler, and a check. The
 * check is a CRC for format 6 and an XOR byte for any other format. install copies the
 * configuration into every handler, and each OL builds a fresh Stream that restarts the count and
 * the sequence at firstSequence. The line speed is derived from the message rate, so reply pacing
 * alone yields the requested messages per second.
 */
#include "probesim/TelemetryProbe.h"

#include <array>
#include <numeric>

namespace probesim {

namespace {

// MSB-first CRC with polynomial 0x1021 and initial value 0 over the first `size` bytes. Each byte
// is xored into the high byte and shifted out bit by bit, and the polynomial is xored in whenever
// a set bit leaves the top.
std::uint16_t crc16(const std::string &bytes, std::size_t size)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= std::uint16_t(static_cast<unsigned char>(bytes[i]) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

std::optional<std::string> reply(std::string text)
{
    return std::optional<std::string>(std::move(text));
}

} // namespace

// With the default length of 20 in format 6, byte 0 is the sequence, bytes 1 to 4 the stamp, bytes
// 5 to 17 filler, and bytes 18 and 19 the CRC. The length must leave room for the five header
// bytes and the check bytes.
std::string telemetryMessage(int format, int length, int sequence, std::uint32_t stamp)
{
    std::string m(std::size_t(length), '\0');
    // Only seven bits are kept, which is why the stream wraps its sequence at 128.
    m[0] = char(sequence & 0x7F);
    for (int i = 0; i < 4; ++i)
        m[std::size_t(1 + i)] = char((stamp >> (8 * i)) & 0xFF);
    const int checkBytes = format == 6 ? 2 : 1;
    // Filler lies in 0x30 to 0x6F and varies with the sequence. For example, i = 5 with sequence
    // 47 gives (65 + 47) % 64 = 48, so the byte is 0x60.
    for (int i = 5; i < length - checkBytes; ++i)
        m[std::size_t(i)] = char(0x30 + (i * 13 + sequence) % 64);
    if (format == 6) {
        // The CRC covers every byte before it and is stored low byte first.
        const std::uint16_t crc = crc16(m, std::size_t(length - 2));
        m[std::size_t(length - 2)] = char(crc & 0xFF);
        m[std::size_t(length - 1)] = char(crc >> 8);
    } else {
        // XOR of every byte before the last, stored in the last byte.
        unsigned char x = 0;
        for (int i = 0; i < length - 1; ++i)
            x ^= static_cast<unsigned char>(m[std::size_t(i)]);
        m[std::size_t(length - 1)] = char(x);
    }
    return m;
}

class TelemetryProbe::Stream : public ReplyStream {
public:
    Stream(const TelemetryConfig &config, int length) : config_(config), length_(length) { }

    Step next(std::string &line) override
    {
        // The first call acknowledges OL. Each later call yields one message stamped count × 100
        // (100, 200, ...).
        if (first_) {
            first_ = false;
            line = "\r\nER 000\r\n";
            return Step::Line;
        }
        // With silentLink the acknowledgement is all that is sent.
        if (config_.silentLink)
            return Step::End;
        ++count_;
        std::string m = telemetryMessage(config_.format, length_, sequence_, std::uint32_t(count_ * 100));
        sequence_ = (sequence_ + 1) % 128;
        // One number is skipped after message N. With N = 3 and firstSequence 47, the messages
        // carry 47, 48, 49, 51.
        if (config_.sequenceGapAt > 0 && count_ == config_.sequenceGapAt)
            sequence_ = (sequence_ + 1) % 128;
        // Flipping bit 0x40 of the last byte, which is a check byte in either format, makes the
        // check fail.
        if (config_.corruptEvery > 0 && count_ % config_.corruptEvery == 0)
            m.back() = char(m.back() ^ 0x40);
        // Erasing index 2, the second stamp byte, leaves the message one byte short.
        if (config_.dropByteEvery > 0 && count_ % config_.dropByteEvery == 0)
            m.erase(2, 1);
        line = m;
        return Step::Line;
    }

private:
    TelemetryConfig config_;
    int length_;
    bool first_ = true;
    int count_ = 0;
    // config_ is declared before this member, so it is already initialised here.
    int sequence_ = config_.firstSequence;
};

TelemetryProbe::TelemetryProbe(TelemetryConfig config) : config_(std::move(config))
{ }

int TelemetryProbe::messageLength() const
{
    return std::accumulate(config_.sizes.begin(), config_.sizes.end(), 0);
}

void TelemetryProbe::install(ProbeSimulator &simulator)
{
    const TelemetryConfig config = config_;
    const int length = messageLength();
    // Each of these tags answers "<tag> 1" whatever the command carries.
    for (const char *tag : {"VN", "MS", "RS", "RT", "RB"})
        simulator.setCommandHandler(
            tag, [tag = std::string(tag)](const Command &) { return reply(tag + " 1\r\n"); });
    simulator.setCommandHandler("DF", [config](const Command &command) {
        // Any "06" in the text selects format 6, and a probe of another format refuses it. Every
        // other DF is answered as DF 05.
        const bool six = command.text.find("06") != std::string::npos;
        if (six && config.format != 6)
            return reply("\r\nER 002\r\n");
        return reply(six ? "DF 06\r\n" : "DF 05\r\n");
    });
    simulator.setCommandHandler("SS", [config](const Command &) {
        std::string text = "SS";
        for (const int channel : config.channels)
            text += " " + std::to_string(channel);
        return reply(text + "\r\n");
    });
    simulator.setCommandHandler("CA", [config](const Command &command) {
        // The channel number is parsed after the two-letter tag, and text that does not parse
        // gives 0.
        const int channel = std::atoi(command.text.c_str() + 2);
        int size = 0;
        // Channels are paired with sizes up to the shorter list. An unknown channel reports size
        // 0, and a repeated channel takes its last size.
        for (std::size_t i = 0; i < config.channels.size() && i < config.sizes.size(); ++i)
            if (config.channels[i] == channel)
                size = config.sizes[i];
        return reply("CA " + std::to_string(channel) + " 0 1 " + std::to_string(size) + " 0\r\n");
    });
    // Satisfies both "ER" … "\r\n" and "ER" … "000".
    simulator.setCommandHandler("VT", [](const Command &) { return reply("\r\nER 000\r\ncmd>"); });
    simulator.setStreamHandler("OL", [config, length](const Command &) -> std::unique_ptr<ReplyStream> {
        return std::make_unique<Stream>(config, length);
    });
    simulator.setStreamStopper("SO");
    Faults faults = simulator.faults();
    // Other fault settings are kept. At 10 bits a byte, 10 messages of 20 bytes per second need
    // 2000 baud.
    faults.shaping.baudRate = long(config.ratePerSecond) * length * 10;
    simulator.setFaults(faults);
}

} // namespace probesim
