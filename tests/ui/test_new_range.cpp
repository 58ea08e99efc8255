// "Change" in the main window and re-Draw in the peak window: a real profile read again and
// cropped, peaks kept with their types, refusals that change nothing, the reflections
// regenerated for the new range.
#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <memory>

#include "angle_range.h"
#include "diagram_window.h"
#include "harness.h"
#include "label_text.h"
#include "peak_fixtures.h"
#include "peak_window.h"
#include "peak_files.h"
#include "profile_files.h"
#include "radio_group.h"
#include "routines.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace fs = std::filesystem;

namespace {

// The IUCr zincite round-robin scan: RAW2, 7251 points every 0.02 degree from 5 to 150.
fs::path zincite() {
    const fs::path p = fs::path(TORVAN_SHARED_DIR) / "testdata" / "bruker_raw" / "pyxrd__brk_raw2.raw";
    return fs::is_regular_file(p) ? p : fs::path();
}

// The profile as a load leaves it, with the radiation the user confirmed for it.
bool load_zincite() {
    const fs::path p = zincite();
    if (p.empty()) return false;
    profile.profile_file_name = p.string();
    if (!commit_profile_file(read_file(p, read_bruker_profile))) return false;
    profile.profile_anode = "Cu";
    profile.profile_lambda = 1.5418;
    profile.profile_lambda1 = 1.54056;
    profile.profile_lambda2 = 1.54439;
    profile.profile_ratio = 0.5;
    work_values.work_lambda = 1.5418;
    work_values.angle_min = work_values.full_angle_min = 5;
    work_values.angle_max = work_values.full_angle_max = 150;
    return true;
}

struct Peak {
    double angle;
    int32_t type;
    bool operator==(const Peak&) const = default;
};

// Typed by hand (never a file's): a new range crops them in memory.
void typed_peaks(const std::vector<Peak>& list) {
    peaks.peak_count = static_cast<int32_t>(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        peaks.peak_angle[static_cast<long>(k) + 1] = list[k].angle;
        peaks.peak_intensity[static_cast<long>(k) + 1] = 50;
        peak_type[static_cast<long>(k) + 1] = list[k].type;
    }
}

std::vector<Peak> current_peaks() {
    std::vector<Peak> out;
    for (long i = 1; i <= peaks.peak_count; ++i) out.push_back({peaks.peak_angle[i], peak_type[i]});
    return out;
}

float top_intensity() {
    float top = 0;
    for (long i = 1; i <= profile.profile_count; ++i) top = std::max(top, profile.profile_intensity[i]);
    return top;
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-4; }

void change(World& w, const char* lambda, const char* low, const char* high) {
    form1->ui.edit7->setText(lambda);
    form1->ui.Edit30->setText(low);
    form1->ui.Edit31->setText(high);
    w.svc.answers.push_back(Answer::yes);
    form1->ui.BitBtn12->click();
}

void redraw(const char* low, const char* high) {
    Form7->ui.Edit30->setText(low);
    Form7->ui.Edit31->setText(high);
    Form7->ui.BitBtn12->click();
}

// The texts of column `col` from row 1 down to the first empty row.
QStringList listed(QTableWidget* grid, int col) {
    VclGrid g(grid);
    QStringList out;
    for (int r = 1; r < g.row_count() && !g.cells(col, r).isEmpty(); ++r) out << g.cells(col, r);
    return out;
}

int peak_grid_rows() {
    VclGrid g(Form7->ui.StringGrid2);
    int n = 0;
    while (!g.cells(0, n + 1).isEmpty()) ++n;
    return n;
}

}  // namespace

