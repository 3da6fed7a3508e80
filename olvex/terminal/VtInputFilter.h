#pragma once
// Keeps received bytes that libvterm 0.1.4 cannot survive away from it.
//
// Its parser keeps the parameters of a CSI sequence in an array of 16 and does
// not check the bound: the separator (';' or ':') that opens a 17th parameter
// writes past the array, over the parser's own state, and it crashes. Its REP
// (CSI Pn b) repeats the last character, which no VT100 does, and loops for
// good when no character was printed yet.
//
// The filter follows the parser just far enough to know where a CSI sequence
// starts and ends, and passes every byte through unchanged except:
//  - at the separator that would open a 17th parameter it sends CAN, on which
//    libvterm drops the sequence, and swallows the rest of that sequence;
//  - in place of the final byte 'b' of a CSI sequence it sends CAN.
// A control byte inside a sequence passes where it is: libvterm executes it
// there as it would after the sequence.
//
// As libvterm 0.1.4 does, a CSI starts at '[' after ESC even when bytes that
// keep the escape open (controls, intermediates 0x20-0x2F, bytes 0x80-0xFF)
// lie between them, and inside an OSC or DCS string too. Bytes 0x80-0xFF are
// characters: the emulator hands libvterm their UTF-8 forms, so 0x9B is '›'
// and never CSI.
//
// Incremental: a sequence split across calls is handled as if it came whole.
#include <QtGlobal>

#include <string>

namespace olvex::terminal {

class VtInputFilter {
public:
    // Parameters libvterm 0.1.4 holds in one CSI sequence (CSI_ARGS_MAX).
    static constexpr int MaxParameters = 16;
    static constexpr char Cancel = '\x18';

    // Appends to `out` what of `data` may reach libvterm.
    void filter(const char *data, qsizetype size, std::string &out);

    // Forgets any sequence in progress. Call it after handing libvterm a
    // complete sequence of one's own, which ends whatever was in progress.
    void reset();

private:
    enum class State : quint8 {
        Ground,           // text, or inside an OSC or DCS string
        Escape,           // after ESC
        CsiLeader,        // after CSI, where '<' '=' '>' '?' may come
        CsiParameters,    // digits and separators
        CsiIntermediates, // bytes 0x20-0x2F before the final byte
    };

    void step(unsigned char byte, std::string &out);
    // Ends the sequence; `byte` reaches libvterm unless it was cut.
    void finish(unsigned char byte, std::string &out);
    // Ends a CSI sequence on its final byte, with REP dropped.
    void finishCsi(unsigned char finalByte, std::string &out);
    void pass(unsigned char byte, std::string &out) const;

    State state_ = State::Ground;
    int separators_ = 0;
    // libvterm was told to drop the sequence in progress; its rest is swallowed.
    bool cut_ = false;
};

} // namespace olvex::terminal
