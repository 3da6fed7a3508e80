/*
 * Samples a fitted model's curve for drawing. FittedCurve spreads sample x values evenly between
 * the smallest and largest x of the points. It evaluates each one with curveAt under the same
 * model formulas that ComputeFit's coefficients belong to. It keeps only finite results.
 */
#include "fit/FittedCurve.h"

#include <algorithm>
#include <cmath>

namespace fit {

namespace {

double curveAt(const FitResults &results, FitModel model, double x)
{
    switch (model) {
    case FitModel::Linear:
        return results.a + results.b * x;
    case FitModel::Logaritmic:
        return results.a * std::exp(results.b * x);
    case FitModel::Exponential:
        // A NaN here is dropped by the isfinite check in FittedCurve, so x <= 0 leaves no sample.
        return x > 0 ? results.a + results.b * std::log(x) : NAN;
    }
    // A model value outside the enum gives NaN at every x, so the curve comes back empty.
    return NAN;
}

} // namespace

std::vector<FitPoint> FittedCurve(const FitResults &results, FitModel model, std::span<const FitPoint> points,
                                  int samples)
{
    std::vector<FitPoint> curve;
    // samples < 2 would make the step below divide by zero or a negative count.
    if (points.empty() || samples < 2)
        return curve;
    // The points need not be sorted by x; only their x extremes are used.
    const auto [lowest, highest] = std::minmax_element(points.begin(), points.end(),
                                                       [](const FitPoint &p, const FitPoint &q) { return p.x < q.x; });
    const double from = lowest->x;
    // For x from 1 to 3 with 5 samples, the step is 0.5, giving 1, 1.5, 2, 2.5, 3. Equal x values
    // give a step of 0 and repeat one x.
    const double step = (highest->x - from) / (samples - 1);
    curve.reserve(std::size_t(samples));
    for (int i = 0; i < samples; ++i) {
        // The last sample is the largest x itself, not a sum of rounded steps.
        const double x = i + 1 == samples ? highest->x : from + step * i;
        const double y = curveAt(results, model, x);
        // The result may therefore hold fewer than `samples` points.
        if (std::isfinite(y))
            curve.push_back({x, y});
    }
    return curve;
}

} // namespace fit
