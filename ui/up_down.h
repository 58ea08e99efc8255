// Up-down arrows as the windows use them: a position within a range, moved by a signed
// increment per click (the up or right-hand arrow adds it, the other takes it away), no
// wrap. The window hears of a click before the position moves, with the position shown
// before it.
#pragma once
#include <QWidget>
#include <functional>

class QToolButton;

namespace torvan {

class UpDown final : public QWidget {
public:
    explicit UpDown(QWidget* parent = nullptr);

    void set_orientation(Qt::Orientation o);
    void set_range(int minimum, int maximum);
    void set_increment(int increment) { increment_ = increment; }
    int maximum() const { return max_; }
    int position() const { return position_; }
    // Held within the range.
    void set_position(int p);

    std::function<void(int position_before)> on_changing;

    // The up arrow, or the right-hand one when horizontal; and the other.
    QToolButton* up_button() const { return up_; }
    QToolButton* down_button() const { return down_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void click(int direction);
    void place_buttons();

    QToolButton* up_;
    QToolButton* down_;
    Qt::Orientation orientation_ = Qt::Vertical;
    int min_ = 0;
    int max_ = 100;
    int increment_ = 1;
    int position_ = 0;
};

}  // namespace torvan
