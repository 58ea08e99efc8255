// The main window's three information panels, and the matching boxes of the peak window.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "angles.h"
#include "file_name_text.h"
#include "label_text.h"
#include "main_window.h"
#include "number_cells.h"
#include "number_text.h"
#include "peak_window.h"
#include "radio_group.h"
#include "routines.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {
namespace {

QString angle(double two_theta, bool theta) { return fixed(shown_angle(two_theta, theta), 8, 2); }

// The peak window's boxes exist once that window is built; until then they are skipped.
template <typename T>
T* peak_control(const char* name) {
    return Form7 ? Form7->findChild<T*>(name) : nullptr;
}
void peak_text(const char* name, const QString& text) {
    if (auto* e = peak_control<QLineEdit>(name)) e->setText(text);
}
void peak_panel_visible(const char* name) {
    if (auto* p = peak_control<QWidget>(name)) p->setVisible(true);
}

}  // namespace

bool display_theta() { return form1 && item_index(form1->page1.radiogroup1) == 0; }

void show_wavelength() {
    const QString lambda = fixed(work_values.work_lambda, 8, 5);
    form1->ui.edit7->setText(lambda);
    show_start_wavelength();  // Compute reads it back
    peak_text("Edit7", lambda);
}

void show_current_values() {
    peak_panel_visible("Panel19");
    show_wavelength();
    show_range_boxes();
}

void show_range_boxes() {
    const bool theta = display_theta();
    auto& ui = form1->ui;
    ui.Edit30->setText(angle(work_values.angle_min, theta));
    peak_text("Edit30", angle(work_values.angle_min, theta));
    ui.Edit31->setText(angle(work_values.angle_max, theta));
    peak_text("Edit31", angle(work_values.angle_max, theta));
}

void show_peak_info() {
    const bool theta = display_theta();
    auto& ui = form1->ui;
    if (peaks.peak_lambda > 0) ui.Panel20->setVisible(true);
    show_fitted(ui.Label50, "File: ", file_part_text(peaks.peak_file_name));
    ui.Edit50->setText(fixed(peaks.peak_lambda, 8, 5));
    ui.Edit49->setText(QString::fromStdString(peaks.peak_anode.str()));
    show_fitted(ui.Label55, "Sample: ", QString::fromStdString(peaks.peak_title));
    ui.Edit38->setText(angle(peaks.peak_angle_min, theta));
    ui.Edit39->setText(angle(peaks.peak_angle_max, theta));
}

void show_profile_info() {
    const bool theta = display_theta();
    auto& ui = form1->ui;
    if (profile.profile_lambda > 0) ui.Panel21->setVisible(true);
    show_fitted(ui.Label53, "File: ", file_part_text(profile.profile_file_name));
    show_fitted(ui.Label54, "Sample: ", QString::fromStdString(profile.profile_title));
    ui.Edit48->setText(QString::fromStdString(profile.profile_anode.str()));
    ui.Edit52->setText(fixed(profile.profile_lambda, 8, 5));
    ui.Edit42->setText(angle(profile.profile_angle_min, theta));
    ui.Edit43->setText(angle(profile.profile_angle_max, theta));

    peak_panel_visible("Panel21");
    peak_text("Edit48", QString::fromStdString(profile.profile_anode.str()));
    if (auto* l = peak_control<QLabel>("Label53")) show_fitted(l, "Prof. File: ", file_part_text(profile.profile_file_name));
    peak_text("Edit37", fixed(profile.profile_lambda1, 8, 5));
    peak_text("Edit44", fixed(profile.profile_lambda2, 8, 5));
    peak_text("Edit47", fixed(profile.profile_ratio, 8, 2));
    peak_text("Edit52", fixed(profile.profile_lambda, 8, 5));
    peak_text("Edit42", angle(profile.profile_angle_min, theta));
    peak_text("Edit43", angle(profile.profile_angle_max, theta));
}

}  // namespace torvan
