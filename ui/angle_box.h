// A box that holds an angle the user types in the unit shown: theta degrees in theta mode,
// 2-theta otherwise. A theta/2-theta switch writes the box's value again in the new unit at the
// box's decimals, and keeps the text it came from: while the box shows what the switch wrote,
// that text is what the box stands for, so switching never moves the value by the rounding of
// a half.
#pragma once
#include <QString>
#include <string>

class QLineEdit;

namespace torvan {

// The text the box stands for, written in the unit `theta` (the unit shown): the box's own
// text, or while it shows what a switch wrote, the text the switch came from.
std::string angle_box_text(const QLineEdit* box, bool theta);

// After a switch to `theta` from the other unit. A text that is no number, or whose value has
// no 2-theta, stays as typed for its command to refuse.
void convert_angle_box(QLineEdit* box, bool theta, int width, int decimals);

// The program's own text for the box: what the box stood for before goes.
void set_angle_box(QLineEdit* box, const QString& text);

}  // namespace torvan
