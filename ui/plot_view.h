// The view of a plot window: its frame, and what the user does to it. A drag on the picture
// shows a rectangle and zooms to it, the scale arrows set the vertical factor, the shift
// arrows move the range by whole degrees, and the reset goes back to the full range. The
// Diagram and the peak window share this code; where they differ, their PlotViewOptions say so.
#pragma once
#include <QColor>
#include <functional>

#include "plot_frame.h"

namespace torvan {

class PlotPicture;
class UpDown;

struct PlotViewOptions {
    int left = 3;  // margins, pixels
    int bottom = 20;
    bool range_as_float = false;  // the window holds its displayed range in 32-bit floats
    // A zoom and the reset show the main window's whole "Current values" (the wavelength
    // too); otherwise they refresh the range boxes alone, as every shift does.
    bool shows_range = false;
    QColor band = Qt::black;  // the rectangle's colour
    // While no button is held a dotted line follows the pointer, and the rectangle shows only
    // once the drag is long enough to zoom.
    bool cursor_line = false;
};

class PlotView : public PlotFrame {
public:
    explicit PlotView(const PlotViewOptions& options);

    // The window's picture, its arrows (set up here: shift 0..360 from 180 by -1, scale
    // 10..500 from 10 by 5) and its redraw.
    void attach(PlotPicture* picture, UpDown* shift_arrows, UpDown* scale_arrows, std::function<void()> redraw);

    int press_x = 0;  // where a button went down on the picture
    int press_y = 0;
    bool dragging = false;
    int shift_last = 180;  // position of the shift arrows at the last shift

    // A button down on the picture: a drag may start.
    void press(int x, int y);
    // The pointer at (x, y) over the picture: the rectangle while dragging, else the cursor line.
    void track(int x, int y);
    void end_drag();
    // A release this far from the press column zooms; a nearer one is a click.
    bool zooms(int x) const;
    // The rectangle from the press to (x, y) becomes the current range, its upper edge the
    // top of the picture; then the redraw. Only while the frame is on().
    void zoom(int x, int y);
    // The arrows report the position before their click, so both act one click late. At the
    // scale's maximum nothing happens.
    void scale(int position);
    void shift(int position);
    // Full range, factor 1, scale arrows at 10; the shift arrows keep theirs.
    void reset();

private:
    // Every box that shows the working range follows a zoom, a shift and the reset.
    void show_range() const;
    PlotViewOptions options_;
    PlotPicture* picture_ = nullptr;
    UpDown* scale_arrows_ = nullptr;
    std::function<void()> redraw_;
};

}  // namespace torvan
