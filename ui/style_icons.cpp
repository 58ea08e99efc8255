/*
 * Defers a button's standard style icon to its first Show: a filter object parented to the button
 * sets the icon then, and returns false so the button still gets the event.
 */
#include "style_icons.h"

#include <QAbstractButton>
#include <QEvent>

namespace torvan {
namespace {

class IconOnShow final : public QObject {
public:
    IconOnShow(QAbstractButton* button, QStyle::StandardPixmap icon) : QObject(button), icon_(icon) {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            auto* button = static_cast<QAbstractButton*>(watched);
            // Unhooked and deleted after the first show, so later shows load nothing.
            button->removeEventFilter(this);
            button->setIcon(button->style()->standardIcon(icon_));
            deleteLater();
        }
        return false;
    }

private:
    QStyle::StandardPixmap icon_;
};

}  // namespace

void set_icon_when_shown(QAbstractButton* button, QStyle::StandardPixmap icon) { new IconOnShow(button, icon); }

}  // namespace torvan
