/*
 * Tests the 16-entry colour table in both directions. FindColorIndex gives a name's position, 0 to
 * 15, only on an exact, case-sensitive match; tableIndexOf gives the position of an exactly equal
 * QColor. Anything else yields -1.
 */
#include "shell/ColorTable16.h"

#include <gtest/gtest.h>

using namespace olvex::shell;

TEST(FindColorIndex, FindsEachTableNameAndNothingElse)
{
    const std::vector<std::pair<QString, int>> cases {
        {"clBlack", 0},   {"clMaroon", 1},   {"clGreen", 2},    {"clOlive", 3},    {"clNavy", 4},
        {"clPurple", 5},  {"clTeal", 6},     {"clGray", 7},     {"clSilver", 8},   {"clRed", 9},
        {"clLime", 10},   {"clYellow", 11},  {"clBlue", 12},    {"clFuchsia", 13}, {"clAqua", 14},
        {"clWhite", 15},  {"clwhite", -1},   {"clWhite ", -1},  {"", -1},          {"clMoneyGreen", -1},
        {"clDkGray", -1}, {"$00FFFFFF", -1}, {"clBtnFace", -1},
    };
    // The name is printed on failure, since an empty name and a name with a trailing space both
    // expect -1.
    for (const auto &[name, index] : cases)
        EXPECT_EQ(FindColorIndex(name), index) << name.toStdString();
}

TEST(FindColorIndex, TerminalColoursMapThroughTheirIniNames)
{
    EXPECT_EQ(tableIndexOf(QColor(255, 255, 255)), 15);
    EXPECT_EQ(tableIndexOf(QColor(0, 0, 128)), 4);
    // One unit off the gray (128,128,128) already misses, so only exact colours are found.
    EXPECT_EQ(tableIndexOf(QColor(128, 128, 129)), -1);
    EXPECT_EQ(tableIndexOf(QColor()), -1);
}
