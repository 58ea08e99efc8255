// What the windows show against the working data: every grid that lists peaks, calculated
// reflections, pairs or a refinement result shows exactly the current entries, one a row
// from row 1, and nothing below them.
//
// The texts are not derived here a second time: the grids the program fills from the core's
// row texts (the cell page's list, "Before" and "After refinement") must show those texts;
// the others must show the entry's values, each number as the core's formatter writes it
// at the decimals the cell shows, indices as three integers. A cell the user typed into
// shows the typed text until the program takes or refills it. The boxes that show the
// working wavelength or the working range must show them as well, the refinement page's start
// boxes the cell and zero term Compute starts from, its refined boxes nothing while no result is
// held, and the Diagram, as last drawn, the calculated lines, measured peaks and pairs of the
// working data.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <tuple>

#include "angles.h"
#include "diagram_window.h"
#include "main_window.h"
#include "monkey.h"
#include "number_text.h"
#include "peak_editing.h"
#include "peak_window.h"
#include "plot_frame.h"
#include "refinement_driver.h"
#include "refinement_page.h"
#include "refinement_results.h"
#include "routines.h"
#include "vcl_grid.h"
#include "selection_page.h"
#include "cell_entry.h"
#include "file_names.h"
#include "label_text.h"
#include "windows.h"
#include "working_data.h"

namespace torvan::monkey {
namespace {

struct Expected {
    enum class Kind { blank, text, number, hkl } kind = Kind::blank;
    std::string text;
    double value = 0;
    int h = 0, k = 0, l = 0;
    bool last_digit_slack = false;  // a number may be off by one in its last digit shown

    static Expected exact(std::string t) { return {Kind::text, std::move(t), 0, 0, 0, 0, false}; }
    static Expected number(double v) { return {Kind::number, {}, v, 0, 0, 0, false}; }
    // `core_text`: the core's text of the indices (three fields of 3), shown as it stands too.
    static Expected indices(int h, int k, int l, std::string core_text) {
        return {Kind::hkl, std::move(core_text), 0, h, k, l, false};
    }
    static Expected none() { return {}; }

