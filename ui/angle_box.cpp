/*
 * Rewrites an angle box in the newly chosen unit without changing its value.
 */
#include "angle_box.h"

#include <QLineEdit>
#include <cmath>

#include "angles.h"
#include "number_text.h"

namespace torvan {

void convert_angle_box(QLineEdit* box, bool theta, int width, int decimals) {
    double v = 0;
    if (convert_real(box->text().toStdString(), v) != 0) return;
    // The text is still in the old unit, hence !theta.
    const double two_theta = stored_angle(v, !theta);
    if (!std::isfinite(two_theta)) return;
    // setText clears the modified flag, so it is saved first and restored after.
    const bool typed = box->isModified();
    box->setText(QString::fromStdString(format_exact(shown_angle(two_theta, theta), width, decimals)));
    box->setModified(typed);
}

}  // namespace torvan
