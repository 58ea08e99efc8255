/*
 * Holds the Savitzky-Golay weights and norms and applies them as a centred convolution.
 * savitzky_golay picks the row for the order and window, zeroes positions 0..n, and convolves
 * every position whose full window lies within 1..n. It then copies the nearest convolved value
 * outwards to both edges.
 */
#include "savitzky_golay.h"

#include <algorithm>
#include <string>

#include "errors.h"

namespace torvan {

// Savitzky and Golay (1964), quadratic fits, in their reduced integer forms.
const std::array<std::array<std::array<int32_t, 14>, 6>, 3> sg_coefficients{{
    {{
        {},
        {0, -3, 12, 17, 12, -3},
        {0, -2, 3, 6, 7, 6, 3, -2},
        {0, -21, 14, 39, 54, 59, 54, 39, 14, -21},
        {0, -36, 9, 44, 69, 84, 89, 84, 69, 44, 9, -36},
        {0, -11, 0, 9, 16, 21, 24, 25, 24, 21, 16, 9, 0, -11},
    }},
    {{
        {},
        {0, -2, -1, 0, 1, 2},
        {0, -3, -2, -1, 0, 1, 2, 3},
        {0, -4, -3, -2, -1, 0, 1, 2, 3, 4},
        {0, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5},
        {0, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6},
    }},
    {{
        {},
        {0, 2, -1, -2, -1, 2},
        {0, 5, 0, -3, -4, -3, 0, 5},
        {0, 28, 7, -8, -17, -20, -17, -8, 7, 28},
        {0, 15, 6, -1, -6, -9, -10, -9, -6, -1, 6, 15},
        {0, 22, 11, 2, -5, -10, -13, -14, -13, -10, -5, 2, 11, 22},
    }},
}};

// Each norm divides the weighted integer sum of its row. For order 0 with m 1, the weights -3, 12,
// 17, 12 and -3 add up to 35.
const std::array<std::array<int32_t, 6>, 3> sg_norms{{
    {0, 35, 21, 231, 429, 143},
    {0, 10, 28, 60, 110, 182},
    {0, 7, 42, 462, 429, 1001},
}};

void savitzky_golay(std::span<const double> input, int n, int m, int order, std::span<double> output) {
    if (m < 1 || m > 5 || order < 0 || order > 2) return;
    if (n < 0 || static_cast<std::size_t>(n) >= std::min(input.size(), output.size()))
        throw RangeError("Range check error: " + std::to_string(n) + " points for the filter");
    // With m 1, w is 5 and hw is 2, so centre i uses inputs i-2..i+2.
    const int w = 2 * m + 3;
    const int hw = m + 1;
    const auto& coef = sg_coefficients[static_cast<std::size_t>(order)][static_cast<std::size_t>(m)];
    const double norm = sg_norms[static_cast<std::size_t>(order)][static_cast<std::size_t>(m)];
    for (int i = 0; i <= n; ++i) output[static_cast<std::size_t>(i)] = 0;
    // Example: with m 1 and n 4, the centres would run from 3 to 2, so there are none.
    if (n <= 2 * hw) return;  // no centre: everything stays 0
    // The first centre reads input 1 and the last reads input n. The window position j runs from 1
    // to w and maps to the input positions i-hw..i+hw.
    for (int i = hw + 1; i <= n - hw; ++i) {
        double sum = 0;
        for (int j = 1; j <= w; ++j)
            sum += input[static_cast<std::size_t>(i - hw + j - 1)] * coef[static_cast<std::size_t>(j)];
        output[static_cast<std::size_t>(i)] = sum / norm;
    }
    // Going downwards, each edge position copies a neighbour that has already been filled, so all
    // of 1..hw receive output[hw+1]. Position 0 keeps its 0.
    for (int i = hw; i >= 1; --i) output[static_cast<std::size_t>(i)] = output[static_cast<std::size_t>(i + 1)];
    // Going upwards, every position from n-hw+1 to n receives output[n-hw].
    for (int i = n - hw + 1; i <= n; ++i) output[static_cast<std::size_t>(i)] = output[static_cast<std::size_t>(i - 1)];
}

}  // namespace torvan
