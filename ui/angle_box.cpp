#include "angle_box.h"

#include <QLineEdit>
#include <QVariant>
#include <cmath>

#include "angles.h"
#include "number_cells.h"
#include "number_text.h"

namespace torvan {
namespace {

constexpr const char* kSource = "torvan_angle_source";              // the text a switch came from
constexpr const char* kSourceTheta = "torvan_angle_source_theta";  // its unit
constexpr const char* kShown = "torvan_angle_shown";                // what the switch wrote

struct Source {
    std::string text;
    bool theta = false;
};

// What the box stands for when it shows `theta`; the text the user edited is their own.
Source source_of(const QLineEdit* box, bool theta) {
    const QVariant shown = box->property(kShown);
    if (shown.isValid() && !box->isModified() && shown.toString() == box->text())
        return {box->property(kSource).toString().toStdString(), box->property(kSourceTheta).toBool()};
    return {box->text().toStdString(), theta};
}

}  // namespace

std::string angle_box_text(const QLineEdit* box, bool theta) {
    const Source s = source_of(box, theta);
    double v = 0;
    if (s.theta == theta || convert_real(s.text, v) != 0) return s.text;
    return format_exact(shown_angle(stored_angle(v, s.theta), theta), 0, 0);
}

void convert_angle_box(QLineEdit* box, bool theta, int width, int decimals) {
    const Source s = source_of(box, !theta);
    double v = 0;
    if (convert_real(s.text, v) != 0) return;
    const double two_theta = stored_angle(v, s.theta);
    if (!std::isfinite(two_theta)) return;
    const QString shown = fixed(shown_angle(two_theta, theta), width, decimals);
    box->setText(shown);
    box->setProperty(kSource, QString::fromStdString(s.text));
    box->setProperty(kSourceTheta, s.theta);
    box->setProperty(kShown, shown);
}

void set_angle_box(QLineEdit* box, const QString& text) {
    box->setProperty(kShown, QVariant());
    box->setText(text);
}

}  // namespace torvan
