#include "colours.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QWidget>

namespace torvan {

void set_colour(QWidget* w, QColor c) {
    // Only the widget's own role: a panel's colour must not turn the edit boxes on it.
    QPalette p = w->palette();
    if (qobject_cast<QAbstractScrollArea*>(w))
        p.setColor(QPalette::Base, c);
    else if (qobject_cast<QAbstractButton*>(w))
        p.setColor(QPalette::Button, c);
    else
        p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void set_text_colour(QWidget* w, QColor c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

QColor colour_of(const QWidget* w) {
    if (qobject_cast<const QAbstractScrollArea*>(w)) return w->palette().color(QPalette::Base);
    if (qobject_cast<const QAbstractButton*>(w)) return w->palette().color(QPalette::Button);
    return w->palette().color(QPalette::Window);
}

}  // namespace torvan
