// The picture control of a plot window: shows its canvas, a rubber band over it while a
// rectangle is dragged or a dotted cursor line, and hands the mouse to the window in
// picture pixels.
#pragma once
#include <QWidget>
#include <functional>
#include <optional>

#include "plot_canvas.h"

namespace torvan {

class PlotPicture final : public QWidget {
public:
    explicit PlotPicture(QWidget* parent = nullptr);

    PlotCanvas canvas;

    // The closed outline (x, y), (press.x, y), press, (x, press.y), over the picture only:
    // the canvas keeps the picture underneath as it was drawn.
    void set_band(QPoint press, QPoint at, QColor colour = QColor(128, 128, 128));
    void clear_band();
    bool has_band() const { return band_.has_value(); }
    // A dotted black line down column x, rows 1 to height - 2, over the picture only.
    void set_cursor_line(int x);
    void clear_cursor_line();
    bool has_cursor_line() const { return cursor_x_.has_value(); }

    std::function<void(Qt::MouseButton, int x, int y)> on_press;
    std::function<void(int x, int y)> on_move;
    std::function<void(Qt::MouseButton, int x, int y)> on_release;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::optional<std::pair<QPoint, QPoint>> band_;
    QColor band_colour_;
    std::optional<int> cursor_x_;
};

// One redraw of a picture: however it ends, the canvas's painter is ended and the picture
// shows what was drawn up to there.
class RedrawScope {
public:
    explicit RedrawScope(PlotPicture* picture) : picture_(picture) {}
    ~RedrawScope() {
        picture_->canvas.finish();
        picture_->update();
    }
    RedrawScope(const RedrawScope&) = delete;
    RedrawScope& operator=(const RedrawScope&) = delete;

private:
    PlotPicture* picture_;
};

}  // namespace torvan
