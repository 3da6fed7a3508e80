#pragma once
// Colours as the settings file stores them: a 0x00BBGGRR value, written as a
// colour name ("clWhite") when it has one and as "$" with 8 hexadecimal digits
// otherwise.
#include <QColor>
#include <QString>

#include <cstdint>

namespace olvex::shell {

// 0x00BBGGRR; 0xFF0000nn is the desktop's system colour nn (clBtnFace is
// 0xFF00000F), 0x1FFFFFFF is clNone and 0x20000000 clDefault.
using ColorValue = std::uint32_t;

ColorValue colorValue(const QColor &color);
// System colours and clDefault come from the desktop palette (the
// application's palette once a QGuiApplication exists); other values take
// their low 24 bits, so clNone shows as white.
QColor toQColor(ColorValue value);

// "clWhite" for a named colour, otherwise "$00aabbcc".
QString colorToString(ColorValue value);

// A colour name, or a decimal or "$"/"0x" hexadecimal number. Throws
// text::ConversionError for anything else.
ColorValue stringToColor(const QString &text);

} // namespace olvex::shell
