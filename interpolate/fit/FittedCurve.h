#pragma once

#include "fit/LeastSquares.h"

#include <span>
#include <vector>

namespace fit {

// The fitted curve of `model` with the coefficients of `results`, sampled at
// `samples` evenly spaced x values from the smallest to the largest x of
// `points`, for drawing it over them. Samples where the curve has no finite
// value (the logarithm of x <= 0 in the "Exponential" model, an overflowing
// exponential) are left out. Empty for no points or fewer than 2 samples.
std::vector<FitPoint> FittedCurve(const FitResults &results, FitModel model, std::span<const FitPoint> points,
                                  int samples);

} // namespace fit
