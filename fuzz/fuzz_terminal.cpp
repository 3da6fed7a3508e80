// The terminal input path: bytes from the line, cut into reads of any size,
// go through the emulator onto the screen. Whatever they are, the cursor and
// the damage stay on the page, nothing hangs (libFuzzer's -timeout), ESC c
// still resets the terminal and text after it still prints.
#include "FuzzCheck.h"

#include "terminal/VtEmulator.h"

#include <QRect>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using olvex::terminal::VtEmulator;

namespace {

void checkOnPage(VtEmulator &emulator)
{
    FUZZ_CHECK(emulator.cursorRow() >= 0 && emulator.cursorRow() < VtEmulator::Rows);
    FUZZ_CHECK(emulator.cursorColumn() >= 0 && emulator.cursorColumn() < VtEmulator::Columns);
    const QRect damage = emulator.takeDamage();
    FUZZ_CHECK(damage.isEmpty() || QRect(0, 0, VtEmulator::Columns, VtEmulator::Rows).contains(damage));
}

void write(VtEmulator &emulator, const char *bytes)
{
    emulator.write(bytes, qsizetype(std::char_traits<char>::length(bytes)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is the longest read (0: the whole input at once); reads
    // vary in length up to it.
    const std::size_t longestRead = data[0];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;

    VtEmulator emulator;
    std::size_t done = 0;
    for (std::size_t read = 0; done < length; ++read) {
        const std::size_t n = longestRead == 0 ? length : 1 + (read * 7919 + done) % longestRead;
        const std::size_t take = std::min(n, length - done);
        emulator.write(bytes + done, qsizetype(take));
        done += take;
        checkOnPage(emulator);
    }

    write(emulator,
          "\x1b"
          "c");
    FUZZ_CHECK(emulator.cursorRow() == 0 && emulator.cursorColumn() == 0);
    for (int row = 0; row < VtEmulator::Rows; ++row)
        for (int column = 0; column < VtEmulator::Columns; ++column)
            FUZZ_CHECK(emulator.cell(row, column).character == 0);
    write(emulator, "ok");
    FUZZ_CHECK(emulator.rowText(0) == QLatin1String("ok"));
    checkOnPage(emulator);
    return 0;
}
