// A new angle range typed by the user: "Change" in the main window (also a new working
// wavelength) and re-Draw in the peak-measuring window. Both read the data files again where
// they can, crop to the range and redraw; a range that would lose data is refused whole.
#include <QLineEdit>
#include <optional>
#include <string>

#include "angle_range.h"
#include "main_window.h"
#include "number_cells.h"
#include "number_text.h"
#include "peak_window.h"
#include "routines.h"
#include "services.h"
#include "typed_values.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {
namespace {

// Both range boxes, each refused with its own message; nothing when either is no number or
// the range breaks the rule of typed ranges.
std::optional<NewRange> read_range(const QLineEdit* low, const char* low_error, const QLineEdit* high,
                                   const char* high_error) {
    const bool theta = display_theta();
    const std::optional<double> min = read_range_box(low->text().toStdString(), theta);
    if (!min) {
        services().error(low_error);
        return std::nullopt;
    }
    const std::optional<double> max = read_range_box(high->text().toStdString(), theta);
    if (!max) {
        services().error(high_error);
        return std::nullopt;
    }
    if (const std::optional<std::string> refused = typed_range_refusal(*min, *max, theta, low_error, high_error)) {
        services().error(QString::fromStdString(*refused));
        return std::nullopt;
    }
    NewRange r;
    r.min = *min;
    r.max = *max;
    return r;
}

bool take_range(const NewRange& range) {
    if (const std::optional<Refusal> refused = apply_new_range(range)) {
        services().error(QString::fromStdString(refused->message));
        return false;
    }
    return true;
}

bool range_loss_accepted() {
    return services().ask("The initial angle range will be lost. Do you want to continue?") == Answer::yes;
}

}  // namespace

void Tform1::relit_theta_range() {
    if (!range_loss_accepted()) return;
    if (work_values.work_lambda == 0) return;
    double lambda = 0;
    if (convert_real(ui.edit7->text().toStdString(), lambda) != 0) {
        services().error("Error at lambda");
        return;
    }
    // A wavelength of 0 or less would leave reflections that no generation can renew.
    if (const std::optional<std::string> why = wavelength_fault(lambda)) {
        services().error(QString::fromStdString(refusal_naming_box("Error at lambda", *why)));
        return;
    }
    const std::optional<NewRange> range = read_range(ui.Edit30, "Error at Theta Min.", ui.Edit31, "Error at Theta Max.");
    const GenerationInputs before = generation_inputs();
    // The wavelength is taken with the range, or not at all.
    if (!range || !take_range(*range)) return;
    work_values.work_lambda = lambda;
    if (peaks.peak_count > 0) fill_search_grid();
    show_current_values();  // the refinement page's start wavelength too
    if (calc_refl.calc_count > 0) ui.PageControl1->setCurrentWidget(TabSheet2);  // the lines shown again
    follow_generation_inputs(before, true);
    draw_diagram();
    draw_pattern();
}

void TForm7::change_data_diag() {
    std::optional<NewRange> range = read_range(ui.Edit30, "Theta min error ", ui.Edit31, "Theta max error ");
    if (!range) return;
    range->max_profile_points = kRedrawMaxPoints;
    range->profile_shows_range = true;
    // Peaks that no file gives back are dropped only when the user agrees, as "Change" asks.
    if (range_loses_peaks(*range) && !range_loss_accepted()) return;
    const GenerationInputs before = generation_inputs();
    if (!take_range(*range)) return;
    ui.derivee->setChecked(false);
    ui.Panel2->hide();
    show_current_values();
    show_profile_info();
    // The lists of the peaks show the cropped list even when the regeneration then fails.
    if (peaks.peak_count > 0)
        fill_grid();
    else
        clear_grid();
    // A cell page that is refused leaves lines of the old range: they follow the new one, from
    // the cell held, as after "Change".
    if (calc_refl.calc_count > 0 && form1 && !form1->calc_from_page()) {
        follow_generation_inputs(before, true);
        draw_diagram();
    }
    show_current_values();
    draw();
}

}  // namespace torvan
