/*
 * Converts colours between QColor, the 32-bit value the settings file stores and the text written
 * for it. Text goes through the namedColors table both ways: the first entry with a value gives
 * the name written back, and names are read without regard to case. Other values are written as
 * "$" and hexadecimal. A value whose high byte is 0xFF is a system colour: its low byte indexes
 * systemPalette, and the colour is looked up in the desktop palette each time toQColor is called.
 */
#include "shell/ColorNames.h"

#include "common/Text.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace olvex::shell {

namespace {

// One name for one stored value; a value may have more than one name.
struct NamedColor {
    const char *name;
    ColorValue value;
};

// The high byte that marks a system colour; the low byte is its index.
constexpr ColorValue systemColor = 0xFF000000;
constexpr ColorValue clNone = 0x1FFFFFFF;
constexpr ColorValue clDefault = 0x20000000;

// Names a hand-edited file may hold. The first name of a value is the one
// written back; later ones (clDkGray, clLtGray) are only read.
constexpr std::array<NamedColor, 54> namedColors {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", systemColor | 0},
    {"clBackground", systemColor | 1},
    {"clActiveCaption", systemColor | 2},
    {"clInactiveCaption", systemColor | 3},
    {"clMenu", systemColor | 4},
    {"clWindow", systemColor | 5},
    {"clWindowFrame", systemColor | 6},
    {"clMenuText", systemColor | 7},
    {"clWindowText", systemColor | 8},
    {"clCaptionText", systemColor | 9},
    {"clActiveBorder", systemColor | 10},
    {"clInactiveBorder", systemColor | 11},
    {"clAppWorkSpace", systemColor | 12},
    {"clHighlight", systemColor | 13},
    {"clHighlightText", systemColor | 14},
    {"clBtnFace", systemColor | 15},
    {"clBtnShadow", systemColor | 16},
    {"clGrayText", systemColor | 17},
    {"clBtnText", systemColor | 18},
    {"clInactiveCaptionText", systemColor | 19},
    {"clBtnHighlight", systemColor | 20},
    {"cl3DDkShadow", systemColor | 21},
    {"cl3DLight", systemColor | 22},
    {"clInfoText", systemColor | 23},
    {"clInfoBk", systemColor | 24},
    {"clHotLight", systemColor | 26},
    {"clGradientActiveCaption", systemColor | 27},
    {"clGradientInactiveCaption", systemColor | 28},
    {"clMenuHighlight", systemColor | 29},
    {"clMenuBar", systemColor | 30},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clDkGray", 0x808080},
    {"clLtGray", 0xC0C0C0},
}};

// A palette group and role that stand in for one system colour.
struct PaletteEntry {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The desktop palette's colour for each system colour index.
constexpr std::array<PaletteEntry, 31> systemPalette {{
    {QPalette::Active, QPalette::Mid},             // scroll bar
    {QPalette::Active, QPalette::Dark},            // desktop background
    {QPalette::Active, QPalette::Highlight},       // active caption
    {QPalette::Inactive, QPalette::Mid},           // inactive caption
    {QPalette::Active, QPalette::Window},          // menu
    {QPalette::Active, QPalette::Base},            // window
    {QPalette::Active, QPalette::Shadow},          // window frame
    {QPalette::Active, QPalette::WindowText},      // menu text
    {QPalette::Active, QPalette::Text},            // window text
    {QPalette::Active, QPalette::HighlightedText}, // caption text
    {QPalette::Active, QPalette::Window},          // active border
    {QPalette::Inactive, QPalette::Window},        // inactive border
    {QPalette::Active, QPalette::Dark},            // application work space
    {QPalette::Active, QPalette::Highlight},       // highlight
    {QPalette::Active, QPalette::HighlightedText}, // highlighted text
    {QPalette::Active, QPalette::Button},          // button face
    {QPalette::Active, QPalette::Dark},            // button shadow
    {QPalette::Disabled, QPalette::Text},          // grey text
    {QPalette::Active, QPalette::ButtonText},      // button text
    {QPalette::Inactive, QPalette::WindowText},    // inactive caption text
    {QPalette::Active, QPalette::Light},           // button highlight
    {QPalette::Active, QPalette::Shadow},          // 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 3D light
    {QPalette::Active, QPalette::ToolTipText},     // tool tip text
    {QPalette::Active, QPalette::ToolTipBase},     // tool tip background
    {QPalette::Active, QPalette::Window},          // (unused index)
    {QPalette::Active, QPalette::Link},            // hot-tracked item
    {QPalette::Active, QPalette::Highlight},       // active caption gradient
    {QPalette::Inactive, QPalette::Mid},           // inactive caption gradient
    {QPalette::Active, QPalette::Highlight},       // menu highlight
    {QPalette::Active, QPalette::Window},          // menu bar
}};

// Before a QGuiApplication exists this is a default-built QPalette, so converting system colours
// does not need a running GUI.
QPalette desktopPalette()
{
    return qGuiApp ? QGuiApplication::palette() : QPalette();
}

} // namespace

ColorValue colorValue(const QColor &color)
{
    // Red goes in the low byte and blue in the third. For example, QColor(255, 0, 0) gives
    // 0x0000FF, which the table names clRed. Alpha is dropped.
    return ColorValue(color.red()) | ColorValue(color.green()) << 8 | ColorValue(color.blue()) << 16;
}

QColor toQColor(ColorValue value)
{
    if ((value & 0xFF000000) == systemColor) {
        // An index past the 31 entries falls back to entry 5, the window colour. For example,
        // 0xFF000040 shows as QPalette::Base.
        const PaletteEntry entry = systemPalette[(value & 0xFF) < systemPalette.size() ? value & 0xFF : 5];
        return desktopPalette().color(entry.group, entry.role);
    }
    // clDefault shows as the active text colour.
    if (value == clDefault)
        return desktopPalette().color(QPalette::Active, QPalette::Text);
    // Any other value is cut to its low 24 bits, so its high byte is ignored.
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

QString colorToString(ColorValue value)
{
    // The scan stops at the first equal value. A value with no name, such as 0x123456, is written
    // as "$00123456".
    for (const NamedColor &named : namedColors)
        if (named.value == value)
            return QLatin1String(named.name);
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0'));
}

ColorValue stringToColor(const QString &text)
{
    // Names are compared without regard to case, so "CLWHITE" reads as clWhite. Any other text
    // goes to the number parser.
    for (const NamedColor &named : namedColors)
        if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.value;
    return ColorValue(text::toInt(text));
}

} // namespace olvex::shell
