// The selection page: the lists of pairs, measured and calculated reflections, the
// tolerance box, "Automatic Selection" and the indices typed for a pair.
#include "selection_page.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <cmath>
#include <string>

#include "angles.h"
#include "cell_math.h"
#include "diagram_window.h"
#include "focus_filter.h"
#include "guarded.h"
#include "main_window.h"
#include "number_cells.h"
#include "number_text.h"
#include "pairing.h"
#include "radio_group.h"
#include "routines.h"
#include "services.h"
#include "vcl_grid.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {
namespace {

constexpr int kHklColumn = 1;


QString right_aligned(int v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return QString::fromStdString(s);
}

QString hkl_text(int h, int k, int l) { return right_aligned(h, 3) + right_aligned(k, 3) + right_aligned(l, 3); }

// The header and one row per entry, and never fewer than 25 rows in all.
int list_rows(int count) { return count < 25 ? 25 : count + 1; }

// Only the indices of an existing pair can be typed: the rows below the last pair hold no
// pair, and the angles follow from the data.
void lock_selection_cells(QTableWidget* t, int pairs) {
    const QSignalBlocker quiet(t);
    const VclGrid refill(t, VclGrid::Refill{});
    for (int r = 0; r < t->rowCount(); ++r) {
        for (int c = 0; c < t->columnCount(); ++c) {
            QTableWidgetItem* it = t->item(r, c);
            if (!it) {
                it = new QTableWidgetItem;
                it->setTextAlignment(Qt::AlignCenter);
                t->setItem(r, c, it);
            }
            Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            if (c == kHklColumn && r + 1 <= pairs) f |= Qt::ItemIsEditable;
            it->setFlags(f);
        }
    }
}

// The column widths of the three lists, empty or full: narrower than the lists, so that no
// list scrolls sideways.
void set_peak_list_widths(VclGrid& g) {
    const int widths[3] = {24, 49, 49};
    for (int c = 0; c < 3; ++c) g.set_col_width(c, widths[c]);
}
void set_calc_list_widths(VclGrid& g) {
    const int widths[3] = {50, 42, 42};  // the indices as wide as those of the list of pairs
    for (int c = 0; c < 3; ++c) g.set_col_width(c, widths[c]);
}
void set_pair_list_widths(VclGrid& g) {
    // The indices take 50 pixels, so that three two-digit negative ones show whole.
    const int widths[5] = {25, 50, 46, 46, 46};
    for (int c = 0; c < 5; ++c) g.set_col_width(c, widths[c]);
}

// The difference column never shows "-0.000".
QString pair_angle(double two_theta, bool theta) { return grid_number(shown_angle(two_theta, theta), 8, 3); }

void show_pair_angles(VclGrid& g, int row, bool theta) {
    const double obs = selection.sel_obs_2theta[row];
    const double calc = selection.sel_calc_2theta[row];
    g.set_cells(3, row, pair_angle(calc, theta));
    g.set_cells(4, row, pair_angle(obs - calc, theta));
}

// The highlighted rows of the two reference lists follow the marks at their next paint.
void repaint_marks() {
    form1->page3.StringGrid4->viewport()->update();
    form1->page3.StringGrid5->viewport()->update();
}

}  // namespace

bool selection_theta() { return form6 ? item_index(form6->ui.RadioGroup1) != 1 : display_theta(); }

std::string tolerance_text() { return form1->page3.Edit26->text().toStdString(); }

void clear_peak_list() { VclGrid(form1->page3.StringGrid4).clear(); }

void clear_calc_list() { VclGrid(form1->page3.StringGrid5).clear(); }

void fill_peak_list() {
    const bool theta = selection_theta();
    VclGrid g(form1->page3.StringGrid4, VclGrid::Refill{});
    g.set_row_count(list_rows(peaks.peak_count));
    g.clear();
    g.set_cells(0, 0, "Nb");
    g.set_cells(1, 0, "Dhkl");
    g.set_cells(2, 0, theta ? "Theta" : "2Theta");
    set_peak_list_widths(g);
    for (int i = 1; i <= peaks.peak_count; ++i) {
        const double angle = peaks.peak_angle[i];
        const double d = bragg_d(angle, work_values.work_lambda, kTwoThetaPerRadPeaks);
        g.set_cells(0, i, QString::number(i));
        // A peak at 0 degrees has no d-spacing.
        g.set_cells(1, i, std::isfinite(d) ? fixed(d, 8, 4) : QString());
        g.set_cells(2, i, grid_number(shown_angle(angle, theta), 8, 3));
    }
}