class NewRangeTest : public QObject {
    Q_OBJECT
private slots:
    void change_reads_the_profile_again_and_crops_it() {
        World w;
        w.start();
        if (!load_zincite()) QSKIP("no shared testdata folder beside the project");
        typed_peaks({{20, 2}, {31.77, 3}, {34.42, 4}, {36.25, 5}, {56.6, 1}});
        // Limits between points: 30.02 ... 39.98, 499 points.
        change(w, " 1.54180", "30.01", "39.99");
        QCOMPARE(w.svc.questions, QStringList{"The initial angle range will be lost. Do you want to continue?"});
        QCOMPARE(w.svc.errors, QStringList());
        QCOMPARE(profile.profile_count, 499);
        QVERIFY(near(profile.profile_angle[1], 30.02));
        QVERIFY(near(profile.profile_angle[499], 39.98));
        QCOMPARE(top_intensity(), 100.0f);
        QCOMPARE(current_peaks(), (std::vector<Peak>{{31.77, 3}, {34.42, 4}, {36.25, 5}}));
        QCOMPARE(peak_grid_rows(), 3);  // the peak window lists what its plot marks
        QCOMPARE(work_values.full_angle_min, 30.01);
        QCOMPARE(work_values.full_angle_max, 39.99);
        QCOMPARE(form1->page4.Edit34->text(), QString(" 1.54180"));
        QCOMPARE(profile.profile_lambda, 1.5418);  // confirmed at loading; the file gives none
        QCOMPARE(profile.profile_anode.str(), std::string("Cu"));

        // Wider again: the file gives back what the last crop left out; typed peaks stay cropped.
        change(w, " 1.54180", "5", "150");
        QCOMPARE(profile.profile_count, 7251);
        QVERIFY(near(profile.profile_angle[1], 5));
        QVERIFY(near(profile.profile_angle[7251], 150));
        QCOMPARE(peaks.peak_count, 3);
    }

    // A .dif opened from the File menu is read again while its list is untouched; once a
    // peak is typed on page 1 the list is the user's and only ever cropped.
    void peaks_from_a_file_come_back_until_the_user_edits_them() {
        World w;
        w.start();
        work_values.work_lambda = 1.5418;
        typed_peaks({{20, 1}, {30, 1}, {40, 1}, {50, 1}});
        const fs::path dif = w.dir() / "p.dif";
        write_bruker_peaks(dif);  // DIF2: K-alpha1 = K-alpha2, no mean wavelength
        reset_working_data();
        w.svc.infos.clear();
        w.svc.dialog_results.push_back(chosen(dif));
        form1->ui.SiemensFormatdif1->trigger();
        QCOMPARE(peaks.peak_count, 4);
        const double completed = peaks.peak_lambda;  // completed at loading
        QVERIFY(near(completed, 1.5418));
        change(w, " 1.54180", "25", "45");
        QCOMPARE(current_peaks(), (std::vector<Peak>{{30, 1}, {40, 1}}));
        QCOMPARE(VclGrid(form1->page1.StringGrid2).cells(0, 2), QString(" 40.000"));
        change(w, " 1.54180", "10", "60");
        QCOMPARE(current_peaks(), (std::vector<Peak>{{20, 1}, {30, 1}, {40, 1}, {50, 1}}));
        QCOMPARE(peaks.peak_lambda, completed);  // not the file's 0
        QCOMPARE(w.svc.errors, QStringList());

        // A peak typed on page 1: the list is no longer the file's.
        VclGrid(form1->page1.StringGrid2).set_cells(0, 5, "55");
        form1->page1.StringGrid2->setCurrentCell(0, 0);
        QCOMPARE(peaks.peak_count, 5);
        change(w, " 1.54180", "25", "58");
        QCOMPARE(peaks.peak_count, 4);
        change(w, " 1.54180", "10", "60");
        QCOMPARE(peaks.peak_count, 4);  // 20 stays out: the typed list is not replaced
        QCOMPARE(peaks.peak_angle[peaks.peak_count], 55.0);
    }

