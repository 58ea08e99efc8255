// "Compute", the zero-term model panel, and the refinement page's result displays.
#include "refinement_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "angles.h"
#include "main_window.h"
#include "number_text.h"
#include "radio_group.h"
#include "routines.h"
#include "torvan_api.h"
#include "vcl_grid.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {

CalculFunction refinement_library = &calcul;

namespace {

QString fixed(double v, int width, int decimals) { return QString::fromStdString(format_fixed(v, width, decimals)); }

// The zero term as the page shows it: degrees of 2-theta, or e/R as it is.
double shown_zero(double z) { return refine_state.zero_model == 2 ? z : z * kDegPerRad; }

}  // namespace

RefineEntries refinement_entries() {
    auto& p = form1->page4;
    RefineEntries e;
    e.lambda_text = p.Edit34->text().toStdString();
    e.zero_text = p.Edit29->text().toStdString();
    const QCheckBox* cell[6] = {p.CheckBox1, p.CheckBox2, p.CheckBox3, p.CheckBox4, p.CheckBox5, p.CheckBox6};
    for (std::size_t i = 0; i < 6; ++i) e.refine_cell[i] = cell[i]->isChecked();
    e.refine_zero = p.CheckBox7->isChecked();
    e.refine_lambda = p.CheckBox8->isChecked();
    return e;
}

void Tform1::go_affinement() {
    if (run_refinement(refinement_entries(), refinement_library) != RefineOutcome::refined) return;
    fill_result_grid();
    show_refined_values();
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
    VclGrid(form1->page4.StringGrid6).clear();
    form1->page4.edit41->clear();
}

void fill_result_grid() {
    const bool theta = display_theta();
    VclGrid g(form1->page4.StringGrid6);
    g.set_col_width(0, 20);
    g.set_col_width(2, 64);
    g.set_row_count(selection.sel_count < 25 ? 25 : selection.sel_count + 1);
    g.clear();
    g.set_cells(0, 0, "No.");
    g.set_cells(1, 0, "h k l");
    g.set_cells(2, 0, theta ? "TObs-shift" : "2TObs-shift");
    g.set_cells(3, 0, theta ? "TCalc" : "2TCalc");
    g.set_cells(4, 0, "Dif.");
    const auto rows = refined_pairs(theta);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const int row = static_cast<int>(i) + 1;
        g.set_cells(0, row, QString::number(row));
        g.set_cells(1, row, QString("%1%2%3").arg(r.h, 2).arg(r.k, 2).arg(r.l, 2));
        g.set_cells(2, row, fixed(r.obs_less_zero, 8, 3));
        g.set_cells(3, row, fixed(r.calc, 8, 3));
        g.set_cells(4, row, fixed(r.diff, 8, 4));
    }
    show_final_deviation();
}

void show_final_deviation() {
    if (!refine_state.refined_ok || selection.sel_count == 0) return;
    double dev = 0;
    if (final_deviation(refined_pairs(display_theta()), dev))
        form1->page4.edit41->setText(fixed(dev, 8, 5));
    else
        form1->page4.edit41->clear();
}

void show_refined_values() {
    auto& p = form1->page4;
    p.Edit32->setText(fixed(shown_zero(dll_params[1]), 8, 6));
    p.Edit35->setText(fixed(dll_params[2], 8, 5));
    QLineEdit* lengths[3] = {p.Edit14, p.Edit15, p.Edit16};
    QLineEdit* angles[3] = {p.Edit17, p.Edit18, p.Edit19};
    QLineEdit* length_sigmas[3] = {p.Edit20, p.Edit21, p.Edit22};
    QLineEdit* angle_sigmas[3] = {p.Edit23, p.Edit24, p.Edit25};
    for (int i = 0; i < 3; ++i) {
        lengths[i]->setText(fixed(dll_params[3 + i], 9, 4));
        angles[i]->setText(fixed(dll_params[6 + i], 8, 3));
        length_sigmas[i]->setText(fixed(dll_sigmas[3 + i], 8, 4));
        angle_sigmas[i]->setText(fixed(dll_sigmas[6 + i], 8, 3));
    }
    p.Edit33->setText(fixed(dll_sigmas[1], 8, 6));
    p.Edit36->setText(fixed(dll_sigmas[2], 8, 4));
    show_final_deviation();
}

}  // namespace torvan