void fill_calc_list() {
    const bool theta = selection_theta();
    VclGrid g(form1->page3.StringGrid5, VclGrid::Refill{});
    g.set_row_count(list_rows(calc_refl.calc_count));
    g.clear();
    g.set_cells(0, 0, "h   k   l");
    g.set_cells(1, 0, "Dhkl");
    g.set_cells(2, 0, theta ? "Theta" : "2Theta");
    set_calc_list_widths(g);
    for (int i = 1; i <= calc_refl.calc_count; ++i) {
        const double angle = calc_refl.calc_2theta[i];
        g.set_cells(0, i, hkl_text(calc_refl.calc_h[i], calc_refl.calc_k[i], calc_refl.calc_l[i]));
        g.set_cells(1, i, fixed(calc_refl.calc_d[i], 7, 4));
        g.set_cells(2, i, grid_number(shown_angle(angle, theta), 7, 3));
    }
}

void clear_selection_list() {
    QTableWidget* t = form1->page3.StringGrid3;
    {
        const QSignalBlocker quiet(t);
        VclGrid g(t, VclGrid::Refill{});
        for (int r = 1; r < g.row_count(); ++r)
            for (int c = 0; c < g.col_count(); ++c) g.set_cells(c, r, QString());
    }
    lock_selection_cells(t, 0);
}

void fill_selection_list() {
    const bool theta = selection_theta();
    QTableWidget* t = form1->page3.StringGrid3;
    {
        const QSignalBlocker quiet(t);
        VclGrid g(t, VclGrid::Refill{});
        g.set_row_count(selection.sel_count + 2);
        g.clear();
        set_pair_list_widths(g);
        g.set_cells(0, 0, "Nb.");
        g.set_cells(1, 0, "h   k   l");
        g.set_cells(2, 0, theta ? "T Obs" : "2T Obs");
        g.set_cells(3, 0, theta ? "T Calc" : "2T Calc");
        g.set_cells(4, 0, "Diff.");
        for (int i = 1; i <= selection.sel_count; ++i) {
            g.set_cells(0, i, right_aligned(i, 2));
            g.set_cells(1, i, hkl_text(selection.sel_h[i], selection.sel_k[i], selection.sel_l[i]));
            g.set_cells(2, i, pair_angle(selection.sel_obs_2theta[i], theta));
            show_pair_angles(g, i, theta);
        }
    }
    lock_selection_cells(t, selection.sel_count);
    fill_start_grid();
}

// Refreshes after the pairs were remade or changed by a pick.
void show_new_pairs() {
    fill_selection_list();
    draw_diagram();
    repaint_marks();
}

void Tform1::bind_selection_page() {
    bind_click("Color95Button9", &Tform1::selection_automatique);
    on_user_focus_enter(page3.Edit26, [this] { reset_select(); });
    // The indices of a pair apply when the user commits the cell (Tab, a click elsewhere, Enter).
    connect(page3.StringGrid3, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->column() == kHklColumn) guarded([this, it] { modifie_indices(it->row() + 1); });
    });
    lock_selection_cells(page3.StringGrid3, 0);
    VclGrid pairs(page3.StringGrid3), measured(page3.StringGrid4), calculated(page3.StringGrid5);
    set_pair_list_widths(pairs);
    set_peak_list_widths(measured);
    set_calc_list_widths(calculated);
}

void Tform1::selection_automatique() {
    if (peaks.peak_count == 0) {
        services().error("Error: No measured Bragg angle");
        return;
    }
    if (!auto_select(tolerance_text(), selection_theta())) return;
    clear_start_grid();
    clear_result_grid();
    show_new_pairs();
}

void forget_pairs() {
    clear_selection_list();
    clear_start_grid();
    clear_result_grid();
    selection.sel_count = 0;
    draw_diagram();
}

void Tform1::reset_select() { forget_pairs(); }

void Tform1::modifie_indices(int row) {
    if (row < 1 || row > selection.sel_count) return;  // no pair there: the row is read-only
    VclGrid g(page3.StringGrid3);
    const QSignalBlocker quiet(page3.StringGrid3);
    if (!retype_pair(row, g.cells(kHklColumn, row).toStdString())) {
        QApplication::beep();
        services().error(QString::fromUtf8(kHklNotPossible.data(), static_cast<int>(kHklNotPossible.size())));
        // The pair keeps its indices, and the cell shows them again.
        g.set_cells(kHklColumn, row, hkl_text(selection.sel_h[row], selection.sel_k[row], selection.sel_l[row]));
        return;
    }
    show_pair_angles(g, row, selection_theta());
    clear_result_grid();  // the last refinement was of other pairs
    fill_start_grid();
    draw_diagram();
}

}  // namespace torvan
