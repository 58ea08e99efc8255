// Page 4, "Cell refinement": "Compute", the zero-term model panel, the "Before" and "After
// refinement" lists, the parameter table, Exchange, Restore and a new start wavelength.
// The rules are the core's (refinement_driver.h, refinement_results.h).
#include "refinement_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>

#include "angles.h"
#include "cell_entry.h"
#include "focus_filter.h"
#include "guarded.h"
#include "main_window.h"
#include "number_cells.h"
#include "number_text.h"
#include "pairing.h"
#include "radio_group.h"
#include "refinement_results.h"
#include "routines.h"
#include "torvan_api.h"
#include "user_hooks.h"
#include "vcl_grid.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {

CalculFunction refinement_library = &calcul;

namespace {

// Column widths of the two lists for the windows' 11-pixel font: every heading and number
// whole, up to three-digit pair numbers, indices of -10 and differences of -100 degrees.
constexpr std::array<int, 5> kStartWidths{26, 56, 51, 51, 57};
constexpr std::array<int, 5> kResultWidths{26, 56, 66, 51, 57};

void set_widths(VclGrid& g, const std::array<int, 5>& widths) {
    for (std::size_t c = 0; c < widths.size(); ++c) g.set_col_width(static_cast<int>(c), widths[c]);
}

template <std::size_t N>
void set_row(VclGrid& g, int row, const std::array<std::string, N>& texts) {
    for (std::size_t c = 0; c < N; ++c) g.set_cells(static_cast<int>(c), row, QString::fromStdString(texts[c]));
}

// What Exchange, Restore and a new wavelength show once the lines are generated again (both
// lists of them refilled), the result dropped and the pairs given their new angles.
void show_renewed_pairs() {
    fill_selection_list();  // and the start grid
    draw_diagram();
    form1->ui.PageControl1->setCurrentWidget(form1->TabSheet4);
}

// Exchange and Restore, once the working data holds the new start values (`lambda` the
// wavelength before them): they are shown (the "Current values" wavelength too, which the next
// "Calc." reads back), the lines are generated again and each pair takes its nearest line.
void start_again(double lambda) {
    follow_wavelength(lambda);  // every list of the peaks, when their d-spacings change
    clear_result_grid();
    show_cell_params();
    show_start_values();
    show_current_values();
    regenerate_reflections();
    pair_with_nearest_lines();
    show_renewed_pairs();
}

}  // namespace

double shown_zero(double z) { return refine_state.zero_model == 2 ? z : shown_angle(z * kDegPerRad, display_theta()); }

RefineEntries refinement_entries() {
    auto& p = form1->page4;
    RefineEntries e;
    e.lambda_text = p.Edit34->text().toStdString();
    e.zero_in_theta = display_theta();
    e.zero_text = p.Edit29->text().toStdString();
    const QCheckBox* cell[6] = {p.CheckBox1, p.CheckBox2, p.CheckBox3, p.CheckBox4, p.CheckBox5, p.CheckBox6};
    for (std::size_t i = 0; i < 6; ++i) e.refine_cell[i] = cell[i]->isChecked();
    e.refine_zero = p.CheckBox7->isChecked();
    e.refine_lambda = p.CheckBox8->isChecked();
    return e;
}

void Tform1::go_affinement() {
    // The start wavelength is taken as the working one, also when a later step refuses or
    // ends in a fault.
    const double lambda = work_values.work_lambda;
    const RefinementRun run = [&] {
        try {
            return run_refinement(refinement_entries(), refinement_library);
        } catch (...) {
            follow_wavelength(lambda);
            throw;
        }
    }();
    follow_wavelength(lambda);
    if (!run.result) {
        if (run.refusal) show_error(run.refusal->message);
        // The result shown is gone: nothing shown may be exchanged or redrawn from values
        // that are no result.
        clear_result_grid();  // and its values
    } else {
        fill_result_grid();
        show_refined_values();
    }
    if (run.report_error) show_error(*run.report_error);  // the result stays shown
}

void Tform1::shift_selection() {
    if (!page4.CheckBox7->isChecked()) return;
    // The panel opens on the model in use, so OK alone keeps it.
    set_item_index(ui.RadioGroup2, refine_state.zero_model == 2 ? 1 : 0);
    ui.Panel10->raise();
    ui.Panel10->show();
}

