// A radio group as the windows use it: a group box whose radio buttons are named
// <group>_0, <group>_1, ... and an item index, -1 when none is chosen.
#pragma once
#include <functional>

class QGroupBox;
class QRadioButton;

namespace torvan {

int item_index(const QGroupBox* group);
void set_item_index(QGroupBox* group, int index);
QRadioButton* radio_item(const QGroupBox* group, int index);
int item_count(const QGroupBox* group);
// Runs `handler` when the user clicks an item (not when code changes the index).
void on_item_click(QGroupBox* group, std::function<void()> handler);

}  // namespace torvan
