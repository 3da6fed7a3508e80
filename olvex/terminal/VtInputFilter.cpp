#include "terminal/VtInputFilter.h"

#include <cstring>

namespace olvex::terminal {

namespace {

constexpr unsigned char Esc = 0x1b;
constexpr unsigned char Sub = 0x1a;
constexpr unsigned char Del = 0x7f;

bool isIntermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x2f;
}

bool isFinal(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0x7e;
}

} // namespace

void VtInputFilter::filter(const char *data, qsizetype size, std::string &out)
{
    qsizetype i = 0;
    while (i < size) {
        if (state_ == State::Ground) {
            // Text passes in runs up to the next ESC.
            const void *esc = std::memchr(data + i, Esc, std::size_t(size - i));
            const qsizetype end = esc ? static_cast<const char *>(esc) - data : size;
            out.append(data + i, std::size_t(end - i));
            i = end;
            if (i == size)
                break;
        }
        step(static_cast<unsigned char>(data[i++]), out);
    }
}

void VtInputFilter::reset()
{
    state_ = State::Ground;
    separators_ = 0;
    cut_ = false;
}

void VtInputFilter::pass(unsigned char byte, std::string &out) const
{
    if (!cut_)
        out += char(byte);
}

void VtInputFilter::finish(unsigned char byte, std::string &out)
{
    pass(byte, out);
    reset();
}

void VtInputFilter::finishCsi(unsigned char finalByte, std::string &out)
{
    // REP repeats the last character, which no VT100 does; libvterm loops
    // on it before any character was printed.
    finish(finalByte == 'b' ? quint8(Cancel) : finalByte, out);
}

void VtInputFilter::step(unsigned char byte, std::string &out)
{
    // These act alike in every state of libvterm's parser: ESC abandons what
    // is in progress and opens an escape, CAN and SUB abandon it, other
    // controls are executed (NUL and DEL ignored) without leaving it.
    if (byte == Esc) {
        reset();
        out += char(byte);
        state_ = State::Escape;
        return;
    }
    if (byte == quint8(Cancel) || byte == Sub) {
        reset();
        out += char(byte);
        return;
    }
    if (byte < 0x20 || byte == Del) {
        out += char(byte);
        return;
    }

    switch (state_) {
    case State::Ground:
        out += char(byte);
        return;
    case State::Escape:
        out += char(byte);
        if (byte == '[')
            state_ = State::CsiLeader;
        else if (byte >= 0x30 && byte <= 0x7e)
            state_ = State::Ground;
        return;
    case State::CsiLeader:
        if (byte >= 0x3c && byte <= 0x3f) {
            pass(byte, out);
            return;
        }
        state_ = State::CsiParameters;
        [[fallthrough]];
    case State::CsiParameters:
        if (byte >= '0' && byte <= '9') {
            pass(byte, out);
        } else if (byte == ';' || byte == ':') {
            if (!cut_ && separators_ == MaxParameters - 1) {
                out += Cancel;
                cut_ = true;
            }
            if (!cut_) {
                out += char(byte);
                ++separators_;
            }
        } else if (isIntermediate(byte)) {
            pass(byte, out);
            state_ = State::CsiIntermediates;
        } else if (isFinal(byte)) {
            finishCsi(byte, out);
        } else if (byte >= 0x80) {
            // libvterm abandons the sequence on it; once cut, it is text again.
            out += char(byte);
            reset();
        } else {
            // '<' '=' '>' '?' after a parameter: libvterm abandons the sequence.
            finish(byte, out);
        }
        return;
    case State::CsiIntermediates:
        if (isIntermediate(byte)) {
            pass(byte, out);
        } else if (isFinal(byte)) {
            finishCsi(byte, out);
        } else if (byte >= 0x80) {
            out += char(byte);
            reset();
        } else {
            // 0x30-0x3F after an intermediate: libvterm abandons the sequence.
            finish(byte, out);
        }
        return;
    }
}

} // namespace olvex::terminal
