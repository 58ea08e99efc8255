#include "focus_filter.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

#include "guarded.h"

namespace torvan {
namespace {

bool by_user(Qt::FocusReason r) {
    return r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
           r == Qt::ShortcutFocusReason;
}

class FocusReasonFilter final : public QObject {
public:
    FocusReasonFilter(QEvent::Type type, std::function<void()> handler, QObject* parent)
        : QObject(parent), type_(type), handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_ && by_user(static_cast<QFocusEvent*>(event)->reason())) guarded(handler_);
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

}  // namespace

void on_user_focus_enter(QWidget* widget, std::function<void()> handler) {
    widget->installEventFilter(new FocusReasonFilter(QEvent::FocusIn, std::move(handler), widget));
}

void on_user_focus_exit(QWidget* widget, std::function<void()> handler) {
    widget->installEventFilter(new FocusReasonFilter(QEvent::FocusOut, std::move(handler), widget));
}

}  // namespace torvan
