#include "focus_filter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

#include "guarded.h"

namespace torvan {
namespace {

// The widget that lost the focus last. Qt moves the focus on with the Tab reason when it hides
// the widget that had it (a page of the main window changing, a panel closing), which is no
// move of the user's: a user cannot Tab out of a hidden widget.
class FocusOutWatcher final : public QObject {
public:
    QPointer<QWidget> last;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && watched->isWidgetType()) last = static_cast<QWidget*>(watched);
        return false;
    }
};

const FocusOutWatcher& focus_out_watcher() {
    static QPointer<FocusOutWatcher> watcher;
    if (!watcher) {
        watcher = new FocusOutWatcher;
        watcher->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
    return *watcher;
}

bool by_user(const QFocusEvent* e) {
    switch (e->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        // Leaving a widget, the widget itself is what is being hidden; entering one, the widget
        // left before it is.
        if (e->type() == QEvent::FocusOut) return true;
        return !focus_out_watcher().last || focus_out_watcher().last->isVisible();
    default:
        return false;
    }
}

class FocusReasonFilter final : public QObject {
public:
    FocusReasonFilter(QEvent::Type type, std::function<void()> handler, QObject* parent)
        : QObject(parent), type_(type), handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_ && by_user(static_cast<QFocusEvent*>(event))) guarded(handler_);
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

}  // namespace

void on_user_focus_enter(QWidget* widget, std::function<void()> handler) {
    focus_out_watcher();
    widget->installEventFilter(new FocusReasonFilter(QEvent::FocusIn, std::move(handler), widget));
}

void on_user_focus_exit(QWidget* widget, std::function<void()> handler) {
    widget->installEventFilter(new FocusReasonFilter(QEvent::FocusOut, std::move(handler), widget));
}

}  // namespace torvan
