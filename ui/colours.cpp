#include "colours.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QWidget>

namespace torvan {

void set_colour(QWidget* w, QColor c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) area->viewport()->setPalette(p);
}

QColor colour_of(const QWidget* w) {
    if (qobject_cast<const QAbstractScrollArea*>(w)) return w->palette().color(QPalette::Base);
    if (qobject_cast<const QAbstractButton*>(w)) return w->palette().color(QPalette::Button);
    return w->palette().color(QPalette::Window);
}

}  // namespace torvan
