// System colour names need the desktop palette, which exists only in a
// program with a GUI application object: this test runs among the window tests.
#include "shell/ColorNames.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace olvex::shell {
namespace {

TEST(ColorNames, SystemColoursShowAsTheDesktopPaletteGivesThem)
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(7, 8, 9));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(10, 11, 12));
    QGuiApplication::setPalette(palette);
    EXPECT_EQ(toQColor(stringToColor("clBtnFace")), QColor(1, 2, 3));
    EXPECT_EQ(toQColor(stringToColor("clWindowText")), QColor(4, 5, 6));
    EXPECT_EQ(toQColor(stringToColor("clHighlight")), QColor(7, 8, 9));
    EXPECT_EQ(toQColor(stringToColor("clGrayText")), QColor(10, 11, 12));
    EXPECT_EQ(toQColor(stringToColor("clDefault")), QColor(4, 5, 6));
    EXPECT_EQ(toQColor(stringToColor("clNone")), QColor(255, 255, 255));
    QGuiApplication::setPalette(QPalette());
}

} // namespace
} // namespace olvex::shell
