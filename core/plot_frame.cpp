#include "plot_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "angles.h"
#include "cell_math.h"
#include "number_text.h"
#include "working_data.h"

namespace torvan {
namespace {

// Far beyond any picture, and well inside a 32-bit integer; NaN goes to the low end.
int held_pixel(double v) {
    constexpr double limit = 1e6;
    if (!(v > -limit)) return -static_cast<int>(limit);
    if (!(v < limit)) return static_cast<int>(limit);
    return static_cast<int>(v);
}

}  // namespace

bool PlotFrame::set_up(int picture_width, int picture_height, double angle_min, double angle_max, bool theta_mode) {
    width = picture_width;
    height = picture_height;
    theta = theta_mode;
    const double half = theta ? 0.5 : 1.0;
    const double span = (angle_max - angle_min) * half;
    const double lo = stored(angle_min * half);
    const double hi = stored(angle_max * half);
    const double sx = (width - 2) / span;
    const double sy = vfactor * (height - bottom) * 0.01;
    // A span of 0 or less would make the scale infinite or negative: nothing is drawn.
    if (!(span > 0) || !std::isfinite(lo) || !std::isfinite(hi) || !(sx > 0) || !std::isfinite(sx) || !(sy > 0) ||
        !std::isfinite(sy)) {
        turn_off(picture_width, picture_height);
        return false;
    }
    xmin = lo;
    xmax = hi;
    scale_x = sx;
    scale_y = sy;
    return true;
}

void PlotFrame::turn_off(int picture_width, int picture_height) {
    width = picture_width;
    height = picture_height;
    scale_x = 0;
    scale_y = 0;
}

double PlotFrame::stored(double v) const {
    if (!range_as_float_) return v;
    // A value a 4-byte real cannot hold comes back infinite, and the range is not drawn.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return std::numeric_limits<double>::infinity();
    return static_cast<float>(v);
}

ScreenPoint PlotFrame::to_screen(double x, double y) const {
    return {held_pixel(round_half_even((x - xmin) * scale_x) + left),
            held_pixel(height - round_half_even(y * scale_y) - bottom)};
}

WorldPoint PlotFrame::to_world(int px, int py) const {
    return {(px - left) / scale_x + xmin, (height - py - bottom) / scale_y};
}

Zoom zoom_to(const PlotFrame& frame, ScreenPoint press, ScreenPoint release) {
    double from = frame.to_world(press.x, press.y).x;
    double to = frame.to_world(release.x, release.y).x;
    if (from > to) std::swap(from, to);
    const double to_two_theta = frame.theta ? 2 : 1;  // display values back to the stored angles
    const int above_axis = frame.axis_row();
    const double h = std::max(2.0, static_cast<double>(above_axis - std::min(press.y, release.y)));
    const double factor = std::clamp(frame.vfactor * above_axis / h, 1.0, 50.0);
    return {from * to_two_theta, to * to_two_theta, factor, static_cast<int>(round_half_even(factor * 10))};
}

double tick_step(double span) {
    if (span < 0.1) return 0.01;
    if (span <= 1) return 0.1;  // also from 0.1 to 0.5, where one decimal still tells ticks apart
    if (span <= 10) return 1;
    if (span <= 50) return 5;
    if (span <= 100) return 10;
    return 20;
}

std::vector<double> axis_ticks(double x_from, double x_to) {
    std::vector<double> ticks;
    if (!std::isfinite(x_from) || !std::isfinite(x_to)) return ticks;
    const double step = tick_step(std::fabs(x_to - x_from));
    // Multiples of the step, compared with a margin far below a pixel: 110 x 0.1 must count
    // as 11 although it is a hair above it.
    const double slack = step * 1e-9;
    double k = round_half_even(x_from / step);
    if (k * step < x_from - slack) k += 1;
    // More ticks than pixels would only blacken the axis.
    constexpr std::size_t most = 10000;
    for (; k * step <= x_to + slack && ticks.size() < most; k += 1) ticks.push_back(k * step);
    return ticks;
}

std::string tick_label(double t) { return format_fixed(t, 5, 1); }

std::vector<int> profile_vertex_indices(int i1, int i2, int vertices) {
    std::vector<int> k;
    if (vertices < 2) return k;
    const double m = vertices;
    const double a = (i1 * m - i2) / (m - 1);
    const double b = (i2 - i1) / (m - 1);
    const int lo = std::min(i1, i2), hi = std::max(i1, i2);
    k.reserve(static_cast<std::size_t>(vertices));
    for (int j = 1; j <= vertices; ++j) k.push_back(std::clamp(static_cast<int>(round_half_even(a + b * j)), lo, hi));
    return k;
}

std::vector<int> profile_polyline(double angle_min, double angle_max) {
    const int n = profile.profile_count;
    int i1 = 0, i2 = 0;
    for (int i = 1; i <= n && i1 == 0; ++i)
        if (profile.profile_angle[i] >= angle_min) i1 = i;
    for (int i = n; i >= 1 && i2 == 0; --i)
        if (profile.profile_angle[i] <= angle_max) i2 = i;
    if (i1 == 0 || i2 == 0) return {};
    return profile_vertex_indices(i1, i2, kProfileVertices);
}

std::string cursor_readout(double x, bool theta, double lambda, int angle_width, std::string_view d_label) {
    std::string text = theta ? "T=" : "2T=";
    text += format_fixed(x, angle_width, 2);
    text += d_label;
    const double d = bragg_d(x, lambda, theta ? kDegPerRad : kTwoThetaPerRadCursor);
    if (std::isfinite(d)) text += format_fixed(d, 7, 3);
    return text;
}

}  // namespace torvan