void Tform1::BitBtn17Click() {
    switch (item_index(ui.RadioGroup2)) {
    case 0:
        refine_state.zero_model = 1;
        page4.Label34->setText(display_theta() ? "Δθ" : "2Δθ");
        break;
    case 1:
        refine_state.zero_model = 2;
        page4.Label34->setText("e/R");
        break;
    default:
        break;  // nothing chosen: the model stays
    }
    ui.Panel10->hide();
}

void clear_start_grid() {
    VclGrid(form1->page4.StringGrid8).clear();
    form1->page4.edit40->clear();
}

void clear_result_grid() {
    drop_refinement_result();
    VclGrid(form1->page4.StringGrid6).clear();
    // The refined values and their sigmas were that result's.
    clear_refined_values();
}

void fill_start_grid() {
    const bool theta = display_theta();
    QSignalBlocker quiet(form1->page4.StringGrid8);  // no cell selected by the refill
    VclGrid g(form1->page4.StringGrid8, VclGrid::Refill{});
    const int count = selection.sel_count;
    // Every pair is shown: the deviation counts them all.
    set_widths(g, kStartWidths);
    g.set_row_count(std::max(100, count + 1));
    g.clear();
    set_row(g, 0, start_grid_header(theta));
    for (int i = 1; i <= count; ++i) set_row(g, i, start_grid_row(i, theta));
    if (count != 0) show_start_deviation();
}

void show_start_deviation() {
    if (selection.sel_count == 0) return;
    const std::optional<double> d = pair_deviation(start_differences(display_theta()), refine_count);
    form1->page4.edit40->setText(d ? fixed(*d, 8, 5) : QString());
}

void fill_result_grid() {
    // Only a result of the pairs shown: before one, after a failure or a refusal, none.
    if (!refine_state.result) return;
    const bool theta = display_theta();
    QSignalBlocker quiet(form1->page4.StringGrid6);
    VclGrid g(form1->page4.StringGrid6, VclGrid::Refill{});
    set_widths(g, kResultWidths);
    g.set_row_count(selection.sel_count < 25 ? 25 : selection.sel_count + 1);
    g.clear();
    set_row(g, 0, result_grid_header(theta));
    const auto rows = shown_pairs(*refine_state.result, theta);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        set_row(g, row, result_grid_row(row, rows[i]));
    }
    show_final_deviation();
}

void show_final_deviation() {
    if (!refine_state.result || selection.sel_count == 0) return;
    const std::optional<double> d = shown_deviation(*refine_state.result, display_theta());
    form1->page4.edit41->setText(d ? fixed(*d, 8, 5) : QString());
}

void show_refined_values() {
    if (!refine_state.result) return;
    const RefinementResult& r = *refine_state.result;
    auto& p = form1->page4;
    p.Edit32->setText(fixed(shown_zero(r.zero), 8, 6));
    p.Edit35->setText(fixed(r.lambda, 8, 5));
    const double lengths[3] = {r.cell.a, r.cell.b, r.cell.c};
    const double angles[3] = {r.cell.alpha, r.cell.beta, r.cell.gamma};
    const double length_sigmas[3] = {r.cell_sigma.a, r.cell_sigma.b, r.cell_sigma.c};
    const double angle_sigmas[3] = {r.cell_sigma.alpha, r.cell_sigma.beta, r.cell_sigma.gamma};
    QLineEdit* length_boxes[3] = {p.Edit14, p.Edit15, p.Edit16};
    QLineEdit* angle_boxes[3] = {p.Edit17, p.Edit18, p.Edit19};
    QLineEdit* length_sigma_boxes[3] = {p.Edit20, p.Edit21, p.Edit22};
    QLineEdit* angle_sigma_boxes[3] = {p.Edit23, p.Edit24, p.Edit25};
    for (int i = 0; i < 3; ++i) {
        length_boxes[i]->setText(fixed(lengths[i], 9, 4));
        angle_boxes[i]->setText(fixed(angles[i], 8, 3));
        length_sigma_boxes[i]->setText(fixed(length_sigmas[i], 8, 4));
        angle_sigma_boxes[i]->setText(fixed(angle_sigmas[i], 8, 3));
    }
    p.Edit33->setText(fixed(r.zero_sigma, 8, 6));
    p.Edit36->setText(fixed(r.lambda_sigma, 8, 4));
    show_start_deviation();
    show_final_deviation();
}

