// Page 1, "Measured reflections": the grid of measured peaks, typing peaks into it, and the
// page's Keyboard, Erase and Save buttons.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <set>
#include <utility>
#include <vector>

#include "angles.h"
#include "file_loading.h"
#include "guarded.h"
#include "keyed_peaks.h"
#include "main_window.h"
#include "number_cells.h"
#include "number_text.h"
#include "peak_editing.h"
#include "routines.h"
#include "services.h"
#include "vcl_grid.h"
#include "window_font.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {
namespace {


// The window of the page: bound before its creation handler resets the grid, when form1 is
// not set yet.
Tform1* page_window = nullptr;

QTableWidget* peak_grid() { return page_window->page1.StringGrid2; }
QLineEdit* lambda_box() { return page_window->ui.edit7; }

// The grid is a view of the peak list. The peak each row showed at the last fill is kept
// exactly, with the cells the user has edited since: only those are read back, so a file's
// angles keep their decimals and its intensities their value.
struct PeakGridState {
    std::vector<std::pair<double, double>> shown;  // row i: angle and intensity of entry i
    std::set<std::pair<int, int>> edited;          // (row, column) typed since the fill
    bool reading = false;                          // inside read_keyed_peaks
};
PeakGridState grid_state;

bool edited(int row, int col) { return grid_state.edited.count({row, col}) > 0; }

std::vector<KeyedRow> typed_rows() {
    const VclGrid g(peak_grid());
    std::vector<KeyedRow> rows;
    for (int r = 1; r < g.row_count(); ++r) {
        KeyedRow row{g.cells(0, r).toStdString(), g.cells(2, r).toStdString(), std::nullopt, std::nullopt};
        if (r <= static_cast<int>(grid_state.shown.size())) {
            const auto& [angle, area] = grid_state.shown[static_cast<std::size_t>(r - 1)];
            if (!edited(r, 0)) row.kept_two_theta = angle;
            if (!edited(r, 2)) row.kept_area = area;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The grid and its Erase and Save buttons, hidden until the page has peaks or "Keyboard".
void show_peak_panel() {
    page_window->page1.panel6->show();
    page_window->page1.Color95Button3->show();
    page_window->page1.Color95Button4->show();
}

// The grid emptied, with its widths and header, and nothing kept of the last fill.
void reset_peak_grid(VclGrid& g) {
    const int widths[] = {52, 52, 43, 20};
    for (int c = 0; c < 4; ++c) g.set_col_width(c, widths[c]);
    g.clear();
    g.set_cells(0, 0, display_theta() ? "Theta" : "2Theta");
    g.set_cells(1, 0, "Dhkl");
    g.set_cells(2, 0, "Area");
    g.set_cells(3, 0, "Nb.");
    lambda_box()->clear();
    grid_state.shown.clear();
    grid_state.edited.clear();
}

}  // namespace

void reset_peak_grid() {
    QTableWidget* t = peak_grid();
    const QSignalBlocker quiet(t);  // no edits, no cell selection
    VclGrid g(t, VclGrid::Refill{});
    reset_peak_grid(g);
}

void fill_peak_grid() {
    sort_peaks_by_angle();
    QTableWidget* t = peak_grid();
    const QSignalBlocker quiet(t);
    VclGrid g(t, VclGrid::Refill{});
    reset_peak_grid(g);
    const int n = peaks.peak_count;
    g.set_row_count(std::max(n + 3, 20));
    const bool theta = display_theta();
    for (int i = 1; i <= n; ++i) {
        const double angle = peaks.peak_angle[i];
        const double area = peaks.peak_intensity[i];
        double d = 0;
        g.set_cells(0, i, grid_number(shown_angle(angle, theta), 7, 3));
        // No d-spacing for a peak at 0 degrees.
        g.set_cells(1, i, d_spacing(angle, work_values.work_lambda, d) ? fixed(d, 8, 4) : QString());
        g.set_cells(2, i, grid_number(area, 8, 0));
        g.set_cells(3, i, QString::number(i));
        grid_state.shown.emplace_back(angle, area);
    }
    lambda_box()->setText(fixed(work_values.work_lambda, 8, 5));
    // Peaks loaded by any command (a file, a peak search, a new range) are shown at once.
    if (n > 0) show_peak_panel();
    fill_peak_list();
}

void read_keyed_peaks() {
    // Moving through the grid without typing changes nothing.
    if (grid_state.edited.empty() || grid_state.reading) return;
    grid_state.reading = true;
    struct Done {
        ~Done() { grid_state.reading = false; }
    } done;
    const std::vector<KeyedRow> rows = typed_rows();
    const ReadResult<KeyedPeaks> typed = parse_keyed_peaks(lambda_box()->text().toStdString(), rows, display_theta());
    if (!typed) {
        services().error(QString::fromStdString(typed.refusal()));
        return;
    }
    const GenerationInputs before = generation_inputs();
    take_keyed_peaks(typed.value());
    follow_generation_inputs(before);
    fill_peak_grid();
    show_current_values();
    draw_diagram();
    fill_search_grid();
    draw_pattern();
}

void Tform1::bind_peak_page() {
    page_window = this;
    QTableWidget* t = page1.StringGrid2;
    // "Nb." fits its 20-pixel column with the header's margins only a pixel smaller.
    t->horizontalHeader()->setFont(window_font(10));
    connect(t, &QTableWidget::cellChanged, this, [](int row, int col) { grid_state.edited.insert({row + 1, col}); });
    connect(t, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { guarded([this, row, col] { theta_to_dhkl(col, row + 1); }); });
}

void Tform1::theta_to_dhkl(int /*col*/, int /*row*/) { read_keyed_peaks(); }

void Tform1::enter_refl_keyb() { show_peak_panel(); }

void Tform1::rase_dif() {
    forget_peak_list();
    show_peak_info();
    reset_peak_grid();
    fill_peak_list();  // the selection page's list of measured reflections
    clear_search_grid();
    draw_diagram();
    draw_pattern();
}

void Tform1::enregistrer_dif() { popup_menu(PopupMenu3); }

}  // namespace torvan
