#include "focus_filter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include "guarded.h"

namespace torvan {
namespace {

// Qt also gives the Tab reason when it moves the focus off a widget that is being hidden (a
// page switched by code): the reason is the user's only while a Tab key that moves the focus
// (no Ctrl, no Alt) is delivered.
class TabKeyWatch final : public QObject {
public:
    bool delivering = false;
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress) delivering = false;  // the key press is over
        if (type == QEvent::KeyPress && !delivering) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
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

// Ctrl+Tab and Ctrl+Shift+Tab, the keys a tab widget turns its pages with.
class PageKeyFilter final : public QObject {
public:
    explicit PageKeyFilter(QTabWidget* pages) : QObject(pages), pages_(pages) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool page_key = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                                  (key->modifiers() & Qt::ControlModifier);
            if (page_key && pages_->count() > 1) pages_->tabBar()->setFocus(Qt::ShortcutFocusReason);
        }
        return false;
    }

private:
    QTabWidget* pages_;
};

}  // namespace

void take_focus_on_user_page_switch(QTabWidget* pages) {
    // Qt's tab bar takes no focus on a click, so the page switch would hide the focused box
    // and hand the focus on with a reason of its own.
    pages->tabBar()->setFocusPolicy(Qt::StrongFocus);
    pages->installEventFilter(new PageKeyFilter(pages));
}

void on_user_focus_enter(QWidget* widget, std::function<void()> handler) {
    tab_key_watch();
    widget->installEventFilter(new FocusReasonFilter(QEvent::FocusIn, std::move(handler), widget));
}

void on_user_focus_exit(QWidget* widget, std::function<void()> handler) {
    tab_key_watch();
    widget->installEventFilter(new FocusReasonFilter(QEvent::FocusOut, std::move(handler), widget));
}

}  // namespace torvan
