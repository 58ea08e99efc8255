// The main window's three information panels, and the matching boxes of the peak window.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "angles.h"
#include "diagram_window.h"
#include "file_loading.h"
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
// The panels are refreshed after every command: a box that already shows its text keeps the
// user's selection in it, and a label its layout.
void show_text(QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
}
void show_caption(QLabel* label, const QString& words, const QString& name) {
    if (full_text(label) != words + name) show_fitted(label, words, name);
}
void peak_text(const char* name, const QString& text) {
    if (auto* e = peak_control<QLineEdit>(name)) show_text(e, text);
}
void peak_panel_visible(const char* name, bool visible = true) {
    if (auto* p = peak_control<QWidget>(name)) p->setVisible(visible);
}

// The panels show peaks, or a profile, of a known wavelength while they are loaded.
bool shows_peak_info() { return loaded_peak_lambda() > 0; }
bool shows_profile_info() { return loaded_profile_lambda() > 0; }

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
    ui.Panel20->setVisible(shows_peak_info());
    show_caption(ui.Label50, "File: ", file_part_text(peaks.peak_file_name));
    show_text(ui.Edit50, fixed(peaks.peak_lambda, 8, 5));
    show_text(ui.Edit49, QString::fromStdString(peaks.peak_anode.str()));
    show_caption(ui.Label55, "Sample: ", QString::fromStdString(peaks.peak_title));
    show_text(ui.Edit38, angle(peaks.peak_angle_min, theta));
    show_text(ui.Edit39, angle(peaks.peak_angle_max, theta));
}

void show_profile_info() {
    const bool theta = display_theta();
    const bool shown = shows_profile_info();
    auto& ui = form1->ui;
    ui.Panel21->setVisible(shown);
    show_caption(ui.Label53, "File: ", file_part_text(profile.profile_file_name));
    show_caption(ui.Label54, "Sample: ", QString::fromStdString(profile.profile_title));
    show_text(ui.Edit48, QString::fromStdString(profile.profile_anode.str()));
    show_text(ui.Edit52, fixed(profile.profile_lambda, 8, 5));
    show_text(ui.Edit42, angle(profile.profile_angle_min, theta));
    show_text(ui.Edit43, angle(profile.profile_angle_max, theta));

    peak_panel_visible("Panel21", shown);
    // The peak window names the profile on its bottom line when it draws or is activated;
    // a profile that is gone is named nowhere.
    if (profile.profile_count <= 0)
        if (auto* line = peak_control<QLabel>("Panel1")) show_caption(line, {}, {});
    peak_text("Edit48", QString::fromStdString(profile.profile_anode.str()));
    if (auto* l = peak_control<QLabel>("Label53")) show_caption(l, "Prof. File: ", file_part_text(profile.profile_file_name));
    peak_text("Edit37", fixed(profile.profile_lambda1, 8, 5));
    peak_text("Edit44", fixed(profile.profile_lambda2, 8, 5));
    peak_text("Edit47", fixed(profile.profile_ratio, 8, 2));
    peak_text("Edit52", fixed(profile.profile_lambda, 8, 5));
    peak_text("Edit42", angle(profile.profile_angle_min, theta));
    peak_text("Edit43", angle(profile.profile_angle_max, theta));
}

void show_measured_title() {
    QLabel* title = form1->page1.Label6;
    title->setGeometry(8, title->y(), form1->page1.panel6->width() - 16, title->height());
    show_fitted(title, display_theta() ? "Measured reflections (Theta)" : "Measured reflections (2Theta)");
}

void show_loaded_data() {
    if (!form1) return;  // before the main window is made
    // Page 1's grid title names the peak file only while there is one.
    if ((peaks.peak_count <= 0 || peaks.peak_file_name.empty()) &&
        full_text(form1->page1.Label6).startsWith("Observed reflections ("))
        show_measured_title();
    show_peak_info();
    show_profile_info();
    if (form6) form6->show_captions();
}

}  // namespace torvan