    std::string describe() const {
        switch (kind) {
        case Kind::blank: return "an empty cell";
        case Kind::text: return "\"" + text + "\"";
        case Kind::number: return format_fixed(value, 1, 6);
        case Kind::hkl: return std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
        }
        return {};
    }
};

std::string trimmed(const QString& s) { return s.trimmed().toStdString(); }

int decimals_of(const std::string& t) {
    const std::size_t dot = t.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
}

bool shows(const QString& shown, const Expected& e) {
    switch (e.kind) {
    case Expected::Kind::blank: return shown.trimmed().isEmpty();
    case Expected::Kind::text: return shown.toStdString() == e.text;
    case Expected::Kind::number: {
        const std::string t = trimmed(shown);
        if (t.empty() || !std::isfinite(e.value)) return false;
        if (trimmed(QString::fromStdString(format_shown(e.value, 1, decimals_of(t)))) == t) return true;
        double v = 0;
        return e.last_digit_slack && convert_real(t, v) == 0 && std::fabs(v - e.value) < 1.5 * std::pow(10.0, -decimals_of(t));
    }
    case Expected::Kind::hkl: {
        // Two-digit negative indices fill their field: "-2-10  2" is the core's text of them.
        if (shown.toStdString() == e.text) return true;
        if (shown.split(' ', Qt::SkipEmptyParts).size() != 3) return false;
        int32_t h = 0, k = 0, l = 0;
        read_hkl_text(shown.toStdString(), h, k, l);
        return h == e.h && k == e.k && l == e.l;
    }
    }
    return false;
}

// The d-spacing of a peak in the working wavelength. One unit in its last digit is allowed:
// "Calc." and a cell import read the wavelength back from its 5-decimal box, which moves it by
// up to 3 ppm without a refill of the peak lists (the d-spacings of the old wavelength are
// shown then); a real change of the wavelength moves them by far more.
Expected d_of(double two_theta) {
    double d = 0;
    if (!d_spacing(two_theta, work_values.work_lambda, d)) return Expected::none();
    Expected e = Expected::number(d);
    e.last_digit_slack = true;
    return e;
}

using Row = std::vector<Expected>;

template <std::size_t N>
Row exact_row(const std::array<std::string, N>& texts) {
    Row r;
    for (const std::string& t : texts) r.push_back(Expected::exact(t));
    return r;
}

double shown_angle(double two_theta, bool theta) { return theta ? two_theta * 0.5 : two_theta; }

// One grid as it must be now.
struct GridRule {
    std::string name;
    QTableWidget* table = nullptr;
    std::optional<Row> header;  // when the header holds working data's texts (the display mode)
    std::vector<Row> rows;      // rows 1..n
    bool may_be_blank = false;  // emptied for a while on purpose (a search about to replace the peaks)
};

// Rows as the program addresses them: 0 the header, 1.. the body. Blank but for what the
// user typed into it.
bool blank_body(const VclGrid& g, const ScreenWatch& typed) {
    for (int r = 1; r < g.row_count(); ++r)
        for (int c = 0; c < g.col_count(); ++c)
            if (!g.cells(c, r).trimmed().isEmpty() && !typed.cells.count({g.table(), r, c})) return false;
    return true;
}

void check_grid(const GridRule& g, ScreenWatch& typed, std::vector<Failure>& found) {
    if (!g.table) return;
    const QTableWidget* t = g.table;
    const VclGrid grid(g.table);
    if (g.may_be_blank && blank_body(grid, typed)) return;
    const int n = static_cast<int>(g.rows.size());
    auto text_at = [&](int r, int c) { return grid.cells(c, r); };
    auto typed_at = [&](int r, int c) { return typed.cells.count({t, r, c}) > 0; };
    auto fail = [&](const char* what, int r, int c, const QString& shown, const Expected& e) {
        found.push_back({"shown " + g.name + ": " + what,
                         "row " + std::to_string(r) + ", column " + std::to_string(c) + " shows \"" + shown.toStdString() +
                             "\", the data " + e.describe() + " (" + std::to_string(n) + " entries, " +
                             std::to_string(grid.row_count() - 1) + " rows)"});
    };
    if (grid.row_count() < n + 1) {
        found.push_back({"shown " + g.name + ": count", std::to_string(grid.row_count() - 1) + " rows for " +
                                                             std::to_string(n) + " entries"});
        return;
    }
    if (g.header)
        for (int c = 0; c < static_cast<int>(g.header->size()) && c < grid.col_count(); ++c)
            if (!shows(text_at(0, c), (*g.header)[static_cast<std::size_t>(c)])) {
                fail("header", 0, c, text_at(0, c), (*g.header)[static_cast<std::size_t>(c)]);
                return;
            }
    for (int r = 1; r <= n; ++r) {
        const Row& row = g.rows[static_cast<std::size_t>(r - 1)];
        for (int c = 0; c < static_cast<int>(row.size()) && c < grid.col_count(); ++c) {
            const QString shown = text_at(r, c);
            if (shows(shown, row[static_cast<std::size_t>(c)])) {
                typed.cells.erase({t, r, c});  // taken or refilled
            } else if (!typed_at(r, c)) {
                const Expected& e = row[static_cast<std::size_t>(c)];
                // A d-spacing of another wavelength: a change of the wavelength that refilled no peak list.
                fail(shown.trimmed().isEmpty() ? "entry not shown" : e.last_digit_slack ? "d-spacing" : "value", r, c, shown, e);
                return;
            }
        }
    }
    for (int r = n + 1; r < grid.row_count(); ++r)
        for (int c = 0; c < grid.col_count(); ++c) {
            const QString shown = text_at(r, c);
            if (shown.trimmed().isEmpty()) {
                typed.cells.erase({t, r, c});
            } else if (!typed_at(r, c)) {
                fail("row below the entries", r, c, shown, Expected::none());
                return;
            }
        }
}

std::vector<GridRule> grid_rules(const ListsBefore& before, bool box_entered) {
    std::vector<GridRule> rules;
    const ListsBefore now = lists_now();
    const bool new_reflections = now.reflections != before.reflections && !box_entered;
    const bool new_pairs = now.pairs != before.pairs && !box_entered;
    const bool theta = display_theta();
    const bool searching = peak_search_state.search_mode;

    GridRule page1{"peaks of page 1 (StringGrid2)", form1->page1.StringGrid2, {}, {}, searching};
    for (int i = 1; i <= peaks.peak_count; ++i)
        page1.rows.push_back({Expected::number(shown_angle(peaks.peak_angle[i], theta)), d_of(peaks.peak_angle[i]),
                              Expected::number(peaks.peak_intensity[i]), Expected::number(i)});
    rules.push_back(page1);

    // The peak window refills its grid at every activation: only the one shown counts.
    if (Form7 && Form7->isVisible()) {
        GridRule window{"peaks of the peak window (StringGrid2)", Form7->ui.StringGrid2, {}, {}, searching};
        for (int i = 1; i <= peaks.peak_count; ++i)
            window.rows.push_back({Expected::number(shown_angle(peaks.peak_angle[i], theta)), d_of(peaks.peak_angle[i]),
                                   Expected::number(peaks.peak_intensity[i]), Expected::number(i)});
        rules.push_back(window);
    }

    // Entering a cell box or the wavelength box empties the lists of reflections and the
    // "Before" list while the data stays; a step that changes them shows them again.
    GridRule calc{"reflections of page 2 (StringGrid1)", form1->page2.StringGrid1, {}, {}, !new_reflections};
    if (calc_refl.calc_count > 0) calc.header = exact_row(calc_grid_header(theta));
    for (int i = 1; i <= calc_refl.calc_count; ++i) calc.rows.push_back(exact_row(calc_grid_row(i, theta)));
    rules.push_back(calc);

    const bool sel_theta = selection_theta();
    GridRule pairs{"pairs of page 3 (StringGrid3)", form1->page3.StringGrid3, {}, {}, false};
    for (int i = 1; i <= selection.sel_count; ++i) {
        const double obs = selection.sel_obs_2theta[i], c = selection.sel_calc_2theta[i];
        pairs.rows.push_back({Expected::number(i),
                              Expected::indices(selection.sel_h[i], selection.sel_k[i], selection.sel_l[i],
                                                start_grid_row(i, sel_theta)[1]),
                              Expected::number(shown_angle(obs, sel_theta)), Expected::number(shown_angle(c, sel_theta)),
                              Expected::number(shown_angle(obs - c, sel_theta))});
    }
    rules.push_back(pairs);

    GridRule measured{"peaks of page 3 (StringGrid4)", form1->page3.StringGrid4, {}, {}, false};
    for (int i = 1; i <= peaks.peak_count; ++i)
        measured.rows.push_back({Expected::number(i), d_of(peaks.peak_angle[i]),
                                 Expected::number(shown_angle(peaks.peak_angle[i], sel_theta))});
    rules.push_back(measured);

    GridRule calculated{"reflections of page 3 (StringGrid5)", form1->page3.StringGrid5, {}, {}, !new_reflections};
    for (int i = 1; i <= calc_refl.calc_count; ++i)
        calculated.rows.push_back({Expected::indices(calc_refl.calc_h[i], calc_refl.calc_k[i], calc_refl.calc_l[i],
                                                     calc_grid_row(i, sel_theta)[0]),
                                   Expected::number(calc_refl.calc_d[i]),
                                   Expected::number(shown_angle(calc_refl.calc_2theta[i], sel_theta))});
    rules.push_back(calculated);

    GridRule start{"pairs before refinement (StringGrid8)", form1->page4.StringGrid8, {}, {}, !new_pairs};
    if (selection.sel_count > 0) start.header = exact_row(start_grid_header(theta));
    for (int i = 1; i <= selection.sel_count; ++i) start.rows.push_back(exact_row(start_grid_row(i, theta)));
    rules.push_back(start);

    // A result is shown only while it is the result of the pairs shown; otherwise none.
    GridRule after{"pairs after refinement (StringGrid6)", form1->page4.StringGrid6, {}, {}, false};
    if (refine_state.result) {
        const auto refined = shown_pairs(*refine_state.result, theta);
        if (!refined.empty()) after.header = exact_row(result_grid_header(theta));
        for (std::size_t i = 0; i < refined.size(); ++i)
            after.rows.push_back(exact_row(result_grid_row(static_cast<int>(i) + 1, refined[i])));
    }
    rules.push_back(after);
    return rules;
}

// A box that shows a working value: its text at the decimals the program writes, or a text
// the program took as it stands; blank only where that is allowed. A text the user typed and
// the program has not taken yet stays until it does.
struct ValueBox {
    const char* name;
    const QLineEdit* box;
    double value;
    int decimals;
    bool may_be_blank;
};

void check_value_boxes(const char* what, const std::vector<ValueBox>& boxes, ScreenWatch& typed,
                       std::vector<Failure>& found) {
    for (const ValueBox& b : boxes) {
        const std::string text_of_value = format_fixed(b.value, 8, b.decimals);
        const QString text = b.box->text();
        double value = 0;
        const bool shown = trimmed(text) == trimmed(QString::fromStdString(text_of_value)) ||
                           (convert_real(text.toStdString(), value) == 0 && value == b.value);
        if (shown || (b.may_be_blank && text.trimmed().isEmpty())) {
            typed.typed_boxes.erase(b.box);
            continue;
        }
        // A text the user typed stays until the program takes or replaces it; a theta switch
        // writes a typed angle in the other unit and leaves it the user's (its own check holds
        // it to the same value).
        if (const auto it = typed.typed_boxes.find(b.box);
            it != typed.typed_boxes.end() && (it->second == text || b.box->isModified()))
            continue;
        found.push_back({std::string("shown ") + what + ": " + b.name,
                         "\"" + text.toStdString() + "\", the working " + what + " " + text_of_value});
        return;
    }
}

// Every box that shows the working wavelength shows it (the refinement page's box is taken as
// it stands, copied into the main window's). None shows blank but while there is no
// wavelength, and the main window's box, which page 1's grid empties with its peaks (typed
// peaks then ask for their wavelength).
void check_wavelength_boxes(ScreenWatch& typed, std::vector<Failure>& found) {
    const double lambda = work_values.work_lambda;
    check_value_boxes("wavelength",
                      {{"edit7", form1->ui.edit7, lambda, 5, true},
                       {"Edit34", form1->page4.Edit34, lambda, 5, lambda == 0},
                       {"Edit7 of the peak window", Form7->ui.Edit7, lambda, 5, lambda == 0}},
                      typed, found);
}

// Every box that shows the working range shows it in the display's unit, "Current values" and
// the peak window's copy ("Calc." takes a typed range as it stands). None shows blank but while
// there is no range.
void check_range_boxes(ScreenWatch& typed, std::vector<Failure>& found) {
    const bool theta = display_theta();
    const double low = shown_angle(work_values.angle_min, theta), high = shown_angle(work_values.angle_max, theta);
    const bool none = work_values.angle_min == 0 && work_values.angle_max == 0;
    check_value_boxes("range",
                      {{"Edit30", form1->ui.Edit30, low, 2, none},
                       {"Edit31", form1->ui.Edit31, high, 2, none},
                       {"Edit30 of the peak window", Form7->ui.Edit30, low, 2, none},
                       {"Edit31 of the peak window", Form7->ui.Edit31, high, 2, none}},
                      typed, found);
}

// The refinement page's start boxes show what Compute starts from: the cell, and the zero term
// as the page shows it (its box also takes a typed start value, which Compute reads); the
// refined values and their sigmas show the result held, or nothing (Exchange empties them).
void check_refinement_boxes(ScreenWatch& typed, std::vector<Failure>& found) {
    auto& p = form1->page4;
    const TCell& c = crystal.cell;
    const double zero = shown_zero(refine_state.zero_shift);
    check_value_boxes("start value",
                      {{"Edit8", p.Edit8, c.a, 4, c.a == 0},
                       {"Edit9", p.Edit9, c.b, 4, c.b == 0},
                       {"Edit10", p.Edit10, c.c, 4, c.c == 0},
                       {"Edit11", p.Edit11, c.alpha, 3, c.alpha == 0},
                       {"Edit12", p.Edit12, c.beta, 3, c.beta == 0},
                       {"Edit13", p.Edit13, c.gamma, 3, c.gamma == 0},
                       {"Edit29", p.Edit29, zero, 6, zero == 0}},
                      typed, found);
    if (!found.empty()) return;
    if (const auto& r = refine_state.result) {
        check_value_boxes("refined value",
                          {{"Edit14", p.Edit14, r->cell.a, 4, true},
                           {"Edit15", p.Edit15, r->cell.b, 4, true},
                           {"Edit16", p.Edit16, r->cell.c, 4, true},
                           {"Edit17", p.Edit17, r->cell.alpha, 3, true},
                           {"Edit18", p.Edit18, r->cell.beta, 3, true},
                           {"Edit19", p.Edit19, r->cell.gamma, 3, true},
                           {"Edit32", p.Edit32, shown_zero(r->zero), 6, true},
                           {"Edit35", p.Edit35, r->lambda, 5, true},
                           {"Edit20", p.Edit20, r->cell_sigma.a, 4, true},
                           {"Edit21", p.Edit21, r->cell_sigma.b, 4, true},
                           {"Edit22", p.Edit22, r->cell_sigma.c, 4, true}},
                          typed, found);
        return;
    }
    for (const QLineEdit* e : {p.Edit14, p.Edit15, p.Edit16, p.Edit17, p.Edit18, p.Edit19, p.Edit20, p.Edit21, p.Edit22,
                               p.Edit23, p.Edit24, p.Edit25, p.Edit32, p.Edit33, p.Edit35, p.Edit36, p.edit41})
        if (!e->text().trimmed().isEmpty()) {
            found.push_back({"shown refined value without a result: " + e->objectName().toStdString(),
                             "\"" + e->text().toStdString() + "\""});
            return;
        }
}

// The Diagram as last drawn shows the working data in the current range and mode: a green line
// under each calculated reflection in the range, a grey bar at each measured peak, and each
// pair's number over its measured and under its calculated angle. Positions come from a frame
// set up here for the picture's size. A hidden Diagram is drawn again when it shows.
void check_diagram(const ScreenWatch& watch, std::vector<Failure>& found) {
    if (!form6 || !form6->isVisible()) return;
    const int w = form6->ui.Image1->width(), h = form6->ui.Image1->height();
    PlotFrame f(3, 50);
    const bool drawn = work_values.angle_max != 0 && f.set_up(w, h, work_values.angle_min, work_values.angle_max, display_theta());
    std::vector<int> lines, bars;
    std::vector<std::pair<QString, QPoint>> numbers;
    auto x_of = [&](double two_theta) { return f.to_screen(f.display(two_theta), 0).x; };
    if (drawn) {
        for (int i = 1; i <= calc_refl.calc_count; ++i) {
            const double a = f.display(calc_refl.calc_2theta[i]);
            if (a >= f.xmin && a <= f.xmax) lines.push_back(x_of(calc_refl.calc_2theta[i]));
        }
        for (int i = 1; i <= peaks.peak_count; ++i) bars.push_back(x_of(peaks.peak_angle[i]));
        for (int i = 1; i <= selection.sel_count; ++i) {
            numbers.push_back({QString::number(i), QPoint(x_of(selection.sel_obs_2theta[i]) - 4, 15)});
            numbers.push_back({QString::number(i), QPoint(x_of(selection.sel_calc_2theta[i]) - 4, h - 15)});
        }
    }
    std::vector<int> shown_lines, shown_bars;
    std::vector<std::pair<QString, QPoint>> shown_numbers;
    static const QRegularExpression whole_number("^[0-9]+$");
    for (const PlotCanvas::Stroke& s : watch.diagram) {
        const bool vertical = s.kind == PlotCanvas::Stroke::line && s.points.size() == 2 && s.points[0].x() == s.points[1].x();
        if (vertical && s.colour == QColor(0, 128, 0)) shown_lines.push_back(s.points[0].x());
        if (vertical && s.colour == QColor(128, 128, 128)) shown_bars.push_back(s.points[0].x());
        if (s.kind == PlotCanvas::Stroke::label && whole_number.match(s.text).hasMatch() && !s.points.empty() &&
            (s.points[0].y() == 15 || s.points[0].y() == h - 15))
            shown_numbers.push_back({s.text, s.points[0]});
    }
    auto same = [](auto a, auto b) {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    };
    auto by_point = [](const std::pair<QString, QPoint>& a, const std::pair<QString, QPoint>& b) {
        return std::tuple(a.first, a.second.x(), a.second.y()) < std::tuple(b.first, b.second.x(), b.second.y());
    };
    std::sort(numbers.begin(), numbers.end(), by_point);
    std::sort(shown_numbers.begin(), shown_numbers.end(), by_point);
    auto counts = [](std::size_t want, std::size_t got) {
        return std::to_string(got) + " drawn, " + std::to_string(want) + " in the data";
    };
    if (!same(lines, shown_lines))
        found.push_back({"drawn calculated lines of the Diagram", counts(lines.size(), shown_lines.size())});
    else if (!same(bars, shown_bars))
        found.push_back({"drawn measured peaks of the Diagram", counts(bars.size(), shown_bars.size())});
    else if (numbers != shown_numbers)
        found.push_back({"drawn pairs of the Diagram", counts(numbers.size(), shown_numbers.size())});
}

}  // namespace

namespace {

// An editor is open on the grid: a shown child of its viewport (the delegate's line edit).
bool editing(const QTableWidget* t) {
    for (const QWidget* w : t->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden()) return true;
    return false;
}

}  // namespace

void watch_screen(ScreenWatch& watch) {
    ScreenWatch* typed = &watch;
    QObject::connect(qApp, &QApplication::focusChanged, form1, [typed](QWidget*, QWidget* now) {
        if (now && now->window() == form1 && (now->objectName() == "edit1" || now->objectName() == "edit7"))
            typed->box_entered = true;
    });
    for (QLineEdit* box : {form1->ui.edit7, form1->page4.Edit34, form1->page4.Edit29, form1->ui.Edit30,
                           form1->ui.Edit31, Form7->ui.Edit30, Form7->ui.Edit31})
        QObject::connect(box, &QLineEdit::textEdited, box, [typed, box](const QString& text) { typed->typed_boxes[box] = text; });
    if (form6) form6->ui.Image1->canvas.recording = &watch.diagram;
    const std::vector<QTableWidget*> grids = {form1->page1.StringGrid2, Form7->ui.StringGrid2, form1->page2.StringGrid1,
                                              form1->page3.StringGrid3, form1->page3.StringGrid4, form1->page3.StringGrid5,
                                              form1->page4.StringGrid8, form1->page4.StringGrid6};
    for (QTableWidget* t : grids) {
        // A cell changed while an editor is open on its grid is the editor's text committed (on Enter,
        // Tab, a click on another cell): the cell shows the user's text until the program
        // takes it. The program's own refills change cells outside an edit.
        QObject::connect(t->model(), &QAbstractItemModel::dataChanged, t,
                         [t, typed](const QModelIndex& from, const QModelIndex& to) {
                             if (!editing(t)) return;
                             for (int r = from.row(); r <= to.row(); ++r)
                                 for (int c = from.column(); c <= to.column(); ++c)
                                     typed->cells.insert({t, r + 1, c});  // the grid's rows count the header
                         });
    }
}

ListsBefore lists_now() {
    ListsBefore l;
    for (int i = 1; i <= std::clamp<int>(calc_refl.calc_count, 0, kMaxCalcList); ++i)
        l.reflections.push_back({calc_refl.calc_2theta[i], double(calc_refl.calc_h[i]), double(calc_refl.calc_k[i]),
                                 double(calc_refl.calc_l[i])});
    for (int i = 1; i <= std::clamp(selection.sel_count, 0, kMaxSelected); ++i)
        l.pairs.push_back({selection.sel_obs_2theta[i], selection.sel_calc_2theta[i], double(selection.sel_h[i]),
                           double(selection.sel_k[i]), double(selection.sel_l[i])});
    return l;
}

std::vector<Failure> check_screen(ScreenWatch& typed, const ListsBefore& before) {
    std::vector<Failure> found;
    if (!form1 || !Form7) return found;
    const bool box_entered = typed.box_entered;
    typed.box_entered = false;
    for (const GridRule& g : grid_rules(before, box_entered)) {
        check_grid(g, typed, found);
        if (!found.empty()) return found;
    }
    check_wavelength_boxes(typed, found);
    if (!found.empty()) return found;
    check_range_boxes(typed, found);
    if (!found.empty()) return found;
    check_refinement_boxes(typed, found);
    if (!found.empty()) return found;
    check_diagram(typed, found);
    if (!found.empty()) return found;
    // The count the search panel shows.
    if (Form7->isVisible() && Form7->ui.Panel4->isVisible()) {
        const QString want = "Nb of selected peaks: " + QString::number(peaks.peak_count);
        if (Form7->ui.Panel4->text() != want)
            found.push_back({"shown peak count of the search panel (Panel4)",
                             "\"" + Form7->ui.Panel4->text().toStdString() + "\", " + std::to_string(peaks.peak_count) + " peaks"});
    }
    return found;
}

namespace {

// The 2-theta a box stands for while it holds angles shown in theta (`theta`) or 2-theta.
std::optional<double> typed_two_theta(const QLineEdit* box, bool theta) {
    double v = 0;
    if (convert_real(box->text().toStdString(), v) != 0) return std::nullopt;
    const double two_theta = theta ? 2 * v : v;
    if (!std::isfinite(two_theta)) return std::nullopt;
    return two_theta;
}

void read_typed_angles(TypedAngles& w) {
    w.theta = display_theta();
    w.tolerance = typed_two_theta(form1->page3.Edit26, selection_theta());
    // An e/R is no angle.
    w.zero = typed_two_theta(form1->page4.Edit29, w.theta && refine_state.zero_model != 2);
}

}  // namespace

void watch_typed_angles(TypedAngles& watch) {
    read_typed_angles(watch);
    TypedAngles* w = &watch;
    // Only what is written before the switch: the switch's own rewriting is what is checked.
    QObject::connect(form1->page3.Edit26, &QLineEdit::textChanged, form1, [w] {
        if (display_theta() == w->theta) w->tolerance = typed_two_theta(form1->page3.Edit26, selection_theta());
    });
    QObject::connect(form1->page4.Edit29, &QLineEdit::textChanged, form1, [w] {
        if (display_theta() == w->theta)
            w->zero = typed_two_theta(form1->page4.Edit29, w->theta && refine_state.zero_model != 2);
    });
}

std::vector<Failure> check_typed_angles(TypedAngles& watch) {
    std::vector<Failure> found;
    if (!form1) return found;
    const TypedAngles before = watch;
    read_typed_angles(watch);
    if (watch.theta == before.theta) return found;
    auto same = [](double was, const std::optional<double>& now) {
        // Below the smallest normal double a half loses digits: no text holds it then.
        return now && (*now == was || (std::fabs(was) < DBL_MIN && std::fabs(*now) < DBL_MIN));
    };
    auto text = [](const std::optional<double>& v) { return v ? format_fixed(*v, 1, 9) : std::string("no number"); };
    if (before.tolerance && !same(*before.tolerance, watch.tolerance))
        found.push_back({"tolerance changed by the theta switch", "Edit26 \"" + form1->page3.Edit26->text().toStdString() +
                                                                      "\" stands for " + text(watch.tolerance) +
                                                                      " degrees 2-theta, before the switch " +
                                                                      text(before.tolerance)});
    if (before.zero && !same(*before.zero, watch.zero))
        found.push_back({"zero term changed by the theta switch", "Edit29 \"" + form1->page4.Edit29->text().toStdString() +
                                                                      "\" stands for " + text(watch.zero) +
                                                                      " degrees 2-theta, before the switch " +
                                                                      text(before.zero)});
    return found;
}

namespace {

// What a panel or caption that names loaded data must show: the data, or nothing.
class NamedData {
public:
    std::vector<Failure> found;

