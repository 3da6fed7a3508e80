/*
 * Checks placedClearOf with parameterised cases: a 300 by 200 frame is placed around a given
 * rectangle on a 1000 by 800 screen. Each case must give the exact expected rectangle, keep the
 * frame's size, stay inside the screen and not overlap the rectangle.
 */
#include "widgets/Placement.h"

#include <gtest/gtest.h>

using olvex::widgets::placedClearOf;

namespace {

struct Case {
    const char *name;
    QRect keepClear;
    QRect expected;
};

// A 300 x 200 frame on a 1000 x 800 screen (QRect centres round down).
class PlacedClearOf : public ::testing::TestWithParam<Case> { };

TEST_P(PlacedClearOf, CoversNothingOfTheRectangleAndStaysOnScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QRect placed = placedClearOf(QSize(300, 200), GetParam().keepClear, screen);
    EXPECT_EQ(placed, GetParam().expected);
    EXPECT_EQ(placed.size(), QSize(300, 200));
    EXPECT_TRUE(screen.contains(placed));
    // A rectangle that fills the whole screen cannot be avoided, so that case only checks the
    // position, which rests on the bottom edge (600 + 200 = 800).
    if (GetParam().keepClear != screen) {
        EXPECT_FALSE(placed.intersects(GetParam().keepClear));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Room, PlacedClearOf,
    ::testing::Values(
        Case {"Below", QRect(300, 200, 400, 300), QRect(349, 508, 300, 200)},
        Case {"BelowShiftedOntoTheScreen", QRect(900, 100, 100, 100), QRect(700, 208, 300, 200)},
        Case {"AboveWhenNoRoomBelow", QRect(300, 500, 400, 250), QRect(349, 292, 300, 200)},
        Case {"RightWhenTallerThanTheRoom", QRect(100, 150, 300, 500), QRect(408, 299, 300, 200)},
        Case {"LeftWhenOnlyThereIsRoom", QRect(500, 150, 400, 500), QRect(192, 299, 300, 200)},
        Case {"BottomEdgeWhenNothingFits", QRect(0, 0, 1000, 800), QRect(349, 600, 300, 200)}),
    [](const ::testing::TestParamInfo<Case> &testCase) { return std::string(testCase.param.name); });

} // namespace
