#include "window_bounds.h"

#include <QEvent>
#include <QMargins>
#include <QWidget>

namespace torvan {
namespace {

QMargins frame_of(const QWidget* w) {
    const QRect frame = w->frameGeometry(), inside = w->geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

constexpr const char* kName = "outer_bounds";

// Sets one window's outer bounds again whenever its frame changes (the window manager's
// decoration arriving); moves and resizes by the user leave the frame as it is.
class OuterBounds final : public QObject {
public:
    OuterBounds(QWidget* window, const QRect& outer) : QObject(window), window_(window), outer_(outer) {
        setObjectName(kName);
        window->installEventFilter(this);
    }
    void apply() {
        applied_ = frame_of(window_);
        window_->resize(outer_.size().shrunkBy(applied_));
        window_->move(outer_.topLeft());  // a window's position is its frame's
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (frame_of(window_) != applied_) apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* window_;
    QRect outer_;
    QMargins applied_;
};

}  // namespace

void set_outer_bounds(QWidget* window, const QRect& outer) {
    delete window->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
    (new OuterBounds(window, outer))->apply();
}

}  // namespace torvan