    // A caption that shows `want` while `present`, and else nothing (hidden or empty).
    void caption(const char* name, const QLabel* label, bool present, const QString& want) {
        const QString shown = full_text(label);
        const bool on_view = label->isVisibleTo(label->window()) && !shown.isEmpty();
        if (present ? on_view && shown == want : !on_view) return;
        fail(name, "shows \"" + (on_view ? shown : QString()).toStdString() + "\", the data " +
                       (present ? "\"" + want.toStdString() + "\"" : std::string("none")));
    }
    // A panel shown exactly while its data are loaded, and then showing them.
    bool panel(const char* name, const QWidget* panel, bool loaded) {
        const bool shown = panel->isVisibleTo(panel->window());
        if (shown != loaded) fail(name, shown ? "shown without its data" : "hidden while its data are loaded");
        return shown && loaded;
    }
    void text(const char* name, const QString& shown, const QString& want) {
        if (shown != want) fail(name, "shows \"" + shown.toStdString() + "\", the data \"" + want.toStdString() + "\"");
    }
    void number(const char* name, const QLineEdit* box, double value, int decimals) {
        const QString want = QString::fromStdString(format_fixed(value, 1, decimals));
        if (box->text().trimmed() != want)
            fail(name, "shows \"" + box->text().toStdString() + "\", the data " + want.toStdString());
    }

private:
    void fail(const char* name, const std::string& detail) {
        if (found.empty()) found.push_back({std::string("shown loaded data: ") + name, detail});
    }
};

QString file_name_of(const std::string& path) { return QString::fromStdString(file_part(path)); }

}  // namespace

std::vector<Failure> check_loaded_data_shown() {
    NamedData c;
    if (!form1 || !form6 || !Form7) return c.found;
    const bool theta = display_theta();

    // The Diagram's captions name what it draws.
    c.caption("Diagram caption of the calculated reflections (Label3)", form6->ui.Label3, calc_refl.calc_count > 0,
              crystal.cell_file_name.empty() ? QString("Calculated reflections ")
                                             : "Calculated reflections: " + file_name_of(crystal.cell_file_name));
    c.caption("Diagram caption of the measured reflections (Label2)", form6->ui.Label2, peaks.peak_count > 0,
              "Measured reflections: " + file_name_of(peaks.peak_file_name));
    c.caption("Diagram caption of the profile (Label1)", form6->ui.Label1, !profile.profile_file_name.empty(),
              "Observed profile: " + file_name_of(profile.profile_file_name));

    // "Measured peaks": peaks of a known wavelength.
    const auto& ui = form1->ui;
    if (c.panel("Measured peaks (Panel20)", ui.Panel20, peaks.peak_count > 0 && peaks.peak_lambda > 0)) {
        c.text("Measured peaks file (Label50)", full_text(ui.Label50), "File: " + file_name_of(peaks.peak_file_name));
        c.text("Measured peaks sample (Label55)", full_text(ui.Label55),
               "Sample: " + QString::fromStdString(peaks.peak_title));
        c.text("Measured peaks anode (Edit49)", ui.Edit49->text(), QString::fromStdString(peaks.peak_anode.str()));
        c.number("Measured peaks wavelength (Edit50)", ui.Edit50, peaks.peak_lambda, 5);
        c.number("Measured peaks low angle (Edit38)", ui.Edit38, shown_angle(peaks.peak_angle_min, theta), 2);
        c.number("Measured peaks high angle (Edit39)", ui.Edit39, shown_angle(peaks.peak_angle_max, theta), 2);
    }

    // "Raw diagram" and the peak window's profile panel: a profile of a known wavelength.
    const bool profile_loaded =
        profile.profile_count > 0 && !profile.profile_file_name.empty() && profile.profile_lambda > 0;
    const QString profile_file = file_name_of(profile.profile_file_name);
    if (c.panel("Raw diagram (Panel21)", ui.Panel21, profile_loaded)) {
        c.text("Raw diagram file (Label53)", full_text(ui.Label53), "File: " + profile_file);
        c.text("Raw diagram sample (Label54)", full_text(ui.Label54),
               "Sample: " + QString::fromStdString(profile.profile_title));
        c.text("Raw diagram anode (Edit48)", ui.Edit48->text(), QString::fromStdString(profile.profile_anode.str()));
        c.number("Raw diagram wavelength (Edit52)", ui.Edit52, profile.profile_lambda, 5);
        c.number("Raw diagram low angle (Edit42)", ui.Edit42, shown_angle(profile.profile_angle_min, theta), 2);
        c.number("Raw diagram high angle (Edit43)", ui.Edit43, shown_angle(profile.profile_angle_max, theta), 2);
    }
    const auto& pw = Form7->ui;
    if (c.panel("peak window profile panel (Panel21)", pw.Panel21, profile_loaded)) {
        c.text("peak window profile file (Label53)", full_text(pw.Label53), "Prof. File: " + profile_file);
        c.text("peak window profile anode (Edit48)", pw.Edit48->text(), QString::fromStdString(profile.profile_anode.str()));
        c.number("peak window profile wavelength (Edit52)", pw.Edit52, profile.profile_lambda, 5);
        c.number("peak window profile K-alpha1 (Edit37)", pw.Edit37, profile.profile_lambda1, 5);
        c.number("peak window profile K-alpha2 (Edit44)", pw.Edit44, profile.profile_lambda2, 5);
        c.number("peak window profile ratio (Edit47)", pw.Edit47, profile.profile_ratio, 2);
        c.number("peak window profile low angle (Edit42)", pw.Edit42, shown_angle(profile.profile_angle_min, theta), 2);
        c.number("peak window profile high angle (Edit43)", pw.Edit43, shown_angle(profile.profile_angle_max, theta), 2);
    }
    // Its bottom line names the profile it shows (with one blank after the colon once drawn, two
    // before), and nothing once the profile is gone; a hidden window names it when it shows.
    const QString line = full_text(pw.Panel1);
    const QString title = QString::fromStdString(profile.profile_title);
    if (profile.profile_count <= 0)
        c.text("peak window bottom line (Panel1)", line, QString());
    else if (Form7->isVisible() && line != profile_file + ": " + title && line != profile_file + ":  " + title)
        c.text("peak window bottom line (Panel1)", line, profile_file + ": " + title);
    return c.found;
}

}  // namespace torvan::monkey
