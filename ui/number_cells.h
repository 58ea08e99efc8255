// Numbers as the windows' boxes and grid cells show them: the core's fixed-width text.
#pragma once
#include <QLineEdit>
#include <QString>
#include <cmath>

#include "angles.h"
#include "number_text.h"

namespace torvan {

// format_fixed as a QString: right-aligned in `width`, `decimals` places, never the locale's.
inline QString fixed(double v, int width, int decimals) {
    return QString::fromStdString(format_fixed(v, width, decimals));
}

// A box that holds an angle in the unit shown, written again in `theta` (theta degrees, or
// 2-theta when false) after a switch from the other unit: the value it stands for stays. A text
// that is no number, or whose value has no 2-theta, stays as typed for its command to refuse.
inline void convert_angle_box(QLineEdit* box, bool theta, int width, int decimals) {
    double v = 0;
    if (convert_real(box->text().toStdString(), v) != 0) return;
    const double two_theta = stored_angle(v, !theta);
    if (!std::isfinite(two_theta)) return;
    box->setText(QString::fromStdString(format_exact(shown_angle(two_theta, theta), width, decimals)));
}

}  // namespace torvan
