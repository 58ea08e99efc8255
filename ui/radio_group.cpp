/*
 * Finds a group's radio buttons by name among the box's direct children only, counting up from 0,
 * so a missing number ends the group: with items _0, _1 and _3 the count is 2, and _3 is never
 * read, set or connected.
 */
#include "radio_group.h"

#include <QGroupBox>
#include <QRadioButton>

#include "guarded.h"

namespace torvan {

QRadioButton* radio_item(const QGroupBox* group, int index) {
    return group->findChild<QRadioButton*>(group->objectName() + "_" + QString::number(index),
                                           Qt::FindDirectChildrenOnly);
}

int item_count(const QGroupBox* group) {
    int n = 0;
    while (radio_item(group, n)) ++n;
    return n;
}

int item_index(const QGroupBox* group) {
    for (int i = 0; QRadioButton* r = radio_item(group, i); ++i)
        if (r->isChecked()) return i;
    return -1;
}

void set_item_index(QGroupBox* group, int index) {
    for (int i = 0; QRadioButton* r = radio_item(group, i); ++i) {
        r->setAutoExclusive(false);  // lets every item go unchecked for index -1
        r->setChecked(i == index);
        r->setAutoExclusive(true);
    }
}

void on_item_click(QGroupBox* group, std::function<void()> handler) {
    for (int i = 0; QRadioButton* r = radio_item(group, i); ++i)
        QObject::connect(r, &QRadioButton::clicked, group, [handler] { guarded(handler); });
}

}  // namespace torvan
