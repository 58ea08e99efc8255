// A box that holds an angle the user types in the unit shown: theta degrees in theta mode,
// 2-theta otherwise.
#pragma once

class QLineEdit;

namespace torvan {

// After a switch to `theta` from the other unit: the box's value written again in the new unit,
// at `decimals` or as many more as it needs to keep its value exactly (halving and doubling are
// exact in binary). Whether the user typed it stays as it was. A text that is no number, or
// whose value has no 2-theta, stays as typed for its command to refuse.
void convert_angle_box(QLineEdit* box, bool theta, int width, int decimals);

}  // namespace torvan