void clear_refined_values() {
    auto& p = form1->page4;
    for (QLineEdit* e : {p.Edit14, p.Edit15, p.Edit16, p.Edit17, p.Edit18, p.Edit19, p.Edit20, p.Edit21, p.Edit22,
                         p.Edit23, p.Edit24, p.Edit25, p.Edit32, p.Edit33, p.Edit35, p.Edit36, p.edit41})
        e->clear();
}

void show_start_cell() {
    auto& p = form1->page4;
    const TCell& c = crystal.cell;
    p.Edit8->setText(fixed(c.a, 9, 4));
    p.Edit9->setText(fixed(c.b, 9, 4));
    p.Edit10->setText(fixed(c.c, 9, 4));
    p.Edit11->setText(fixed(c.alpha, 8, 3));
    p.Edit12->setText(fixed(c.beta, 8, 3));
    p.Edit13->setText(fixed(c.gamma, 8, 3));
}

void show_start_values() {
    auto& p = form1->page4;
    show_start_cell();
    p.Edit29->setText(fixed(shown_zero(refine_state.zero_shift), 8, 6));
    show_start_wavelength();
}

void show_start_wavelength() {
    QLineEdit* box = form1->page4.Edit34;
    constexpr const char* kShown = "torvan_shown_lambda";
    // A text typed into the box and not yet taken (the focus went to another window) waits for
    // the box's exit handler, unless another working wavelength has come since.
    const QVariant shown = box->property(kShown);
    if (box->isModified() && shown.isValid() && shown.toDouble() == work_values.work_lambda) return;
    box->setText(QString::fromStdString(lambda_text(work_values.work_lambda)));
    box->setProperty(kShown, work_values.work_lambda);
}

void accept_refined_values() {
    const double lambda = work_values.work_lambda;
    const CommandResult<ExchangeOutcome> a = take_refined_values();
    if (a.refusal) show_error(a.refusal->message);
    if (a.done == ExchangeOutcome::exchanged) start_again(lambda);
}

void restore_start_values() {
    const double lambda = work_values.work_lambda;
    if (const std::optional<Refusal> refused = take_initial_cell())
        show_error(refused->message);
    else
        start_again(lambda);
}

void Tform1::change_param() { accept_refined_values(); }

void Tform1::resto_param() { restore_start_values(); }

void Tform1::change_lambda_affi() {
    const QString text = page4.Edit34->text();
    double lambda = 0;
    const CommandResult<LambdaEntry> entry = read_lambda_entry(text.toStdString(), lambda);
    if (entry.refusal) show_error(entry.refusal->message);
    if (entry.done != LambdaEntry::changed) return;
    BusyCursor busy;
    const double before = work_values.work_lambda;
    work_values.work_lambda = lambda;
    follow_wavelength(before);  // every list of the peaks, whatever the generation then says
    regenerate_reflections();
    pair_by_indices();
    clear_result_grid();
    show_start_values();
    show_renewed_pairs();
    ui.edit7->setText(text);  // as typed: the refill of the peak lists wrote the wavelength too
}

void Tform1::select_peak(int row) {
    marks.marked_sel = row;
    draw_diagram();
    // Both lists paint the marked row.
    page4.StringGrid6->viewport()->update();
    page4.StringGrid8->viewport()->update();
}

void Tform1::click_stringgrid8() {
    fill_start_grid();
    fill_result_grid();
}

void Tform1::bind_refinement_page() {
    bind_click("Color95Button11", &Tform1::change_param);
    bind_click("Color95Button12", &Tform1::resto_param);
    on_user_focus_exit(page4.Edit34, [this] { change_lambda_affi(); });
    for (QTableWidget* grid : {page4.StringGrid6, page4.StringGrid8}) {
        // A cell chosen by mouse or keys; the refills block the grid's signals.
        connect(grid, &QTableWidget::currentCellChanged, this,
                [this](int row, int) {
                    if (row >= 0) guarded([this, row] { select_peak(row + 1); });
                });
        connect(grid, &QTableWidget::cellClicked, this, [this] { guarded([this] { click_stringgrid8(); }); });
    }
}

}  // namespace torvan
