/*
 * Holds the terminal colour dialog's 16 colours in one static table built on first use, and finds
 * a colour's place in it by name. tableIndexOf takes a QColor to its stored value and then to its
 * name. For example, QColor(0, 0, 128) gives 0x800000, then "clNavy", then index 4. The name
 * comparison is exact and case-sensitive.
 */
#include "shell/ColorTable16.h"

#include "shell/ColorNames.h"

namespace olvex::shell {

const std::array<TableColor, 16> &colorTable16()
{
    static const std::array<TableColor, 16> table {{
        {"clBlack", QColor(0, 0, 0)},
        {"clMaroon", QColor(128, 0, 0)},
        {"clGreen", QColor(0, 128, 0)},
        {"clOlive", QColor(128, 128, 0)},
        {"clNavy", QColor(0, 0, 128)},
        {"clPurple", QColor(128, 0, 128)},
        {"clTeal", QColor(0, 128, 128)},
        {"clGray", QColor(128, 128, 128)},
        {"clSilver", QColor(192, 192, 192)},
        {"clRed", QColor(255, 0, 0)},
        {"clLime", QColor(0, 255, 0)},
        {"clYellow", QColor(255, 255, 0)},
        {"clBlue", QColor(0, 0, 255)},
        {"clFuchsia", QColor(255, 0, 255)},
        {"clAqua", QColor(0, 255, 255)},
        {"clWhite", QColor(255, 255, 255)},
    }};
    return table;
}

int FindColorIndex(const QString &name)
{
    const auto &table = colorTable16();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (name == QLatin1String(table[i].name))
            return int(i);
    }
    return -1;
}

int tableIndexOf(const QColor &color)
{
    if (!color.isValid())
        return -1;
    // An invalid QColor is refused first; any colour without one of these 16 names gives -1.
    return FindColorIndex(colorToString(colorValue(color)));
}

} // namespace olvex::shell
