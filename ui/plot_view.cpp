/*
 * Turns mouse and arrow input into a new working range or vertical factor. press records the
 * start, track shows the band or the cursor line, zoom takes the rectangle through zoom_to, scale
 * and shift follow the arrows, and reset returns to the full range. Each change refreshes the
 * range boxes and calls the window's redraw. attach has to come first, since the other calls use
 * the picture, the scale arrows and the redraw without a check.
 */
#include "plot_view.h"

#include <cstdlib>
#include <utility>

#include "plot_picture.h"
#include "routines.h"
#include "up_down.h"
#include "working_data.h"

namespace torvan {
namespace {

// A drag is a zoom once the pointer is this many pixels from the press column.
constexpr int kClickSlack = 4;

}  // namespace

PlotView::PlotView(const PlotViewOptions& options)
    : PlotFrame(options.left, options.bottom, options.range_as_float), options_(options) {}

void PlotView::attach(PlotPicture* picture, UpDown* shift_arrows, UpDown* scale_arrows, std::function<void()> redraw) {
    picture_ = picture;
    scale_arrows_ = scale_arrows;
    redraw_ = std::move(redraw);
    shift_arrows->set_orientation(Qt::Horizontal);
    shift_arrows->set_range(0, 360);
    shift_arrows->set_increment(-1);  // the right-hand arrow moves the range to lower angles
    shift_arrows->set_position(180);
    scale_arrows->set_orientation(Qt::Vertical);
    scale_arrows->set_range(10, 500);
    scale_arrows->set_increment(5);
    scale_arrows->set_position(10);
}

void PlotView::press(int x, int y) {
    press_x = x;
    press_y = y;
    dragging = true;
}

void PlotView::track(int x, int y) {
    // With a cursor line, both overlays are cleared on every move. While dragging, the band
    // returns only once zooms(x) holds: pressed at x 100, the pointer at 103 shows nothing and at
    // 105 shows the band.
    if (options_.cursor_line) {
        picture_->clear_cursor_line();
        picture_->clear_band();
        if (!dragging) picture_->set_cursor_line(x);
        if (!dragging || !zooms(x)) return;
    }
    if (dragging) picture_->set_band(QPoint(press_x, press_y), QPoint(x, y), options_.band);
}

void PlotView::end_drag() {
    dragging = false;
    picture_->clear_band();
}

bool PlotView::zooms(int x) const { return std::abs(x - press_x) > kClickSlack; }

void PlotView::zoom(int x, int y) {
    if (!on()) return;  // a picture without a frame has no angles to zoom to
    const Zoom z = zoom_to(*this, {press_x, press_y}, {x, y});
    work_values.angle_min = z.angle_min;
    work_values.angle_max = z.angle_max;
    show_range();
    vfactor = z.vfactor;
    scale_arrows_->set_position(z.scale_position);
    redraw_();
}

void PlotView::scale(int position) {
    if (position == scale_arrows_->maximum()) return;
    // Position 25 gives a factor of 2.5; the reset's position 10 gives 1.0.
    vfactor = position * 0.1;
    redraw_();
}

void PlotView::shift(int position) {
    // The delta is taken from the last position, which starts at 180 as attach sets the arrows:
    // 180 then 179 moves both ends one degree lower.
    const int delta = position - shift_last;
    work_values.angle_min += delta;
    work_values.angle_max += delta;
    show_range_boxes();
    shift_last = position;
    redraw_();
}

void PlotView::reset() {
    end_drag();
    work_values.angle_min = work_values.full_angle_min;
    work_values.angle_max = work_values.full_angle_max;
    show_range();
    vfactor = 1.0;
    scale_arrows_->set_position(10);
    redraw_();
}

void PlotView::show_range() const {
    if (options_.shows_range)
        show_current_values();
    else
        show_range_boxes();
}

}  // namespace torvan
