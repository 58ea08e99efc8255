/*
 * Shows the canvas picture on a white fill and draws the rubber band and the dotted cursor line
 * over it at paint time only, so they never change the canvas picture. Each setter, and each clear
 * that removes something, asks for a repaint. Mouse events become integer picture points handed to
 * the window's callbacks: press and release through guarded, moves through guarded_move.
 */
#include "plot_picture.h"

#include <QMouseEvent>
#include <QPainter>

#include "guarded.h"

namespace torvan {

PlotPicture::PlotPicture(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    // Moves arrive with no button held, which the cursor line needs.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotPicture::set_band(QPoint press, QPoint at, QColor colour) {
    band_ = {press, at};
    band_colour_ = colour;
    update();
}

void PlotPicture::clear_band() {
    if (!band_) return;
    band_.reset();
    update();
}

void PlotPicture::set_cursor_line(int x) {
    cursor_x_ = x;
    update();
}

void PlotPicture::clear_cursor_line() {
    if (!cursor_x_) return;
    cursor_x_.reset();
    update();
}

void PlotPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // image() first ends the canvas painter, so lines still waiting are in the picture drawn.
    p.drawImage(0, 0, canvas.image());
    if (band_) {
        const auto [press, at] = *band_;
        QPen pen(band_colour_, 1);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        const QPoint outline[] = {at, QPoint(press.x(), at.y()), press, QPoint(at.x(), press.y()), at};
        p.drawPolyline(outline, 5);
    }
    if (cursor_x_) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawLine(*cursor_x_, 1, *cursor_x_, canvas.image().height() - 2);
    }
}

void PlotPicture::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (on_press) guarded([&] { on_press(e->button(), at.x(), at.y()); });
}

void PlotPicture::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (on_move) guarded_move([&] { on_move(at.x(), at.y()); });
}

void PlotPicture::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (on_release) guarded([&] { on_release(e->button(), at.x(), at.y()); });
}

}  // namespace torvan
