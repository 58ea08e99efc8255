/*
 * Two auto-repeating tool buttons split the widget along its orientation; a click reports the old
 * position to on_changing, then moves it by the increment, clamped to the range.
 */
#include "up_down.h"

#include <QToolButton>
#include <algorithm>

#include "guarded.h"

namespace torvan {

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        // Clicking an arrow leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { click(1); });
    connect(down_, &QToolButton::clicked, this, [this] { click(-1); });
    set_orientation(Qt::Vertical);
}

void UpDown::set_orientation(Qt::Orientation o) {
    orientation_ = o;
    up_->setArrowType(o == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow);
    down_->setArrowType(o == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow);
    place_buttons();
}

void UpDown::set_range(int minimum, int maximum) {
    min_ = minimum;
    // A maximum below the minimum becomes the minimum, which keeps std::clamp's bounds in order:
    // set_range(5, 2) gives 5..5.
    max_ = std::max(minimum, maximum);
    set_position(position_);
}

void UpDown::set_position(int p) { position_ = std::clamp(p, min_, max_); }

void UpDown::click(int direction) {
    const int before = position_;
    if (on_changing) guarded([&] { on_changing(before); });
    // The move starts from the position taken before the callback: 7 plus an increment of 5 with a
    // maximum of 10 gives 10.
    set_position(before + direction * increment_);
}

void UpDown::resizeEvent(QResizeEvent*) { place_buttons(); }

void UpDown::place_buttons() {
    const int w = width(), h = height();
    if (orientation_ == Qt::Vertical) {
        up_->setGeometry(0, 0, w, h / 2);
        down_->setGeometry(0, h / 2, w, h - h / 2);
    } else {
        down_->setGeometry(0, 0, w / 2, h);
        up_->setGeometry(w / 2, 0, w - w / 2, h);
    }
}

}  // namespace torvan
