// Savitzky-Golay smoothing and derivatives: convolution with the coefficients of a
// least-squares quadratic over a window of 5, 7, 9, 11 or 13 points.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace torvan {

constexpr int kSgMaxPoints = 10000;
// Positions 0..10000; the data lie at 1..n.
using SgSeries = std::array<double, kSgMaxPoints + 1>;

// [order 0..2][window index m 1..5][position 1..2m+3]; index 0 of the last two unused.
// Order 0 smooths, 1 gives the first derivative, 2 the second; window m has 2m + 3 points.
extern const std::array<std::array<std::array<int32_t, 14>, 6>, 3> sg_coefficients;
// [order 0..2][window index 1..5]
extern const std::array<std::array<int32_t, 6>, 3> sg_norms;

// Writes positions 0..n of `output` from positions 1..n of `input`. Derivatives are per
// sample step. The centres hw + 1..n - hw are convolved; the hw edge positions at each end
// copy the nearest centre; position 0 is 0. An m outside 1..5 or an order outside 0..2
// leaves `output` untouched. With n of 2 hw or fewer no centre exists and 0..n are 0.
// n outside 0..size - 1 of either series is a RangeError (0..10000 for an SgSeries).
void savitzky_golay(std::span<const double> input, int n, int m, int order, std::span<double> output);

}  // namespace torvan
