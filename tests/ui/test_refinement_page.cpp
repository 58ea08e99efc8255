// The refinement page's lists, parameter table, Exchange, Restore and start wavelength.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <cmath>
#include <functional>

#include "diagram_window.h"
#include "harness.h"
#include "number_text.h"
#include "peak_window.h"
#include "peak_fixtures.h"
#include "radio_group.h"
#include "refinement_results.h"
#include "routines.h"
#include "text_fit.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace {

namespace fs = std::filesystem;

constexpr double kLambda = 1.54056;
constexpr double kLab6 = 4.15692;  // LaB6 line-position standard, angstrom

int calls = 0;
const char* status = torvan_api::kSuccessStatus;
float zero_sent = 0;  // the start zero term the library got

// Answers like the library after a refinement of LaB6: a, the zero term and the wavelength,
// their standard errors, and as calculated theta half the measured 2-theta less 0.01 degree.
void fake_library(int16_t* title, int16_t*, float* params, float*, float* sigmas, float*, float*, float*,
                  float* two_theta, float*) {
    ++calls;
    zero_sent = params[0];
    const std::string s = status;
    write_report_as_the_library_does();
    title[0] = static_cast<int16_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) title[i + 1] = static_cast<int16_t>(s[i]);
    if (s != torvan_api::kSuccessStatus) return;
    const float result[8] = {0.001745f, 1.5406012f, 4.15692f, 4.15692f, 4.15692f, 90, 90, 90};
    const float errors[8] = {0.000012f, 0.00002f, 0.00011f, 0.00011f, 0.00011f, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        params[i] = result[i];
        sigmas[i] = errors[i];
    }
    for (int i = 0; i < 500 && two_theta[i] != 0.0f; ++i) two_theta[i] = two_theta[i] * 0.5f - 0.01f;
}

double two_theta_of(double a, int h, int k, int l, double lambda = kLambda) {
    const double d = a / std::sqrt(double(h * h + k * k + l * l));
    return 2 * std::asin(lambda / (2 * d)) * 180 / M_PI;
}

// The first calculated reflection with the d of h k l in a cubic cell (the list keeps one
// of the equivalent indices), 0 when none.
long line_of(int h, int k, int l) {
    const int n = h * h + k * k + l * l;
    for (long j = 1; j <= calc_refl.calc_count; ++j) {
        const int hj = calc_refl.calc_h[j], kj = calc_refl.calc_k[j], lj = calc_refl.calc_l[j];
        if (hj * hj + kj * kj + lj * lj == n) return j;
    }
    return 0;
}

float line_angle(int h, int k, int l) {
    const long j = line_of(h, k, l);
    return j > 0 ? calc_refl.calc_2theta[j] : 0.0f;
}

void put_pair(int h, int k, int l, double obs, double calc) {
    const long i = ++selection.sel_count;
    selection.sel_h[i] = static_cast<int16_t>(h);
    selection.sel_k[i] = static_cast<int16_t>(k);
    selection.sel_l[i] = static_cast<int16_t>(l);
    selection.sel_obs_2theta[i] = static_cast<float>(obs);
    selection.sel_calc_2theta[i] = static_cast<float>(calc);
}

const int kLab6Lines[9][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}, {2, 1, 0},
                              {2, 1, 1}, {2, 2, 0}, {3, 0, 0}, {3, 1, 0}};

// A cubic cell of a = 4.1 on the cell page, its reflections from 10 to 80 degrees, and the
// first nine LaB6 lines paired with the nearest of them, as the selection page leaves them.
void lab6_start(World& w) {
    fs::copy_file(fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups/C.pos", w.dir() / "C.pos");
    w.start();
    refinement_library = &fake_library;
    crystal.system_code = "CUBI";
    crystal.space_group = "No ext.";
    crystal.work_title = "LaB6";
    crystal.cell = crystal.cell_initial = {4.1, 4.1, 4.1, 90, 90, 90};
    work_values.work_lambda = kLambda;
    work_values.angle_min = work_values.full_angle_min = 10;
    work_values.angle_max = work_values.full_angle_max = 80;
    form1->show();
    show_current_values();
    show_cell_params();
    show_start_values();
    calc_reflections();
    fill_calc_grid();
    form1->ui.PageControl1->setCurrentWidget(form1->TabSheet4);
    // Each pair as automatic selection makes it: the indices and angle of the line.
    for (const auto& hkl : kLab6Lines) {
        const long j = line_of(hkl[0], hkl[1], hkl[2]);
        QVERIFY(j > 0);
        put_pair(calc_refl.calc_h[j], calc_refl.calc_k[j], calc_refl.calc_l[j],
                 two_theta_of(kLab6, hkl[0], hkl[1], hkl[2]), calc_refl.calc_2theta[j]);
    }
    fill_start_grid();
    form1->page4.CheckBox1->setChecked(true);
}

auto& page() { return form1->page4; }

void compute() { QTest::mouseClick(page().Color95Button10, Qt::LeftButton); }

void switch_to_theta(bool theta) { radio_item(form1->page1.radiogroup1, theta ? 0 : 1)->click(); }

QStringList row(QTableWidget* t, int r) {
    VclGrid g(t);
    QStringList out;
    for (int c = 0; c < g.col_count(); ++c) out << g.cells(c, r);
    return out;
}

bool grid_empty(QTableWidget* t) {
    VclGrid g(t);
    for (int r = 0; r < g.row_count(); ++r)
        for (int c = 0; c < g.col_count(); ++c)
            if (!g.cells(c, r).isEmpty()) return false;
    return true;
}

QStringList refined_column() {
    auto& p = page();
    QStringList out;
    for (QLineEdit* e : {p.Edit14, p.Edit15, p.Edit16, p.Edit17, p.Edit18, p.Edit19, p.Edit32, p.Edit35, p.Edit20,
                         p.Edit21, p.Edit22, p.Edit23, p.Edit24, p.Edit25, p.Edit33, p.Edit36})
        out << e->text();
    return out;
}

bool refined_column_empty() { return refined_column().join("").isEmpty(); }

// A mouse click on a cell of a grid: selects it and runs the grid's click.
void click_cell(QTableWidget* t, int grid_row, int col) {
    const QRect r = t->visualRect(t->model()->index(grid_row - 1, col));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
}

// Types `text` over the start wavelength box's own, as the user does; the box is not left.
void type_into_lambda_box(const char* text) {
    QTest::mouseClick(page().Edit34, Qt::LeftButton);
    page().Edit34->selectAll();
    QTest::keyClicks(page().Edit34, text);
}

// Leaves the start wavelength box with `text` by Tab, as the user does.
void leave_lambda_box(const QString& text) {
    form1->show();
    QApplication::setActiveWindow(form1);
    QVERIFY(QTest::qWaitForWindowActive(form1));
    page().Edit34->setFocus(Qt::MouseFocusReason);
    page().Edit34->setText(text);
    QTest::keyClick(page().Edit34, Qt::Key_Tab);
}

}  // namespace

class RefinementPageTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        calls = 0;
        status = torvan_api::kSuccessStatus;
    }

    void before_list_shows_every_pair_and_its_deviation_in_both_modes() {
        World w;
        w.start();
        // Differences 0.0625, -0.125, 0.125 (exact in binary): sqrt(0.03515625) = 0.1875,
        // over 3 pairs less 1 refined parameter = 0.09375; in theta mode half that.
        put_pair(1, 0, 0, 21.5625, 21.5);
        put_pair(1, 1, 0, 30.25, 30.375);
        put_pair(-1, 1, 1, 37.125, 37.0);
        refine_count = 1;
        fill_start_grid();
        auto* g = page().StringGrid8;
        QCOMPARE(VclGrid(g).row_count(), 100);
        QCOMPARE(row(g, 0), (QStringList{"Nb.", "h   k   l", "2T Obs", "2T Calc", "Diff."}));
        QCOMPARE(row(g, 3), (QStringList{" 3", " -1  1  1", "  37.125", "  37.000", "  0.1250"}));
        QVERIFY(row(g, 4).join("").isEmpty());
        QCOMPARE(page().edit40->text(), QString(" 0.09375"));

        switch_to_theta(true);
        QCOMPARE(row(g, 0), (QStringList{"Nb.", "h   k   l", "T Obs", "T Calc", "Diff."}));
        QCOMPARE(row(g, 2), (QStringList{" 2", "  1  1  0", "  15.125", "  15.188", " -0.0625"}));
        QCOMPARE(page().edit40->text(), QString(" 0.04688"));  // 0.046875, the half to even

        refine_count = 3;  // as many pairs as parameters: no figure
        click_cell(g, 1, 0);
        QVERIFY(page().edit40->text().isEmpty());

        // 500 pairs: 501 rows, the last pair shown too. Back to 2-theta from the Diagram's switch.
        for (int i = 4; i <= 500; ++i) put_pair(1, 1, 1, 40 + i * 0.01, 40 + i * 0.01);
        radio_item(form6->ui.RadioGroup1, 1)->click();
        QCOMPARE(row(g, 0)[2], QString("2T Obs"));
        QCOMPARE(VclGrid(g).row_count(), 501);
        QCOMPARE(row(g, 500)[0], QString("500"));

        // No pairs: the list is empty and the figure stays as it was.
        selection.sel_count = 0;
        page().edit40->setText("kept");
        fill_start_grid();
        QVERIFY(row(g, 1).join("").isEmpty());
        QCOMPARE(page().edit40->text(), QString("kept"));
    }

    void after_list_takes_the_zero_term_off_in_both_models_and_modes() {
        struct Case {
            int model;
            bool theta;
            QStringList header;
            QStringList row2;  // the 1 1 0 line of LaB6; its indices as the list has them
        };
        const double z = static_cast<double>(0.001745f) * 57.2957;  // degrees of 2-theta
        const double obs = static_cast<float>(two_theta_of(kLab6, 1, 1, 0));
        const double calc = 2 * static_cast<double>(static_cast<float>(obs) * 0.5f - 0.01f);
        const double zr = z * std::cos(obs / 114.5914);  // e/R: the shift shrinks with cos(theta)
        auto texts = [](double o, double c) {
            return QStringList{"2", "hkl", format_fixed(o, 8, 3).c_str(), format_fixed(c, 8, 3).c_str(),
                               format_fixed(o - c, 8, 4).c_str()};
        };
        const Case cases[] = {
            {1, false, {"No.", "h k l", "2TObs-shift", "2TCalc", "Dif."}, texts(obs - z, calc)},
            {1, true, {"No.", "h k l", "TObs-shift", "TCalc", "Dif."}, texts((obs - z) / 2, calc / 2)},
            {2, false, {"No.", "h k l", "2TObs-shift", "2TCalc", "Dif."}, texts(obs - zr, calc)},
            {2, true, {"No.", "h k l", "TObs-shift", "TCalc", "Dif."}, texts((obs - zr) / 2, calc / 2)},
        };
        for (const Case& c : cases) {
            World w;
            lab6_start(w);
            refine_state.zero_model = c.model;
            page().Edit29->setText(c.model == 2 ? "0.001" : "0.0");
            page().CheckBox7->setChecked(c.model == 2);  // a fixed e/R is refused
            compute();
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
            switch_to_theta(c.theta);
            auto* g = page().StringGrid6;
            QCOMPARE(VclGrid(g).row_count(), 25);
            QCOMPARE(row(g, 0), c.header);
            QStringList expected = c.row2;
            expected[1] = QString::fromStdString(format_fixed(selection.sel_h[2], 2, 0) + format_fixed(selection.sel_k[2], 2, 0) +
                                                 format_fixed(selection.sel_l[2], 2, 0));
            QCOMPARE(row(g, 2), expected);
            QVERIFY(row(g, 10).join("").isEmpty());
            // Refined in 2-theta mode, the 0.001745 rad as degrees of the angle shown (0.099981
            // degrees 2-theta, its half rounded) or the e/R as it is.
            QCOMPARE(page().Edit32->text(), QString(c.model == 2 ? "0.001745" : c.theta ? "0.049990" : "0.099981"));
            std::vector<double> diffs;
            for (int r = 1; r <= 9; ++r) {
                double d = 0;
                QCOMPARE(convert_real(VclGrid(g).cells(4, r).toStdString(), d), 0);
                diffs.push_back(d);
            }
            // The figure is that of the values, not of the rounded texts: allow their rounding.
            double s = 0;
            for (double d : diffs) s += d * d;
            double shown = 0;
            QCOMPARE(convert_real(page().edit41->text().toStdString(), shown), 0);
            QVERIFY(std::fabs(shown - std::sqrt(s) / (9 - refine_count)) < 5e-5);
        }
    }

    void after_list_grows_past_24_pairs() {
        World w;
        lab6_start(w);
        for (int i = 10; i <= 30; ++i) put_pair(3, 1, 0, 79 + i * 0.01, 79);
        compute();
        QCOMPARE(VclGrid(page().StringGrid6).row_count(), 31);
        QCOMPARE(row(page().StringGrid6, 30)[0], QString("30"));
    }

    void after_list_shows_only_the_result_of_the_latest_compute() {
        World w;
        lab6_start(w);
        auto* after = page().StringGrid6;
        page().edit41->setText("kept");
        click_cell(page().StringGrid8, 1, 1);  // before any Compute
        QVERIFY(grid_empty(after));
        QCOMPARE(page().edit41->text(), QString("kept"));

        compute();
        QVERIFY(!grid_empty(after));
        QVERIFY(!refined_column_empty());
        const QString before_text = page().edit40->text();

        // A refused Compute: the result shown goes, and nothing brings it back.
        page().Edit34->setText("x");
        compute();
        QCOMPARE(w.svc.errors, QStringList({"Error on Lambda!"}));
        QVERIFY(grid_empty(after));
        QVERIFY(refined_column_empty());
        click_cell(after, 2, 1);
        switch_to_theta(true);
        QVERIFY(grid_empty(after));
        QVERIFY(page().edit41->text().isEmpty());
        QVERIFY(!page().edit40->text().isEmpty());

        // So does a failed one.
        switch_to_theta(false);
        page().Edit34->setText("1.54056");
        compute();
        QCOMPARE(page().edit40->text(), before_text);
        status = "erreur dans matinv CHOLESKI";
        compute();
        QCOMPARE(w.svc.errors.last(), QString("DLL error"));
        QVERIFY(grid_empty(after));
        QVERIFY(refined_column_empty());
        click_cell(page().StringGrid8, 1, 1);
        QVERIFY(grid_empty(after));
    }

    void the_after_list_keeps_the_zero_model_it_was_refined_with() {
        World w;
        lab6_start(w);
        page().Edit29->setText("0.0");
        compute();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        auto* after = page().StringGrid6;
        const QStringList row2 = row(after, 2);
        const QString deviation = page().edit41->text();
        // The model changes after the Compute: the refined zero is still a constant shift.
        page().CheckBox7->click();
        radio_item(form1->ui.RadioGroup2, 1)->click();
        form1->ui.BitBtn17->click();
        QCOMPARE(refine_state.zero_model, 2);
        click_cell(page().StringGrid8, 1, 1);
        QCOMPARE(row(after, 2), row2);
        QCOMPARE(page().edit41->text(), deviation);
    }

    // A zero term refined as a constant shift is radians of 2-theta: after a change to the
    // eccentricity model it is neither shown nor taken as an e/R.
    void a_zero_refined_with_the_other_model_is_not_taken_as_this_one() {
        World w;
        lab6_start(w);
        page().CheckBox7->setChecked(true);
        compute();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        QCOMPARE(page().Edit32->text(), QString("0.099981"));  // the refined 0.001745 rad in degrees
        page().CheckBox7->click();
        radio_item(form1->ui.RadioGroup2, 1)->click();
        form1->ui.BitBtn17->click();
        QCOMPARE(refine_state.zero_model, 2);

        const TWorkingData before = working_data;
        const QString start_zero = page().Edit29->text();
        QTest::mouseClick(page().Color95Button11, Qt::LeftButton);
        QCOMPARE(w.svc.errors, QStringList{"The zero term was refined as a constant shift: choose that model again, "
                                           "or press Compute, before Exchange."});
        QVERIFY(working_data == before);
        QCOMPARE(page().Edit29->text(), start_zero);
    }

    // The zero term is shown and typed in degrees of the angle shown, under its label; the
    // library gets degrees of 2-theta, and a switch never changes the value a box stands for.
    void the_zero_term_is_in_the_angle_its_label_names() {
        World w;
        lab6_start(w);
        auto& p = page();
        auto type_zero = [&](const char* text) {  // as the user does: the text is theirs
            p.Edit29->selectAll();
            QTest::keyClicks(p.Edit29, text);
        };
        switch_to_theta(true);
        QCOMPARE(p.Label34->text(), QString("Δθ"));
        type_zero("0.05");
        compute();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        QCOMPARE(zero_sent, 0.1f);
        QCOMPARE(p.Edit32->text(), QString("0.049990"));  // the refined 0.001745 rad, 0.099981 degrees 2-theta
        p.Color95Button11->click();                        // Exchange
        QCOMPARE(p.Edit29->text(), QString("0.049990"));

        // The program's own values are shown again from the data in the other unit.
        switch_to_theta(false);
        QCOMPARE(p.Label34->text(), QString("2Δθ"));
        QCOMPARE(p.Edit29->text(), QString("0.099981"));
        type_zero("0.1");
        switch_to_theta(true);
        QCOMPARE(p.Edit29->text(), QString("0.050000"));
        compute();
        QCOMPARE(zero_sent, 0.1f);
        QCOMPARE(p.Edit32->text(), QString("0.049990"));
        switch_to_theta(false);
        QCOMPARE(p.Edit32->text(), QString("0.099981"));
        QCOMPARE(p.Edit29->text(), QString("0.100000"));
        // A typed value whose half six decimals do not hold is shown with the decimals it needs.
        type_zero("-0.000003");
        switch_to_theta(true);
        QCOMPARE(p.Edit29->text(), QString("-0.0000015"));
        compute();
        QCOMPARE(zero_sent, -0.000003f);
        switch_to_theta(false);
        QCOMPARE(p.Edit29->text(), QString("-0.000003"));
        switch_to_theta(true);
        type_zero("-0.000002");
        compute();
        QCOMPARE(zero_sent, -0.000004f);

        // An e/R has no angle unit: the switch leaves it.
        p.CheckBox7->click();
        radio_item(form1->ui.RadioGroup2, 1)->click();
        form1->ui.BitBtn17->click();
        p.Edit29->setText("0.001");
        switch_to_theta(true);
        QCOMPARE(p.Label34->text(), QString("e/R"));
        QCOMPARE(p.Edit29->text(), QString("0.001"));
        compute();
        QCOMPARE(zero_sent, 0.001f);
    }

    void a_selected_row_is_marked_in_both_lists() {
        World w;
        lab6_start(w);
        compute();
        click_cell(page().StringGrid6, 4, 2);
        QCOMPARE(marks.marked_sel, 4);
        click_cell(page().StringGrid8, 7, 0);
        QCOMPARE(marks.marked_sel, 7);
        // The refill of a click selects nothing by itself.
        QVERIFY(!grid_empty(page().StringGrid6));
        QCOMPARE(marks.marked_sel, 7);
    }

    void exchange_makes_the_refined_values_the_start() {
        World w;
        lab6_start(w);
        page().CheckBox7->setChecked(true);
        compute();
        QVERIFY(w.svc.errors.isEmpty());
        const TSelection pairs_before = selection;
        QTest::mouseClick(page().Color95Button11, Qt::LeftButton);
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));

        const double a = 4.15692f;
        QCOMPARE(crystal.cell.a, a);
        QCOMPARE(work_values.work_lambda, static_cast<double>(1.5406012f));
        QCOMPARE(refine_state.zero_shift, static_cast<double>(0.001745f));
        auto& p = page();
        QCOMPARE(p.Edit8->text(), QString("   4.1569"));
        QCOMPARE(p.Edit11->text(), QString("  90.000"));
        QCOMPARE(p.Edit29->text(), QString("0.099981"));  // the refined 0.001745 rad in degrees
        QCOMPARE(p.Edit34->text(), QString(" 1.54060"));
        QCOMPARE(form1->ui.edit7->text(), QString(" 1.54060"));  // "Calc." reads this one back
        QCOMPARE(form1->page2.edit1->text(), QString("  4.1569"));

        // Regenerated for the new cell and wavelength, on the cell page too.
        QVERIFY(std::fabs(line_angle(1, 0, 0) - two_theta_of(a, 1, 0, 0, 1.5406012f)) < 1e-3);
        QCOMPARE(VclGrid(form1->page2.StringGrid1).cells(2, 1),
                 QString::fromStdString(format_fixed(calc_refl.calc_2theta[1], 7, 3)));

        // Each pair has the nearest new line and keeps its indices.
        for (int i = 1; i <= 9; ++i) {
            QVERIFY(std::fabs(selection.sel_calc_2theta[i] - selection.sel_obs_2theta[i]) < 0.01);
            QCOMPARE(selection.sel_h[i], pairs_before.sel_h[i]);
            QCOMPARE(selection.sel_l[i], pairs_before.sel_l[i]);
        }
        QCOMPARE(row(p.StringGrid8, 1)[3], QString::fromStdString(format_fixed(selection.sel_calc_2theta[1], 8, 3)));

        QVERIFY(grid_empty(p.StringGrid6));
        QVERIFY(refined_column_empty());
        QCOMPARE(form1->ui.PageControl1->currentWidget(), form1->TabSheet4);

        // A second Exchange has no result to take.
        QTest::mouseClick(p.Color95Button11, Qt::LeftButton);
        QCOMPARE(w.svc.errors.size(), 1);
        QCOMPARE(crystal.cell.a, a);
    }

    // A command that drops the result empties its refined values and sigmas with its list:
    // none may stand beside start values they are not the result of.
    void a_dropped_result_takes_its_refined_values_along() {
        const struct {
            const char* what;
            std::function<void(World&)> run;
        } drops[] = {
            {"Calc.", [](World&) { QTest::mouseClick(form1->page2.BitBtn2, Qt::LeftButton); }},
            {"a new selection",
             [](World&) {
                 peaks.peak_count = selection.sel_count;  // the measured lines the pairs were made of
                 for (int i = 1; i <= peaks.peak_count; ++i) peaks.peak_angle[i] = selection.sel_obs_2theta[i];
                 QTest::mouseClick(form1->page3.Color95Button9, Qt::LeftButton);
             }},
            {"a peak file of another wavelength",
             [](World& w) {
                 w.svc.dialog_results.push_back(chosen(bruker_peak_file(w, "co.dif", 1.78897, {24.9, 35.5})));
                 form1->ui.SiemensFormatdif1->trigger();
             }},
        };
        for (const auto& d : drops) {
            World w;
            lab6_start(w);
            compute();
            QVERIFY(refine_state.result && !refined_column_empty());
            d.run(w);
            QVERIFY2(!refine_state.result, d.what);
            QVERIFY2(grid_empty(page().StringGrid6), d.what);
            QVERIFY2(refined_column_empty(), qPrintable(d.what + QString(": ") + refined_column().join("|")));
            QVERIFY2(page().edit41->text().isEmpty(), d.what);
        }
    }

    // Another system chosen without "Calc.": Exchange's regeneration is refused, and no list of
    // the old system stays to re-pair against or to pair with later.
    void a_refused_regeneration_leaves_no_list() {
        World w;
        fs::copy_file(fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups/H.pos", w.dir() / "H.pos");
        lab6_start(w);
        crystal.space_group = "PM-3M";
        compute();
        QVERIFY(calc_refl.calc_count > 0);
        // A pair off its line: re-pairing against any list would move it back onto one.
        selection.sel_calc_2theta[1] += 0.3f;
        const TSelection pairs = selection;
        form1->page2.ListBox1->setCurrentRow(3);  // "Hexa.", as clicked
        form1->set_systeme();
        QCOMPARE(crystal.system_code, std::string("HEXA"));
        QTest::mouseClick(page().Color95Button11, Qt::LeftButton);
        QCOMPARE(w.svc.errors, QStringList{"Space group not found!"});
        QCOMPARE(calc_refl.calc_count, int16_t(0));
        QVERIFY(grid_empty(form1->page3.StringGrid5) || VclGrid(form1->page3.StringGrid5).cells(0, 1).isEmpty());
        QVERIFY(VclGrid(form1->page2.StringGrid1).cells(0, 1).isEmpty());
        for (int i = 1; i <= pairs.sel_count; ++i)  // nothing to re-pair against: each keeps its angle
            QCOMPARE(selection.sel_calc_2theta[i], pairs.sel_calc_2theta[i]);
    }

    void exchange_keeps_the_pairs_indices_when_a_nearer_line_has_others() {
        World w;
        lab6_start(w);
        // 2 1 0 typed for the measured 1 1 1 line: the nearest new line is 1 1 1.
        selection.sel_h[3] = 2;
        selection.sel_k[3] = 1;
        selection.sel_l[3] = 0;
        compute();
        page().Color95Button11->click();
        QCOMPARE(selection.sel_h[3], int16_t(2));
        QCOMPARE(selection.sel_calc_2theta[3], line_angle(1, 1, 1));
        QCOMPARE(selection.sel_k[3], int16_t(1));
    }

    void exchange_changes_nothing_without_a_result() {
        const char* states[] = {"before any Compute", "after a failure", "after a refusal", "without pairs"};
        for (const char* state : states) {
            World w;
            lab6_start(w);
            const QString what(state);
            if (what == "after a failure") {
                status = "erreur dans matinv CHOLESKI";
                compute();
            } else if (what == "after a refusal") {
                compute();
                page().Edit29->setText("");
                compute();
            } else if (what == "without pairs") {
                compute();
                selection.sel_count = 0;
            }
            const TCrystal crystal_before = crystal;
            const TWorkValues work_before = work_values;
            const TSelection pairs_before = selection;
            const double zero_before = refine_state.zero_shift;
            const QString lambda_box = page().Edit34->text();
            w.svc.errors.clear();
            page().Color95Button11->click();
            QVERIFY2(crystal == crystal_before, state);
            QVERIFY2(work_values == work_before, state);
            QVERIFY2(selection == pairs_before, state);
            QCOMPARE(refine_state.zero_shift, zero_before);
            QCOMPARE(page().Edit34->text(), lambda_box);
            QCOMPARE(w.svc.errors.size(), what == "without pairs" ? 0 : 1);
        }
    }

    void restore_brings_back_the_start_cell_with_no_zero() {
        World w;
        lab6_start(w);
        page().CheckBox7->setChecked(true);
        compute();
        page().Color95Button11->click();
        QCOMPARE(crystal.cell.a, static_cast<double>(4.15692f));
        const double lambda = work_values.work_lambda;

        QTest::mouseClick(page().Color95Button12, Qt::LeftButton);
        QVERIFY(w.svc.errors.isEmpty());
        QCOMPARE(crystal.cell.a, 4.1);
        QCOMPARE(refine_state.zero_shift, 0.0);
        QCOMPARE(work_values.work_lambda, lambda);  // kept
        QCOMPARE(page().Edit29->text(), QString("0.000000"));
        QCOMPARE(page().Edit8->text(), QString("   4.1000"));
        QCOMPARE(form1->page2.edit1->text(), QString("  4.1000"));
        QVERIFY(std::fabs(line_angle(1, 0, 0) - two_theta_of(4.1, 1, 0, 0, lambda)) < 1e-3);
        QCOMPARE(selection.sel_calc_2theta[1], line_angle(1, 0, 0));
        QCOMPARE(form1->ui.PageControl1->currentWidget(), form1->TabSheet4);

        // Without pairs it still restores and regenerates.
        crystal.cell = {4.3, 4.3, 4.3, 90, 90, 90};
        selection.sel_count = 0;
        calc_refl.calc_count = 0;
        page().Color95Button12->click();
        QCOMPARE(crystal.cell.a, 4.1);
        QVERIFY(calc_refl.calc_count > 0);
    }

    void restore_without_a_start_cell_keeps_the_typed_one() {
        World w;
        w.start();
        crystal.cell = {4.3, 4.3, 4.3, 90, 90, 90};
        form1->page2.edit1->setText("4.3");
        page().Color95Button12->click();
        QCOMPARE(w.svc.errors.size(), 1);
        QCOMPARE(crystal.cell.a, 4.3);
        QCOMPARE(form1->page2.edit1->text(), QString("4.3"));
    }

    void leaving_the_wavelength_box_regenerates_and_repairs_by_indices() {
        World w;
        lab6_start(w);
        compute();
        const TCalcReflections lines_before = calc_refl;

        leave_lambda_box(" 1.54056");  // the same number: nothing
        QCOMPARE(calc_refl, lines_before);
        QVERIFY(!grid_empty(page().StringGrid6));
        QVERIFY(w.svc.errors.isEmpty());

        leave_lambda_box("1.5x");
        QCOMPARE(w.svc.errors, QStringList({"Error on Lambda!"}));
        QCOMPARE(calc_refl, lines_before);
        QCOMPARE(work_values.work_lambda, kLambda);
        // No wavelength a measurement has: refused the same way, the reason said.
        for (const char* bad : {"0", "-1.54"}) {
            w.svc.errors.clear();
            leave_lambda_box(bad);
            QCOMPARE(w.svc.errors, QStringList({"Error on Lambda!\nThe wavelength must be greater than 0."}));
            QCOMPARE(calc_refl, lines_before);
            QCOMPARE(work_values.work_lambda, kLambda);
        }
        w.svc.errors.clear();

        // 5 0 0 typed for the last pair lies past 80 degrees.
        selection.sel_h[9] = 5;
        selection.sel_k[9] = 0;
        selection.sel_l[9] = 0;
        const float kept = selection.sel_calc_2theta[9];
        leave_lambda_box("1.2");
        QCOMPARE(work_values.work_lambda, 1.2);
        QCOMPARE(form1->ui.edit7->text(), QString("1.2"));
        QCOMPARE(Form7->ui.Edit7->text(), QString(" 1.20000"));  // the peak window's copy follows
        QCOMPARE(page().Edit34->text(), QString(" 1.20000"));
        QVERIFY(std::fabs(line_angle(1, 0, 0) - two_theta_of(4.1, 1, 0, 0, 1.2)) < 1e-3);
        QCOMPARE(line_of(5, 0, 0), 0L);
        // A pair takes the new line of its indices; one whose indices are not in the list keeps its angle.
        QCOMPARE(selection.sel_calc_2theta[1], line_angle(1, 0, 0));
        QCOMPARE(selection.sel_calc_2theta[9], kept);
        QVERIFY(grid_empty(page().StringGrid6));
        QVERIFY(refined_column_empty());
        QCOMPARE(form1->ui.PageControl1->currentWidget(), form1->TabSheet4);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void compute_straight_after_a_new_wavelength_refines_on_the_new_lines() {
        World w;
        lab6_start(w);
        leave_lambda_box(page().Edit34->text());
        page().Edit34->setFocus(Qt::MouseFocusReason);
        page().Edit34->setText("1.2");
        QTest::mouseClick(page().Color95Button10, Qt::LeftButton);  // the box is left by this click
        QCOMPARE(work_values.work_lambda, 1.2);
        QVERIFY(std::fabs(line_angle(1, 0, 0) - two_theta_of(4.1, 1, 0, 0, 1.2)) < 1e-3);
        QCOMPARE(calls, 1);
        QVERIFY(!grid_empty(page().StringGrid6));
    }

    // Compute takes the start wavelength as the working one even when that box was not left
    // (the cell page's wavelength was taken after it), and also when it then refuses at the
    // zero box: the lists of the peaks show d-spacings of the wavelength it took.
    void compute_with_another_start_wavelength_refills_the_peak_lists_data() {
        QTest::addColumn<QString>("zero");
        QTest::addColumn<int>("library_calls");
        QTest::addColumn<int>("peak_count");
        QTest::newRow("refined") << QString("0") << 1 << 9;
        QTest::newRow("refused at the zero box") << QString("x") << 0 << 9;
        QTest::newRow("refined, the peaks erased") << QString("0") << 1 << 0;
    }
    void compute_with_another_start_wavelength_refills_the_peak_lists() {
        QFETCH(QString, zero);
        QFETCH(int, library_calls);
        QFETCH(int, peak_count);
        World w;
        lab6_start(w);
        for (int i = 0; i < 9; ++i) peaks.peak_angle[i + 1] = selection.sel_obs_2theta[i + 1];
        peaks.peak_count = peak_count;
        fill_search_grid();
        page().Edit34->setText("1.5418");
        page().Edit29->setText(zero);
        compute();
        QCOMPARE(calls, library_calls);
        QCOMPARE(work_values.work_lambda, 1.5418);
        QCOMPARE(form1->ui.edit7->text(), QString(" 1.54180"));
        QCOMPARE(Form7->ui.Edit7->text(), QString(" 1.54180"));
        if (peak_count == 0) return;
        // d = lambda / (2 sin theta) of the first peak, 1 0 0 of LaB6 near 21.36 degrees.
        const double d = 1.5418 / (2 * std::sin(peaks.peak_angle[1] * M_PI / 360));
        QCOMPARE(VclGrid(form1->page1.StringGrid2).cells(1, 1), QString::fromStdString(format_fixed(d, 8, 4)));
        QCOMPARE(VclGrid(Form7->ui.StringGrid2).cells(1, 1), QString::fromStdString(format_fixed(d, 8, 3)));
    }

    // The tab bar is clicked as the user does: the box is left, and its wavelength taken.
    void leaving_the_wavelength_box_by_a_page_tab_takes_the_wavelength() {
        World w;
        lab6_start(w);
        leave_lambda_box(page().Edit34->text());
        type_into_lambda_box("1.2");
        QTabBar* tabs = form1->ui.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(form1->ui.PageControl1->currentWidget(), form1->TabSheet2);
        QCOMPARE(work_values.work_lambda, 1.2);
        QCOMPARE(form1->ui.edit7->text(), QString("1.2"));
        QVERIFY(std::fabs(line_angle(1, 0, 0) - two_theta_of(4.1, 1, 0, 0, 1.2)) < 1e-3);
        QCOMPARE(selection.sel_calc_2theta[1], line_angle(1, 0, 0));
        QVERIFY(w.svc.errors.isEmpty());
        QCOMPARE(page().Edit34->text(), QString(" 1.20000"));
    }

    void after_exchange_the_wavelength_box_left_as_written_changes_nothing() {
        World w;
        lab6_start(w);
        compute();
        page().Color95Button11->click();
        const TSelection pairs = selection;
        leave_lambda_box(page().Edit34->text());
        QCOMPARE(selection, pairs);
        QCOMPARE(work_values.work_lambda, static_cast<double>(1.5406012f));
    }

    void activating_another_window_does_not_leave_the_wavelength_box() {
        World w;
        lab6_start(w);
        leave_lambda_box(page().Edit34->text());
        page().Edit34->setFocus(Qt::MouseFocusReason);
        page().Edit34->setText("1.2");
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(page().Edit34, &out);
        QCOMPARE(work_values.work_lambda, kLambda);
    }

    // A wavelength typed into the box and not yet left (the user went to another window)
    // outlives a refresh of the current values; the box's exit then takes it. Another working
    // wavelength, brought by a command meanwhile, is shown in its place.
    void a_typed_start_wavelength_waits_for_its_exit_unless_another_comes() {
        World w;
        lab6_start(w);
        leave_lambda_box(page().Edit34->text());
        type_into_lambda_box("1.2");
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(page().Edit34, &out);
        show_current_values();  // a zoom of the Diagram shows its range
        QCOMPARE(page().Edit34->text(), QString("1.2"));
        QTest::keyClick(page().Edit34, Qt::Key_Tab);
        QCOMPARE(work_values.work_lambda, 1.2);
        QCOMPARE(page().Edit34->text(), QString(" 1.20000"));

        type_into_lambda_box("1.3");
        QApplication::sendEvent(page().Edit34, &out);
        work_values.work_lambda = 0.7107;  // a load from the Diagram adopted its wavelength
        show_current_values();
        QCOMPARE(page().Edit34->text(), QString(" 0.71070"));
    }

    void whole_road_through_the_library() {
        World w;
        fs::copy_file(fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups/C.pos", w.dir() / "C.pos");
        w.start();
        form1->show();
        // Measured LaB6 lines from 20 to 100 degrees with a zero shift of 0.02 degree and
        // errors of a few thousandths, as a peak search leaves them.
        const double shift = 0.02;
        const double errors[5] = {0.003, -0.002, 0.0, 0.002, -0.003};
        int n = 0;
        for (int q = 1; q <= 17; ++q) {
            if (q == 7 || q == 15) continue;  // no h2 + k2 + l2 gives these
            ++n;
            peaks.peak_angle[n] = 2 * std::asin(kLambda * std::sqrt(q) / (2 * kLab6)) * 180 / M_PI + shift + errors[n % 5];
        }
        peaks.peak_count = n;

        // Cell page: a cubic cell typed in, "Calc.".
        auto& cell = form1->page2;
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet2);
        cell.Color95Button15->click();
        cell.ListBox1->setCurrentItem(cell.ListBox1->findItems("Cubic", Qt::MatchExactly).first());
        cell.ListBox2->setCurrentItem(cell.ListBox2->findItems("PM-3M", Qt::MatchExactly).first());
        QLineEdit* boxes[6] = {cell.edit1, cell.edit2, cell.edit3, cell.edit4, cell.edit5, cell.edit6};
        const char* typed[6] = {"4.157", "4.157", "4.157", "90", "90", "90"};
        for (int i = 0; i < 6; ++i) boxes[i]->setText(typed[i]);
        form1->ui.edit7->setText("1.54056");
        form1->ui.Edit30->setText("20");
        form1->ui.Edit31->setText("100");
        cell.BitBtn2->click();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        QCOMPARE(calc_refl.calc_count, int16_t(15));

        // Selection page: automatic selection within 0.1 degree.
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet3);
        form1->page3.Edit26->setText("0.1");
        form1->page3.Color95Button9->click();
        QCOMPARE(selection.sel_count, 15);

        // Refinement page: a and the constant zero shift.
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet4);
        QVERIFY(page().CheckBox1->isChecked());
        page().CheckBox7->click();
        form1->ui.BitBtn17->click();
        QCOMPARE(refine_state.zero_model, 1);
        page().Edit29->setText("0");
        compute();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        QVERIFY(refine_state.result);
        const TCell first = refine_state.result->cell;
        const double zero1 = dll_params[1], sigma_a = dll_sigmas[3], sigma_zero = dll_sigmas[1];
        QVERIFY(std::fabs(first.a - kLab6) < 2e-4);
        QVERIFY(std::fabs(zero1 * 57.2957 - shift) < 0.005);
        QVERIFY(sigma_a > 0 && sigma_a < 1e-3);
        QVERIFY(sigma_zero > 0 && sigma_zero < 0.005);
        for (int r = 1; r <= 15; ++r) {  // each line within its measuring error
            double dif = 1;
            QCOMPARE(convert_real(VclGrid(page().StringGrid6).cells(4, r).toStdString(), dif), 0);
            QVERIFY2(std::fabs(dif) < 0.005, qPrintable(VclGrid(page().StringGrid6).cells(4, r)));
        }

        // Exchange, and a second refinement from there moves less than the standard errors.
        page().Color95Button11->click();
        QCOMPARE(crystal.cell.a, first.a);
        QCOMPARE(page().Edit29->text(), QString::fromStdString(format_fixed(zero1 * 57.2957, 8, 6)));
        QCOMPARE(selection.sel_count, 15);
        compute();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        QVERIFY(refine_state.result);
        QVERIFY(std::fabs(refine_state.result->cell.a - first.a) < sigma_a);
        QVERIFY(std::fabs(dll_params[1] - zero1) * 57.2957 < sigma_zero);  // radians, and degrees of 2-theta

        // Restore: the typed cell, no zero shift, the same wavelength.
        page().Color95Button12->click();
        QVERIFY(w.svc.errors.isEmpty());
        QCOMPARE(crystal.cell.a, 4.157);
        QCOMPARE(page().Edit29->text(), QString("0.000000"));
        QCOMPARE(page().Edit8->text(), QString("   4.1570"));
        QCOMPARE(work_values.work_lambda, kLambda);
        QCOMPARE(selection.sel_count, 15);
        QVERIFY(grid_empty(page().StringGrid6));
    }

    void every_text_of_both_lists_and_the_table_is_whole() {
        World w;
        lab6_start(w);
        // The widest texts: three-digit pair numbers and indices, angles past 100 degrees,
        // differences of two and three digits.
        for (int i = 10; i <= 499; ++i) {
            const double obs = 150.123 - i * 0.001;
            put_pair(-10, -10, -10, obs, i % 2 ? 99.999 : obs + 49.9);
        }
        put_pair(-10, -10, -10, 30.123, 130.999);  // a typed pair far from its line
        page().CheckBox7->setChecked(true);
        compute();
        QStringList cut;
        for (bool theta : {false, true}) {
            switch_to_theta(theta);
            for (QTableWidget* g : {page().StringGrid8, page().StringGrid6}) cut << cut_grid_texts(g);
        }
        cut << cut_captions(form1->TabSheet4);
        // And the columns side by side within the list: no scrolling sideways.
        for (QTableWidget* g : {page().StringGrid8, page().StringGrid6}) {
            int width = 0;
            for (int c = 0; c < g->columnCount(); ++c) width += g->columnWidth(c);
            if (width > g->viewport()->width()) cut << QString("%1: columns of %2 px in %3 px").arg(g->objectName()).arg(width).arg(g->viewport()->width());
        }
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        form1->grab().save(TORVAN_BINARY_DIR "/ui-refinement-page.png");
    }
};

TORVAN_UI_TEST(RefinementPageTest);

}  // namespace torvan::uitest

#include "test_refinement_page.moc"
