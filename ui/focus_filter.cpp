#include "focus_filter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QWidget>

#include "guarded.h"

namespace torvan {
namespace {

// Qt also gives the Tab reason when it moves the focus off a widget that is being hidden (a
// page switched with the mouse): the reason is the user's only while a Tab key is delivered.
class TabKeyWatch final : public QObject {
public:
    bool delivering = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !delivering) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                delivering = true;
                // Runs once the key press has been handled, with every focus change it made.
                QMetaObject::invokeMethod(this, [this] { delivering = false; }, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

TabKeyWatch& tab_key_watch() {
    static TabKeyWatch* watch = [] {
        auto* w = new TabKeyWatch;
        w->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(w);
        return w;
    }();
    return *watch;
}

bool by_user(Qt::FocusReason r) {
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason) return tab_key_watch().delivering;
    return r == Qt::MouseFocusReason || r == Qt::ShortcutFocusReason;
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
    tab_key_watch();
    widget->installEventFilter(new FocusReasonFilter(QEvent::FocusIn, std::move(handler), widget));
}

void on_user_focus_exit(QWidget* widget, std::function<void()> handler) {
    tab_key_watch();
    widget->installEventFilter(new FocusReasonFilter(QEvent::FocusOut, std::move(handler), widget));
}

}  // namespace torvan