    // The file is read again by the rule of its opening: the final extension of its name in
    // any case, else the format it was opened as. Narrowed, then widened: every point is back.
    void change_reads_again_by_the_rule_of_opening() {
        const fs::path raw = zincite();
        if (raw.empty()) QSKIP("no shared testdata folder beside the project");
        for (const char* name : {"a.dat.raw", "ZINCITE.RAW", "zincite.scan"}) {
            World w;
            w.start();
            fs::copy_file(raw, w.dir() / name);
            w.svc.dialog_results.push_back(chosen(w.dir() / name));
            form1->ui.SiemensFormatraw1->trigger();
            QCOMPARE(profile.profile_count, 7251);
            change(w, " 1.54180", "30.01", "39.99");
            QCOMPARE(profile.profile_count, 499);
            change(w, " 1.54180", "5", "150");
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(QString(name) + ": " + w.svc.errors.join("; ")));
            QCOMPARE(profile.profile_count, 7251);
        }
    }

    void theta_mode_without_editing_keeps_the_range() {
        World w;
        w.start();
        if (!load_zincite()) QSKIP("no shared testdata folder beside the project");
        radio_item(form1->page1.radiogroup1, 0)->click();
        work_values.angle_min = 30.02;  // theta 15.01
        work_values.angle_max = 39.98;
        show_current_values();
        QCOMPARE(form1->ui.Edit30->text(), QString("   15.01"));
        w.svc.answers.push_back(Answer::yes);
        form1->ui.BitBtn12->click();
        QCOMPARE(work_values.angle_min, 30.02);
        QCOMPARE(work_values.angle_max, 39.98);
        QVERIFY(profile.profile_angle[1] >= 30.0f && profile.profile_angle[profile.profile_count] <= 40.0f);
    }

    void refused_changes_change_nothing() {
        const QString no_wavelength = "The wavelength must be greater than 0.";
        const QString outside = "An angle limit must lie from 0 to 180 degrees 2-theta.";
        const struct {
            const char* what;
            Answer answer;
            const char *lambda, *low, *high;
            QStringList errors;
        } cases[] = {
            {"No", Answer::no, " 1.54180", "30", "40", {}},
            {"Cancel", Answer::cancel, " 1.54180", "30", "40", {}},
            {"lambda", Answer::yes, "1,5418", "30", "40", {"Error at lambda"}},
            {"low limit", Answer::yes, " 1.54180", "", "40", {"Error at Theta Min."}},
            {"high limit", Answer::yes, " 1.54180", "30", "4O", {"Error at Theta Max."}},
            {"swapped", Answer::yes, " 1.54180", "40", "30", {range_msg::kNotIncreasing}},
            {"equal", Answer::yes, " 1.54180", "30", "30", {range_msg::kNotIncreasing}},
            {"beyond the profile", Answer::yes, " 1.54180", "151", "160", {range_msg::kNoProfilePoint}},
            {"no peak inside", Answer::yes, " 1.54180", "40", "50", {range_msg::kNoPeak}},
            // A wavelength typed with a refused range is not taken either.
            {"high limit, Mo", Answer::yes, " 0.71070", "30", "4O", {"Error at Theta Max."}},
            {"swapped, Mo", Answer::yes, " 0.71070", "40", "30", {range_msg::kNotIncreasing}},
            {"beyond the profile, Mo", Answer::yes, " 0.71070", "151", "160", {range_msg::kNoProfilePoint}},
            {"no peak inside, Mo", Answer::yes, " 0.71070", "40", "50", {range_msg::kNoPeak}},
            {"lambda 0", Answer::yes, "0", "30", "40", {"Error at lambda\n" + no_wavelength}},
            {"lambda below 0", Answer::yes, "-1.5", "30", "40", {"Error at lambda\n" + no_wavelength}},
            // Limits no measurement has, with the wavelength typed with them.
            {"low limit below 0", Answer::yes, " 0.71070", "-5", "40", {"Error at Theta Min.\n" + outside}},
            {"high limit beyond 180", Answer::yes, " 0.71070", "30", "190", {"Error at Theta Max.\n" + outside}},
        };
        for (const auto& c : cases) {
            World w;
            w.start();
            // Points 10, 20, ... 100 with no file: only a crop in memory could bring them back.
            profile.profile_count = 10;
            for (int i = 1; i <= 10; ++i) {
                profile.profile_angle[i] = 10.0f * i;
                profile.profile_intensity[i] = 10.0f * i;
            }
            work_values.work_lambda = 1.5418;
            typed_peaks({{35, 1}});
            const auto before = std::make_unique<TWorkingData>(working_data);
            form1->page4.Edit34->setText(" 1.54180");
            form1->ui.edit7->setText(c.lambda);
            form1->ui.Edit30->setText(c.low);
            form1->ui.Edit31->setText(c.high);
            w.svc.answers.push_back(c.answer);
            form1->ui.BitBtn12->click();
            QCOMPARE(w.svc.errors, c.errors);
            QVERIFY2(working_data == *before, c.what);
            QCOMPARE(form1->page4.Edit34->text(), QString(" 1.54180"));
        }
    }

    // The Diagram's Delete: the profile is no longer loaded for any command. A range beyond
    // its points is taken, with the wavelength typed with it.
    void a_deleted_profile_is_not_loaded() {
        World w;
        w.start();
        if (!load_zincite()) QSKIP("no shared testdata folder beside the project");
        QTest::mouseClick(form6->ui.BitBtn5, Qt::LeftButton);
        change(w, " 0.71070", "160", "170");
        QCOMPARE(w.svc.errors, QStringList());
        QCOMPARE(work_values.angle_min, 160.0);
        QCOMPARE(work_values.angle_max, 170.0);
        QCOMPARE(work_values.work_lambda, 0.7107);
        QCOMPARE(form1->page4.Edit34->text(), QString(" 0.71070"));
        QCOMPARE(profile.profile_count, 0);
        redraw("150", "165");
        QCOMPARE(w.svc.errors, QStringList());
        QCOMPARE(work_values.angle_min, 150.0);
    }

    void change_without_a_wavelength_stops_silently() {
        World w;
        w.start();
        profile.profile_count = 2;
        profile.profile_angle[1] = 10;
        profile.profile_angle[2] = 20;
        const auto before = std::make_unique<TWorkingData>(working_data);
        form1->ui.edit7->setText("1.5418");
        form1->ui.Edit30->setText("12");
        form1->ui.Edit31->setText("15");
        w.svc.answers.push_back(Answer::yes);
        form1->ui.BitBtn12->click();
        QVERIFY(working_data == *before);
        QVERIFY(w.svc.errors.isEmpty());
    }

    void change_regenerates_the_reflections_for_the_new_range() {
        World w;
        fs::copy_file(fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups/C.pos", w.dir() / "C.pos");
        w.start();
        form1->show();
        QApplication::setActiveWindow(form1);
        QVERIFY(QTest::qWaitForWindowActive(form1));
        auto& p = form1->page2;
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet2);
        QTest::mouseClick(p.Color95Button15, Qt::LeftButton);
        for (auto [list, text] : {std::pair{p.ListBox1, "Cubic"}, std::pair{p.ListBox2, "No ext."}}) {
            const auto found = list->findItems(text, Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
        }
        for (QLineEdit* e : {p.edit1, p.edit2, p.edit3}) e->setText("4");
        for (QLineEdit* e : {p.edit4, p.edit5, p.edit6}) e->setText("90");
        form1->ui.edit7->setText("1.5418");
        form1->ui.Edit30->setText("20");
        form1->ui.Edit31->setText("50");
        QTest::mouseClick(p.BitBtn2, Qt::LeftButton);
        QCOMPARE(calc_refl.calc_count, int16_t(4));  // 100, 110, 111, 200

        // 110 at 31.6 and 111 at 39.0 degrees lie inside.
        change(w, " 1.54180", "25", "42");
        QCOMPARE(w.svc.errors, QStringList());
        QCOMPARE(calc_refl.calc_count, int16_t(2));
        for (int i = 1; i <= 2; ++i) QVERIFY(calc_refl.calc_2theta[i] >= 25 && calc_refl.calc_2theta[i] <= 42);
        // Both lists of the reflections show the two, and nothing else.
        const QStringList two{" 31.633", " 39.000"};  // 110 and 111, by hand
        QCOMPARE(listed(form1->page2.StringGrid1, 2), two);
        QCOMPARE(listed(form1->page3.StringGrid5, 2), two);

        // re-Draw over the first range: the four again, in both lists.
        Form7->show();
        redraw("20", "50");
        QCOMPARE(w.svc.errors, QStringList());
        QCOMPARE(calc_refl.calc_count, int16_t(4));
        QCOMPARE(listed(form1->page2.StringGrid1, 2).size(), 4);
        QCOMPARE(listed(form1->page3.StringGrid5, 2), listed(form1->page2.StringGrid1, 2));

        // "Erase" empties both.
        QTest::mouseClick(p.Color95Button7, Qt::LeftButton);
        QCOMPARE(calc_refl.calc_count, int16_t(0));
        QCOMPARE(listed(form1->page2.StringGrid1, 2), QStringList());
        QCOMPARE(listed(form1->page3.StringGrid5, 2), QStringList());
    }

    void redraw_keeps_the_radiation_and_the_peaks_inside() {
        World w;
        w.start();
        if (!load_zincite()) QSKIP("no shared testdata folder beside the project");
        Form7->show();
        typed_peaks({{20, 2}, {31.77, 3}, {34.42, 4}, {56.6, 1}});
        fill_search_grid();
        selection.sel_count = 1;
        calc_refl.calc_count = 0;
        Form7->ui.derivee->setChecked(true);
        Form7->ui.Panel2->show();
        w.svc.answers.push_back(Answer::yes);  // the typed peaks outside go
        redraw("30.01", "39.99");
        QCOMPARE(w.svc.errors, QStringList());
        QVERIFY(!Form7->ui.derivee->isChecked());
        QVERIFY(Form7->ui.Panel2->isHidden());
        QCOMPARE(profile.profile_count, 499);
        QVERIFY(near(profile.profile_angle[1], 30.02));
        QCOMPARE(top_intensity(), 100.0f);
        QCOMPARE(profile.profile_lambda, 1.5418);
        QCOMPARE(profile.profile_lambda1, 1.54056);
        // Read again: the first and last angles are the file's, not the typed limits.
        QCOMPARE(profile.profile_angle_min, 5.0);
        QCOMPARE(current_peaks(), (std::vector<Peak>{{31.77, 3}, {34.42, 4}}));
        QCOMPARE(peak_grid_rows(), 2);
        QCOMPARE(work_values.full_angle_max, 39.99);
        QCOMPARE(Form7->ui.Edit31->text(), QString("   39.99"));
    }

    // re-Draw drops peaks that no file gives back only once the user agrees; peaks a file gives
    // back, or none outside the range, need no question.
    void redraw_asks_before_it_drops_peaks_no_file_gives_back() {
        World w;
        w.start();
        Form7->show();
        profile.profile_count = 1000;  // 10 .. 69.94 degrees
        for (int i = 1; i <= 1000; ++i) {
            profile.profile_angle[i] = static_cast<float>(10 + 0.06 * (i - 1));
            profile.profile_intensity[i] = static_cast<float>(i % 100);
        }
        work_values.work_lambda = 1.5418;
        work_values.angle_min = work_values.full_angle_min = 10;
        work_values.angle_max = work_values.full_angle_max = 70;
        typed_peaks({{20, 1}, {42, 1}, {48, 1}, {60, 1}});  // as a search leaves them
        fill_search_grid();
        const QString question = "The initial angle range will be lost. Do you want to continue?";

        auto before = std::make_unique<TWorkingData>(working_data);
        Form7->ui.Panel2->show();
        w.svc.answers.push_back(Answer::no);
        redraw("40", "50");
        QCOMPARE(w.svc.questions, QStringList{question});
        QVERIFY(working_data == *before);  // No changes nothing
        QCOMPARE(peak_grid_rows(), 4);
        QVERIFY(!Form7->ui.Panel2->isHidden());

        w.svc.answers.push_back(Answer::yes);
        redraw("40", "50");
        QCOMPARE(w.svc.questions.size(), 2);
        QCOMPARE(current_peaks(), (std::vector<Peak>{{42, 1}, {48, 1}}));

        redraw("10", "70");  // nothing outside: no question
        QCOMPARE(w.svc.questions.size(), 2);
        QCOMPARE(peaks.peak_count, 2);

        // A list its file gives back: the file's peaks return with a wider range.
        const fs::path dif = w.dir() / "p.dif";
        typed_peaks({{20, 1}, {42, 1}, {48, 1}, {60, 1}});
        write_bruker_peaks(dif);
        peaks.peak_file_name = dif.string();
        peaks.peak_file_kind = 1;
        mark_peaks_as_file();
        redraw("40", "50");
        QCOMPARE(peaks.peak_count, 2);
        redraw("10", "70");
        QCOMPARE(peaks.peak_count, 4);
        QCOMPARE(w.svc.questions.size(), 2);
        QCOMPARE(w.svc.errors, QStringList());
    }

    // Peaks loaded from a file stay named by it through a visit to the peak window, and are
    // read from it again while the list is still the file's; once edited there, no longer.
    void a_visit_to_the_peak_window_keeps_the_peak_file() {
        World w;
        w.start();
        const fs::path raw = zincite();
        if (raw.empty()) QSKIP("no shared testdata folder beside the project");
        w.svc.dialog_results.push_back(chosen(raw));
        form1->ui.SiemensFormatraw1->trigger();
        const fs::path dif = bruker_peak_file(w, "zincite.dif", profile.profile_lambda, {31.77, 34.42, 36.25, 56.6});
        w.svc.dialog_results.push_back(chosen(dif));
        form1->ui.SiemensFormatdif1->trigger();
        QCOMPARE(w.svc.errors, QStringList());

        form1->page1.Color95Button2->click();  // "Diagram"
        QVERIFY(QTest::qWaitForWindowActive(Form7));
        QCOMPARE(peaks.peak_file_name, dif.string());
        QCOMPARE(full_text(form1->ui.Label50), QString("File: zincite.dif"));
        QCOMPARE(full_text(form6->ui.Label2), QString("Measured reflections: zincite.dif"));
        form1->ui.PeakFile1->trigger();  // dif.out
        QVERIFY(file_text(w.dir() / "dif.out").find("zincite.dif") != std::string::npos);

        // The file gives its peaks back: no question, all four return with the wider range.
        redraw("33", "40");
        QCOMPARE(peaks.peak_count, 2);
        redraw("30", "60");
        QCOMPARE(peaks.peak_count, 4);
        QCOMPARE(w.svc.questions.size(), 0);

        // A peak deleted here: still the file's peaks, named so, but no longer its list.
        QTableWidget* grid = Form7->ui.StringGrid2;
        const QPoint at = grid->visualItemRect(grid->item(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(peaks.peak_count, 3);
        QCOMPARE(full_text(form1->ui.Label50), QString("File: zincite.dif"));
        w.svc.answers.push_back(Answer::yes);
        redraw("33", "40");
        QCOMPARE(w.svc.questions.size(), 1);
        redraw("30", "60");
        QCOMPARE(peaks.peak_count, 2);  // the file is not read over the edited list
        QCOMPARE(w.svc.errors, QStringList());
    }

    void redraw_refuses_more_points_than_it_keeps_and_forgets_pairs_when_it_regenerates() {
        World w;
        w.start();
        Form7->show();
        // 12000 points in memory, from no file.
        profile.profile_count = 12000;
        for (int i = 1; i <= 12000; ++i) {
            profile.profile_angle[i] = static_cast<float>(5 + 0.01 * (i - 1));
            profile.profile_intensity[i] = static_cast<float>(i % 100);
        }
        work_values.work_lambda = 1.5418;
        auto before = std::make_unique<TWorkingData>(working_data);
        redraw("5", "125");
        QCOMPARE(w.svc.errors, QStringList{"More than 10000 points of the pattern lie in this angle range!"});
        QVERIFY(working_data == *before);
        // Errors in the boxes: nothing read, nothing changed.
        w.svc.errors.clear();
        redraw("x", "20");
        redraw("10", "");
        QCOMPARE(w.svc.errors, (QStringList{"Theta min error ", "Theta max error "}));
        QVERIFY(working_data == *before);
        // The rule of every typed range: limits within 0 to 180 degrees, the low one below.
        w.svc.errors.clear();
        redraw("-1", "20");
        redraw("10", "180.5");
        redraw("20", "10");
        QCOMPARE(w.svc.errors, (QStringList{"Theta min error \nAn angle limit must lie from 0 to 180 degrees 2-theta.",
                                            "Theta max error \nAn angle limit must lie from 0 to 180 degrees 2-theta.",
                                            range_msg::kNotIncreasing}));
        QVERIFY(working_data == *before);

        // A range inside keeps its points; with reflections the pairs are forgotten.
        calc_refl.calc_count = 1;
        selection.sel_count = 2;
        w.svc.errors.clear();
        redraw("10", "20");
        QCOMPARE(profile.profile_count, 1001);
        QCOMPARE(selection.sel_count, 0);
        // Typed limits stand for the first and last angles of a profile not read again.
        QCOMPARE(profile.profile_angle_min, 10.0);
        QCOMPARE(profile.profile_angle_max, 20.0);
    }
};

TORVAN_UI_TEST(NewRangeTest);

}  // namespace torvan::uitest

#include "test_new_range.moc"
