/*
 * Checks that FittedCurve samples the fitted curve at evenly spaced x from the smallest to the
 * largest x of the points, and drops samples where the curve has no finite value or where there is
 * nothing to span.
 */
#include "fit/FittedCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using fit::FitModel;
using fit::FitPoint;

TEST(FittedCurve, FollowsEachModelOverTheRangeOfThePoints)
{
    struct Case {
        FitModel model;
        std::vector<FitPoint> points;
        FitPoint first, middle, last;
    };
    const double e = std::exp(1.0);
    // With 101 samples the step is a hundredth of the range, so index 50 is the midpoint: 2 for x
    // from 1 to 3, and (1 + e²)/2 in the Exponential case, whose y is the ln of that.
    const Case cases[] = {
        // y = 0 + 2x, points given out of order.
        {FitModel::Linear, {{3, 6}, {1, 2}, {2, 4}}, {1, 2}, {2, 4}, {3, 6}},
        // y = 1·e^x
        {FitModel::Logaritmic, {{0, 1}, {1, e}, {2, e * e}}, {0, 1}, {1, e}, {2, e * e}},
        // y = 0 + 1·ln x
        {FitModel::Exponential, {{1, 0}, {e * e, 2}}, {1, 0}, {(1 + e * e) / 2, std::log((1 + e * e) / 2)}, {e * e, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.model));
        const fit::FitOutcome outcome = fit::ComputeFit(c.points, c.model);
        ASSERT_EQ(outcome.status, fit::FitStatus::Ok);
        const std::vector<FitPoint> curve = fit::FittedCurve(outcome.results, c.model, c.points, 101);
        ASSERT_EQ(curve.size(), 101U);
        for (const auto &[got, want] : {std::pair(curve.front(), c.first), std::pair(curve[50], c.middle),
                                        std::pair(curve.back(), c.last)}) {
            EXPECT_DOUBLE_EQ(got.x, want.x);
            EXPECT_NEAR(got.y, want.y, 1e-9);
        }
    }
}

TEST(FittedCurve, LeavesOutWhereTheCurveHasNoValue)
{
    // ln x is undefined at 0 and below: only the samples right of 0 remain.
    const std::vector<FitPoint> around {{-1, 0}, {1, 0}};
    // Five samples over −1..1 fall at −1, −0.5, 0, 0.5 and 1, and the three at or below 0 are
    // dropped.
    const std::vector<FitPoint> curve = fit::FittedCurve({0, 1, 1, 100}, FitModel::Exponential, around, 5);
    ASSERT_EQ(curve.size(), 2U);
    EXPECT_EQ(curve[0].x, 0.5);
    EXPECT_EQ(curve[1].x, 1.0);
    // An exponential beyond the range of a double.
    EXPECT_TRUE(fit::FittedCurve({1, 1000, 1, 100}, FitModel::Logaritmic, around, 3).size() == 2U);
    EXPECT_TRUE(fit::FittedCurve({0, 1, 1, 100}, FitModel::Linear, {}, 10).empty());
    // A single sample cannot span the range, so nothing is returned.
    EXPECT_TRUE(fit::FittedCurve({0, 1, 1, 100}, FitModel::Linear, around, 1).empty());
}

} // namespace
