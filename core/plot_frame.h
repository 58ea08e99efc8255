// The frame of a plot window: the displayed angle range along the horizontal axis, the
// intensity (0..100, times a vertical factor) up the vertical one, and the angle axis a fixed
// margin above the bottom edge. Each plot window keeps a frame of its own and sets it up at
// the start of every redraw; its mouse handlers convert with the frame of the picture shown,
// in the display mode that picture was drawn in.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "angles.h"

namespace torvan {

// The peak-measuring window fixes its picture at this width; the Diagram draws the profile
// with as many vertices as that picture has columns inside its margins.
constexpr int kPeakPictureWidth = 1010;
constexpr int kProfileVertices = kPeakPictureWidth - 2;

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

struct WorldPoint {
    double x = 0;  // angle, display units
    double y = 0;  // intensity
};

class PlotFrame {
public:
    // left, bottom: the window's margins in pixels. range_as_float: the window holds its
    // displayed range in 32-bit floats.
    PlotFrame(int left, int bottom, bool range_as_float = false)
        : left(left), bottom(bottom), range_as_float_(range_as_float) {}

    int left;
    int bottom;
    int width = 0;   // picture, pixels
    int height = 0;
    bool theta = false;  // the mode of the last set-up: angles shown as theta
    double xmin = 0;     // displayed range, display units
    double xmax = 0;
    double scale_x = 0;  // pixels per display degree; 0 while no range is drawn
    double scale_y = 0;  // pixels per intensity unit
    double vfactor = 1.0;

    // Takes the picture size, the mode and the current 2-theta range. False, with the frame
    // off, when the range cannot be drawn (a span of 0 or less, an edge the window cannot hold
    // as it holds its range, or no room in the picture).
    bool set_up(int picture_width, int picture_height, double angle_min, double angle_max, bool theta_mode);
    // A blank picture of this size: nothing can be converted until the next set-up.
    void turn_off(int picture_width, int picture_height);
    bool on() const { return scale_x != 0; }

    int axis_row() const { return height - bottom; }
    // A stored 2-theta angle in the frame's display units.
    double display(double two_theta) const { return shown_angle(two_theta, theta); }

    // Halves round to even. Far off the picture the result is held at a million pixels,
    // which changes nothing that can be seen.
    ScreenPoint to_screen(double x, double y) const;
    // Only while on().
    WorldPoint to_world(int px, int py) const;

private:
    double stored(double v) const;  // as the window holds its range; infinite past its range
    bool range_as_float_;
};

// What a rectangle dragged on a picture from `press` to `release` zooms to: its angles as a
// 2-theta range in increasing order, and the vertical factor that puts its upper edge at the
// top of the picture (the edge taken at least 2 pixels above the axis), held at the scale
// arrows' factors 1 to 50. Only while the frame is on().
struct Zoom {
    double angle_min = 0;
    double angle_max = 0;
    double vfactor = 1;
    int scale_position = 10;  // of the scale arrows: the factor in tenths
};
Zoom zoom_to(const PlotFrame& frame, ScreenPoint press, ScreenPoint release);

// Tick step of an angle axis spanning `span` display degrees; never 0.
double tick_step(double span);
// Ticks from x_from to x_to: multiples of the step, the first at or right of x_from, the last
// at or left of x_to (a tick on x_to is kept although the multiple may round a hair above it).
std::vector<double> axis_ticks(double x_from, double x_to);
// " 12.5": one decimal, right-aligned in 5 characters, the field growing when needed.
std::string tick_label(double t);

// 1-based point indices of the profile polyline: `vertices` entries running from i1 to i2,
// k_j = a + b j rounded half to even with a = (i1 m - i2)/(m - 1), b = (i2 - i1)/(m - 1).
std::vector<int> profile_vertex_indices(int i1, int i2, int vertices);

// The profile points of a polyline over the current 2-theta range: from the first point at
// or above angle_min to the last at or below angle_max. Empty when the range holds no such
// pair (no profile, or the range beyond either end of it).
std::vector<int> profile_polyline(double angle_min, double angle_max);

// Text of a cursor read-out at display angle x: "T=" (theta) or "2T=", x with two decimals in
// `angle_width` characters, `d_label`, then d = lambda / (2 sin(theta in radians)) with three
// decimals in 7 characters, left blank where the sine is 0.
std::string cursor_readout(double x, bool theta, double lambda, int angle_width, std::string_view d_label);

}  // namespace torvan
