// torvan_monkey: random command sequences through the windows.
//   torvan_monkey                       replays every kept case (the ctest run)
//   torvan_monkey --run SECONDS [--seed N] [--cases DIR] [-v]
//                                       plays seeds for that long; a failure is shortened and
//                                       kept in DIR (tests/fixtures/monkey by default)
//   torvan_monkey --play SEED [--journal FILE]     one seed, in this program
//   torvan_monkey --replay FILE [--out FILE]       one sequence, in this program
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <cmath>
#include <iostream>

#include "diagram_window.h"
#include "label_text.h"
#include "main_window.h"
#include "monkey.h"
#include "number_text.h"
#include "peak_window.h"
#include "refinement_driver.h"
#include "refinement_page.h"
#include "routines.h"
#include "vcl_grid.h"
#include "windows.h"
#include "services.h"
#include "up_down.h"
#include "window_font.h"
#include "working_data.h"

namespace torvan::monkey {

// Plays a step and checks after it: empty when it applied and left everything sound, else why not.
std::string play_checked(Session& s, Step step) {
    if (!s.play(step)) return format_step(step) + ": does not apply";
    const auto f = s.check();
    return f ? format_step(step) + ": " + f->signature + ": " + f->detail : std::string();
}

class MonkeyTest : public QObject {
    Q_OBJECT
private slots:
    void kept_cases_replay_clean_data() {
        QTest::addColumn<QString>("file");
        QDir dir(QString::fromStdString(cases_dir().string()));
        for (const QString& name : dir.entryList({"*.txt"}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
        if (dir.entryList({"*.txt"}, QDir::Files).isEmpty()) QTest::newRow("none") << QString();
    }
    void kept_cases_replay_clean() {
        QFETCH(QString, file);
        if (file.isEmpty()) QSKIP("no case kept yet");
        PlayResult r;
        try {
            r = replay(read_case(file.toStdString()));
        } catch (const SetupError& e) {
            QSKIP(qPrintable(QString("set-up error, not the program's: ") + e.what()));
        } catch (const std::exception& e) {
            QFAIL(e.what());  // a step the table no longer knows, or a file that cannot be made
        }
        QVERIFY2(!r.failure, r.failure ? (r.failure->signature + ": " + r.failure->detail).c_str() : "");
        QVERIFY2(r.played > 0, "no step of the case applies any more");
    }

    void steps_keep_every_text_through_their_line() {
        const Step s{"type", {"Tform1:edit7", "", " 1,5 %20=\"#\t", "\xD9\xA3", "stay"}, "save:a b.cry", "yes"};
        const std::string line = format_step(s);
        QVERIFY2(line.find('\t') == std::string::npos && line.find("# ") == std::string::npos, line.c_str());
        QCOMPARE(parse_step(line), std::optional<Step>(s));
        QCOMPARE(parse_step("  # a comment"), std::optional<Step>());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parse_step("type %4"));
    }

    void shrinking_keeps_only_the_steps_the_failure_needs() {
        // Fails while both c and q are in, and only with c before q.
        std::vector<Step> steps;
        for (char c = 'a'; c <= 'z'; ++c) steps.push_back({std::string(1, c), {}, {}, {}});
        int asked = 0;
        const auto shortest = shrink(steps, [&](const std::vector<Step>& v) {
            ++asked;
            bool c = false;
            for (const Step& s : v) {
                if (s.action == "c") c = true;
                if (s.action == "q" && c) return true;
            }
            return false;
        });
        QCOMPARE(shortest.size(), std::size_t(2));
        QCOMPARE(shortest[0].action + shortest[1].action, std::string("cq"));
        QVERIFY2(asked < 80, std::to_string(asked).c_str());
    }

    // Each rule catches its fault when one is planted in sound data.
    void the_checks_catch_planted_faults_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("signature");
        const char* rows[] = {"non-finite cell",      "count peak_count",           "order full_angle",
                              "pair without its peak", "pair without its reflection", "profile_intensity outside 0..100",
                              "mark marked_calc",     "order calc_2theta increasing",     "non-finite profile_angle",
                              "peak_type outside 0..5", "calculated line of another wavelength",
                              "calculated line outside the full range", "calculated line of another cell",
                              "calculated line of another cell", "calculated lines the inputs refuse",
                              "calculated lines the inputs refuse"};
        for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) QTest::newRow(rows[i]) << i << rows[i];
    }
    void the_checks_catch_planted_faults() {
        QFETCH(int, fault);
        QFETCH(QString, signature);
        reset_working_data();
        // Two peaks, the reflections 1 0 0 and 1 1 0 of a cubic cell, one pair of them, a profile
        // of three points.
        crystal.system_code = "CUBI";
        crystal.space_group = "No ext.";
        const double a = 4.4335;
        crystal.cell = {a, a, a, 90, 90, 90};
        work_values.work_lambda = 1.5406;
        calc_refl.calc_count = 2;
        for (int i = 1; i <= 2; ++i) {  // d = a / sqrt(h^2 + k^2 + l^2), Bragg's law
            calc_refl.calc_h[i] = 1;
            calc_refl.calc_k[i] = static_cast<int16_t>(i - 1);
            calc_refl.calc_d[i] = static_cast<float>(a / std::sqrt(i));
            calc_refl.calc_2theta[i] = static_cast<float>(114.5914 * std::asin(1.5406 / (2 * a / std::sqrt(i))));
        }
        const float line = calc_refl.calc_2theta[2];  // 28.45
        peaks.peak_count = 2;
        peaks.peak_angle[1] = 20.0;
        peaks.peak_angle[2] = line + 0.1;
        peaks.peak_angle_min = 18;
        peaks.peak_angle_max = 32;
        selection.sel_count = 1;
        selection.sel_obs_2theta[1] = static_cast<float>(peaks.peak_angle[2]);
        selection.sel_calc_2theta[1] = line;
        selection.sel_h[1] = selection.sel_k[1] = 1;
        profile.profile_count = 3;
        for (int i = 1; i <= 3; ++i) {
            profile.profile_angle[i] = 10.0f + i;
            profile.profile_intensity[i] = 50.0f * (i - 1);
        }
        profile.profile_angle_min = 11;
        profile.profile_angle_max = 13;
        work_values.full_angle_min = 10;
        work_values.full_angle_max = 40;
        marks.marked_calc = -1;
        QVERIFY(check_working_data().empty());
        const PairSources before = pair_sources();
        switch (fault) {
        case 0: crystal.cell.b = std::numeric_limits<double>::quiet_NaN(); break;
        case 1: peaks.peak_count = kMaxPeaks + 1; break;
        case 2: work_values.full_angle_max = 5; break;
        case 3: selection.sel_obs_2theta[1] += 0.0001f; break;  // a pair made of no peak
        case 4: selection.sel_calc_2theta[1] += 0.05f; break;   // nor of a reflection
        case 5: profile.profile_intensity[3] = 100.5f; break;
        case 6: marks.marked_calc = -2; break;
        case 7: calc_refl.calc_2theta[1] = 35.0f; break;
        case 8: profile.profile_angle[kMaxProfilePoints] = std::numeric_limits<float>::infinity(); break;
        case 9: peak_type[2] = 6; break;
        case 10: work_values.work_lambda = 1.78897; break;  // the lines of the old one kept
        case 11: work_values.full_angle_max = 25; break;
        case 12: crystal.cell.a = crystal.cell.b = crystal.cell.c = 4.4336; break;  // a typed cell, the old lines kept
        case 13: calc_refl.calc_l[2] = 1; break;  // 1 1 1 with the d of 1 1 0
        case 14: crystal.space_group.clear(); break;  // a refused generation that kept its list
        case 15: crystal.system_code.clear(); break;
        }
        auto found = check_working_data();
        if (found.empty()) found = check_new_pairs(before);
        QVERIFY(!found.empty());
        QCOMPARE(QString::fromStdString(found.front().signature), signature);
        reset_working_data();
    }

    // Each rule of what the grids show catches its fault when one is planted in windows that
    // show sound data: a value not the entry's, an entry not shown, a row below the entries,
    // too few rows, a header of the other display mode, a count that is not the list's.
    void the_screen_checks_catch_planted_faults() {
        if (const auto missing = missing_testdata()) QSKIP(missing->c_str());  // a set-up fault, not the program's
        Session s;
        // A step that applies and leaves everything sound, or the reason.
        auto play = [&](Step step) { return play_checked(s, std::move(step)); };
#define PLAY(...)                                            \
    do {                                                     \
        const std::string why = play(__VA_ARGS__);           \
        QVERIFY2(why.empty(), why.c_str());                  \
    } while (false)
        for (const Step& step : sound_opening()) PLAY(step);
        PLAY({"tab", {"Tform1:PageControl1", "0"}, {}, {}});
        PLAY({"click", {"Tform1:Color95Button2"}, {}, {}});  // the peak window, with its grid
        QVERIFY(peaks.peak_count >= 3 && calc_refl.calc_count >= 3 && selection.sel_count >= 3);
        QVERIFY(refine_state.result);

        struct Grid {
            QTableWidget* table;
            const char* name;  // as the failures name it
            int entries;
            int column;        // a column that holds data of every entry
        };
        const Grid grids[] = {
            {form1->page1.StringGrid2, "peaks of page 1", peaks.peak_count, 0},
            {Form7->ui.StringGrid2, "peaks of the peak window", peaks.peak_count, 2},
            {form1->page2.StringGrid1, "reflections of page 2", calc_refl.calc_count, 1},
            {form1->page3.StringGrid3, "pairs of page 3", selection.sel_count, 4},
            {form1->page3.StringGrid4, "peaks of page 3", peaks.peak_count, 2},
            {form1->page3.StringGrid5, "reflections of page 3", calc_refl.calc_count, 0},
            {form1->page4.StringGrid8, "pairs before refinement", selection.sel_count, 3},
            {form1->page4.StringGrid6, "pairs after refinement", static_cast<int>(refine_state.result->pairs.size()), 2},
        };
        for (const Grid& g : grids) {
            QTableWidget* t = g.table;
            auto found = [&]() -> std::string {
                const auto f = s.check();
                return f ? f->signature : std::string("nothing");
            };
            auto expect = [&](const char* what, const std::string& got) {
                const std::string want = std::string("shown ") + g.name;
                QVERIFY2(got.starts_with(want) && got.ends_with(what), (want + "...: " + what + " expected, got " + got).c_str());
            };
            VclGrid grid(t);
            auto set = [&](int r, int c, const QString& text) {
                const QSignalBlocker quiet(t);
                grid.set_cells(c, r, text);
            };
            const int last = g.entries;
            const QString kept = grid.cells(g.column, 2), kept_last = grid.cells(g.column, last);
            const int rows = grid.row_count();

            // A value off by one in its last digit, or indices of another reflection.
            QString other = kept;
            const int digit = static_cast<int>(other.lastIndexOf(QRegularExpression("[0-9]")));
            QVERIFY(digit >= 0);
            other[digit] = other[digit] == QChar('9') ? QChar('8') : QChar(other[digit].unicode() + 1);
            set(2, g.column, other);
            expect(": value", found());
            set(2, g.column, kept);
            QCOMPARE(found(), std::string("nothing"));

            set(last, g.column, "");  // the last entry not shown
            expect(": entry not shown", found());
            set(last, g.column, kept_last);

            if (rows > last + 1) {  // a stale row below the entries
                set(last + 1, g.column, kept_last);
                expect(": row below the entries", found());
                set(last + 1, g.column, "");
            }
            QStringList last_row;
            for (int c = 0; c < grid.col_count(); ++c) last_row << grid.cells(c, last);
            {
                const QSignalBlocker quiet(t);
                grid.set_row_count(last);  // the last entry's row gone
            }
            expect(": count", found());
            {
                const QSignalBlocker quiet(t);
                grid.set_row_count(rows);
            }
            for (int c = 0; c < grid.col_count(); ++c) set(last, c, last_row[c]);
            QCOMPARE(found(), std::string("nothing"));
        }

        // A header of the other display mode, where the core writes the headers.
        VclGrid calc(form1->page2.StringGrid1);
        const QString header = calc.cells(2, 0);
        calc.set_cells(2, 0, header.startsWith("2") ? "Theta" : "2Theta");
        const auto wrong_header = s.check();
        QVERIFY(wrong_header && wrong_header->signature == "shown reflections of page 2 (StringGrid1): header");
        calc.set_cells(2, 0, header);
        QVERIFY(!s.check());

        // A text the user committed into a grid is not stale until the program takes it.
        PLAY({"click", {"Tform1:Color95Button14"}, {}, {}});  // "Keyboard" shows the grid
        PLAY({"cell", {"Tform1:StringGrid2", std::to_string(peaks.peak_count), "0", "77.7", "enter"}, {}, {}});
        const long before = peaks.peak_count;
        PLAY({"grid", {"Tform1:StringGrid2", "1", "1"}, {}, {}});  // moving on takes the typed peak
        QCOMPARE(peaks.peak_count, before + 1);

        // While the search panel is open the peak grids may stand empty; its count is the list's.
        PLAY({"menu", {"SiemensFormatraw1"}, "data:bruker_raw/gsas2tut__LaB6_Jan2018.raw", {}});
        PLAY({"click", {"TForm7:BitBtn10"}, {}, {}});
        QVERIFY(peak_search_state.search_mode && peaks.peak_count > 0);
        PLAY({"click", {"TForm7:BitBtn1"}, {}, {}});
        QVERIFY(Form7->ui.Panel4->isVisible());
        const QString count = Form7->ui.Panel4->text();
        Form7->ui.Panel4->setText("Nb of selected peaks: " + QString::number(peaks.peak_count + 1));
        const auto f = s.check();
        QVERIFY(f && f->signature == "shown peak count of the search panel (Panel4)");
        Form7->ui.Panel4->setText(count);
        QVERIFY(!s.check());

        // A wavelength or range box (in either window) that lags the working value; one that
        // shows what the user typed and the program has not taken is none.
        const std::pair<QLineEdit*, std::string> boxes[] = {
            {form1->ui.edit7, "shown wavelength: edit7"},
            {form1->page4.Edit34, "shown wavelength: Edit34"},
            {Form7->ui.Edit7, "shown wavelength: Edit7 of the peak window"},
            {form1->ui.Edit30, "shown range: Edit30"},
            {form1->ui.Edit31, "shown range: Edit31"},
            {Form7->ui.Edit30, "shown range: Edit30 of the peak window"},
            {Form7->ui.Edit31, "shown range: Edit31 of the peak window"}};
        for (const auto& [box, signature] : boxes) {
            const QString shown = box->text();
            box->setText(" 1.00000");
            const auto lagging = s.check();
            QVERIFY2(lagging && lagging->signature == signature, lagging ? lagging->signature.c_str() : signature.c_str());
            box->setText(shown);
            QVERIFY(!s.check());
        }
        // A start box that lags the cell Compute starts from; refined values shown without a result.
        {
            QLineEdit* a = form1->page4.Edit8;
            const QString shown = a->text();
            a->setText("   1.0000");
            const auto lagging = s.check();
            QVERIFY(lagging && lagging->signature == "shown start value: Edit8");
            a->setText(shown);
            QVERIFY(!s.check());
            // A typed start zero stays the user's until the program replaces it by the data,
            // never by another value.
            QLineEdit* zero = form1->page4.Edit29;
            const QString zero_shown = zero->text();
            PLAY({"tab", {"Tform1:PageControl1", "3"}, {}, {}});
            PLAY({"type", {"Tform1:Edit29", "0.02", "stay"}, {}, {}});
            zero->setText("0.5");
            const auto replaced = s.check();
            QVERIFY2(replaced && replaced->signature == "shown start value: Edit29",
                     replaced ? replaced->signature.c_str() : "nothing found");
            zero->setText(zero_shown);
            QVERIFY(!s.check());
            QVERIFY(!form1->page4.Edit14->text().isEmpty());
            const auto result = refine_state.result;
            refine_state.result.reset();  // and its list, but not its values
            VclGrid(form1->page4.StringGrid6).clear();
            const auto stale = s.check();
            QVERIFY2(stale && stale->signature == "shown refined value without a result: Edit14",
                     stale ? stale->signature.c_str() : "nothing");
            refine_state.result = result;
            fill_result_grid();
            QVERIFY(!s.check());
        }

        // A Diagram drawn before the last change of its lines, peaks or pairs.
        form6->show();  // the peak window hid it
        QVERIFY(!s.check());
        auto drawn_one_less = [&](auto& count, const char* signature) {
            const auto kept = count;
            --count;
            draw_diagram();
            count = kept;
            const auto f = s.check();
            QVERIFY2(f && f->signature == signature, f ? f->signature.c_str() : signature);
            draw_diagram();
            QVERIFY(!s.check());
        };
        drawn_one_less(calc_refl.calc_count, "drawn calculated lines of the Diagram");
        drawn_one_less(peaks.peak_count, "drawn measured peaks of the Diagram");
        drawn_one_less(selection.sel_count, "drawn pairs of the Diagram");

        // The Diagram's shift arrows move the range and every range box follows; a typed range
        // stays until it is taken.
        const double low = work_values.angle_min;
        for (int i = 0; i < 3; ++i) form6->ui.UpDown1->up_button()->click();
        QCOMPARE(work_values.angle_min, low - 2);  // one click late
        {
            const auto f = s.check();
            QVERIFY2(!f, f ? f->detail.c_str() : "");
        }
        PLAY({"type", {"TForm7:Edit30", "33.5", "stay"}, {}, {}});
        QCOMPARE(Form7->ui.Edit30->text(), QString("33.5"));

        PLAY({"tab", {"Tform1:PageControl1", "3"}, {}, {}});
        PLAY({"type", {"Tform1:Edit34", "1.2.3", "stay"}, {}, {}});
        QCOMPARE(form1->page4.Edit34->text(), QString("1.2.3"));
        PLAY({"type", {"Tform1:edit7", "1.6", "stay"}, {}, {}});  // leaving Edit34 refused its text
        QCOMPARE(form1->page4.Edit34->text(), QString("1.2.3"));
        QCOMPARE(form1->ui.edit7->text(), QString("1.6"));
#undef PLAY
    }

    // A theta/2-theta switch that leaves the tolerance or the zero term standing for another
    // value is caught: a box that keeps its text, one whose rounded half is all it keeps.
    void the_switch_check_catches_a_box_whose_value_changed() {
        Session s;
        auto play = [&](Step step) { return play_checked(s, std::move(step)); };
        for (const Step& step : sound_opening()) QCOMPARE(play(step), std::string());
        QCOMPARE(play({"type", {"Tform1:Edit29", "0.02", "stay"}, {}, {}}), std::string());
        struct Fault {
            QLineEdit* box;
            const char* before;  // in 2-theta
            bool keeps_text;     // else the box shows the half rounded to its decimals
            const char* signature;
        };
        const Fault faults[] = {
            {form1->page4.Edit29, "0.02", true, "zero term changed by the theta switch"},
            {form1->page3.Edit26, "0.125", true, "tolerance changed by the theta switch"},
            {form1->page3.Edit26, "0.125", false, "tolerance changed by the theta switch"},  // 0.0625 shown as 0.062
        };
        for (const Fault& f : faults) {
            const QString before = f.before;
            f.box->setText(before);
            f.box->setModified(true);  // as the user typed it
            QVERIFY(!s.check());
            Step to_theta{"click", {"Tform6:RadioGroup1_0"}, {}, {}};  // the Diagram's switch
            QVERIFY(s.play(to_theta));
            const QString converted = f.box->text();
            QVERIFY2(converted != before, qPrintable(converted));
            if (f.keeps_text)
                f.box->setText(before);
            else
                f.box->setText(QString::fromStdString(format_fixed(0.0625, 6, 3)));
            f.box->setModified(true);
            const auto found = s.check();
            QVERIFY2(found && found->signature == f.signature, found ? found->signature.c_str() : "nothing found");
            // The switch back, as the program makes it, passes.
            const std::string back = play({"click", {"Tform6:RadioGroup1_1"}, {}, {}});
            QVERIFY2(back.empty(), back.c_str());
        }
    }

    // Each panel or caption that names loaded data is caught when it shows another file's name
    // or value, shows data that are gone, or hides data that are there.
    void the_loaded_data_checks_catch_planted_faults() {
        if (const auto missing = missing_testdata()) QSKIP(missing->c_str());  // a set-up fault, not the program's
        Session s;
        auto play = [&](Step step) { return play_checked(s, std::move(step)); };
        std::vector<Step> steps = sound_opening();
        steps.push_back({"menu", {"SiemensFormatraw1"}, "data:bruker_raw/gsas2tut__LaB6_Jan2018.raw", {}});
        steps.push_back({"tab", {"Tform1:PageControl1", "0"}, {}, {}});
        steps.push_back({"click", {"Tform1:Color95Button2"}, {}, {}});  // the peak window
        for (const Step& step : steps) {
            const std::string why = play(step);
            QVERIFY2(why.empty(), why.c_str());
        }
        QVERIFY(peaks.peak_count > 0 && calc_refl.calc_count > 0 && profile.profile_count > 0 && Form7->isVisible());
        auto caught = [&](const std::string& what) {
            const auto f = s.check();
            if (f && f->signature == "shown loaded data: " + what) return true;
            qWarning("%s", f ? (f->signature + ": " + f->detail).c_str() : "nothing found");
            return false;
        };
        // A text of another file or value, in each kind of panel and caption.
        const struct {
            QLabel* label;
            const char* what;
        } labels[] = {{form6->ui.Label1, "Diagram caption of the profile (Label1)"},
                      {form6->ui.Label2, "Diagram caption of the measured reflections (Label2)"},
                      {form6->ui.Label3, "Diagram caption of the calculated reflections (Label3)"},
                      {form1->ui.Label55, "Measured peaks sample (Label55)"},
                      {form1->ui.Label53, "Raw diagram file (Label53)"},
                      {Form7->ui.Label53, "peak window profile file (Label53)"},
                      {Form7->ui.Panel1, "peak window bottom line (Panel1)"}};
        for (const auto& l : labels) {
            const QString kept = l.label->text();
            l.label->setText(kept + "x");
            QVERIFY2(caught(l.what), l.what);
            l.label->setText(kept);
            QVERIFY2(!s.check(), l.what);
        }
        const struct {
            QLineEdit* box;
            const char* what;
        } boxes[] = {{form1->ui.Edit50, "Measured peaks wavelength (Edit50)"},
                     {form1->ui.Edit43, "Raw diagram high angle (Edit43)"},
                     {Form7->ui.Edit37, "peak window profile K-alpha1 (Edit37)"},
                     {Form7->ui.Edit47, "peak window profile ratio (Edit47)"}};
        for (const auto& b : boxes) {
            const QString kept = b.box->text();
            b.box->setText(" 1.00000");
            QVERIFY2(caught(b.what), b.what);
            b.box->setText(kept);
            QVERIFY2(!s.check(), b.what);
        }
        form1->ui.Panel20->hide();  // peaks loaded, their panel gone
        QVERIFY(caught("Measured peaks (Panel20)"));
        form1->ui.Panel20->show();
        QVERIFY(!s.check());

        // An erase that left what it erased on view: the profile's panels, the peak window's
        // bottom line and the Diagram's caption named after Erase > Profile.
        const QString line = full_text(Form7->ui.Panel1), caption = full_text(form6->ui.Label1);
        const std::string why = play({"menu", {"Profile2"}, {}, {}});
        QVERIFY2(why.empty(), why.c_str());
        Form7->ui.Panel21->show();
        QVERIFY(caught("peak window profile panel (Panel21)"));
        Form7->ui.Panel21->hide();
        Form7->ui.Panel1->setText(line);
        QVERIFY(caught("peak window bottom line (Panel1)"));
        Form7->ui.Panel1->clear();
        form6->ui.Label1->setText(caption);
        form6->ui.Label1->show();
        QVERIFY(caught("Diagram caption of the profile (Label1)"));
        form6->ui.Label1->clear();
        QVERIFY(!s.check());
    }

    // The program keeps pairs when their peaks or reflections go (page 1's Erase, the cell
    // page's Erase): only a pair made or changed by a step must point at them.
    void a_kept_pair_may_outlive_its_peak_and_reflection() {
        reset_working_data();
        selection.sel_count = 1;
        selection.sel_obs_2theta[1] = 30.0f;
        selection.sel_calc_2theta[1] = 29.9f;
        peaks.peak_count = 1;  // other peaks and reflections took the place of the pair's
        peaks.peak_angle[1] = 25.0;
        calc_refl.calc_count = 1;
        calc_refl.calc_2theta[1] = 24.9f;
        work_values.work_lambda = 1.5406;
        work_values.full_angle_max = 40;
        calc_refl.calc_d[1] = static_cast<float>(1.5406 / (2 * std::sin(24.9f / 114.5914)));
        calc_refl.calc_h[1] = 1;  // 1 0 0 of a cubic cell
        crystal.system_code = "CUBI";
        crystal.space_group = "No ext.";
        crystal.cell = {calc_refl.calc_d[1], calc_refl.calc_d[1], calc_refl.calc_d[1], 90, 90, 90};
        const PairSources before = pair_sources();
        QVERIFY(check_working_data().empty());
        QVERIFY(check_new_pairs(before).empty());
        selection.sel_h[1] = 1;  // re-paired by indices: the measured side stays, the other is new
        selection.sel_calc_2theta[1] = 29.8f;
        QCOMPARE(check_new_pairs(before).size(), std::size_t(1));
        selection.sel_obs_2theta[1] = 30.5f;  // and now both
        QCOMPARE(check_new_pairs(before).size(), std::size_t(2));
        reset_working_data();
    }

    // A pair's indices change only by a command that pairs: new indices for a kept pair are
    // caught after any other step, and taken after indices typed for it; a pair dropped or given
    // a new calculated angle is no change.
    void the_pair_index_check_catches_new_indices_without_pairing() {
        {
            reset_working_data();
            selection.sel_count = 2;
            for (int i = 1; i <= 2; ++i) {
                selection.sel_obs_2theta[i] = 20.0f * i;
                selection.sel_h[i] = static_cast<int16_t>(i);
            }
            const TSelection before = selection;
            selection.sel_calc_2theta[1] = 19.9f;  // re-paired by indices
            QVERIFY(check_pair_indices(before, false).empty());
            selection.sel_k[2] = 1;  // the indices of the next line
            const auto found = check_pair_indices(before, false);
            QVERIFY(!found.empty());
            QCOMPARE(QString::fromStdString(found.front().signature),
                     QString("pair indices changed by a command that does not pair"));
            QVERIFY(check_pair_indices(before, true).empty());
            selection.sel_count = 1;  // the changed pair dropped
            QVERIFY(check_pair_indices(before, false).empty());
            reset_working_data();
        }
        Session s;
        auto play = [&](Step step) { return play_checked(s, std::move(step)); };
        for (const Step& step : sound_opening()) QCOMPARE(play(step), std::string());
        QVERIFY(selection.sel_count >= 3);
        const int16_t h = selection.sel_h[2];
        selection.sel_h[2] = static_cast<int16_t>(h + 1);
        const auto f = s.check();
        QVERIFY2(f && f->signature == "pair indices changed by a command that does not pair",
                 f ? f->signature.c_str() : "nothing found");
        selection.sel_h[2] = h;
        QVERIFY(s.check());  // the way back is such a change too
        QVERIFY(!s.check());
        // Indices typed for the first pair: another line's, taken.
        QCOMPARE(play({"tab", {"Tform1:PageControl1", "2"}, {}, {}}), std::string());
        const int16_t first_h = selection.sel_h[1], first_k = selection.sel_k[1];
        const std::string other = first_k == 0 ? "1 1 0" : "1 0 0";
        QCOMPARE(play({"cell", {"Tform1:StringGrid3", "0", "1", other, "enter"}, {}, {}}), std::string());
        QVERIFY(selection.sel_h[1] != first_h || selection.sel_k[1] != first_k);
    }

    // The refinement held against the monkey's own model: the list after refinement of another
    // cell, the refined values off the fit, a result kept for other pairs are caught; a result off
    // by a unit in the last place of its floats is not.
    void the_refinement_checks_catch_planted_faults() {
        uint64_t seed = 1;
        while (crystal_info(seed).system != "ORTH") ++seed;
        Session s;
        for (const Step& step : crystal_opening(seed)) {
            const std::string why = play_checked(s, step);
            QVERIFY2(why.empty(), why.c_str());
        }
        QVERIFY(refine_state.result && selection.sel_count >= 10);
        QCOMPARE(s.paths().refined[2], 1L);
        QCOMPARE(s.paths().judged[2], 1L);  // the fit was judged, and held
        const RefinementResult result = *refine_state.result;
        const RefineRequest request = refine_request_now(result);
        const FitVerdict sound = check_refinement(result, selection, request);
        QVERIFY2(sound.judged && !sound.failure, sound.failure ? sound.failure->detail.c_str() : sound.why.c_str());

        // The calculated angles of the list from the values shown.
        auto recompute = [](RefinementResult& r) {
            for (RefinedPair& p : r.pairs) {
                const auto d = d_spacing_of({r.cell.a, r.cell.b, r.cell.c, r.cell.alpha, r.cell.beta, r.cell.gamma}, p.h, p.k, p.l);
                p.calc = *two_theta_of(*d, r.lambda);
                p.diff = p.obs_less_zero - p.calc;
            }
        };
        auto caught = [&](const RefinementResult& r, const TSelection& pairs, const char* signature) {
            const FitVerdict v = check_refinement(r, pairs, request);
            if (v.failure && v.failure->signature == signature) return true;
            qWarning("%s", v.failure ? (v.failure->signature + ": " + v.failure->detail).c_str() : "nothing found");
            return false;
        };
        {
            RefinementResult r = result;  // b and c swapped when read back
            std::swap(r.cell.b, r.cell.c);
            QVERIFY(caught(r, selection, "list after refinement not from the refined values"));
            recompute(r);  // and the list made from them: no fit of the pairs
            QVERIFY(caught(r, selection, "refined values not the least-squares fit"));
        }
        {
            RefinementResult r = result;  // an angle of the list 0.002 degree off
            r.pairs[3].calc += 0.002;
            QVERIFY(caught(r, selection, "list after refinement not from the refined values"));
        }
        {
            RefinementResult r = result;  // a off the fit by 3e-5 of itself, the list following it
            r.cell.a *= 1 + 3e-5;
            recompute(r);
            QVERIFY(caught(r, selection, "refined values not the least-squares fit"));
            r = result;  // and by a unit in the float's last place: float noise, no fault
            r.cell.a = std::nextafter(static_cast<float>(r.cell.a), 1e9f);
            recompute(r);
            const FitVerdict v = check_refinement(r, selection, request);
            QVERIFY2(v.judged && !v.failure, v.failure ? v.failure->detail.c_str() : v.why.c_str());
        }
        {
            TSelection other = selection;  // a result kept for pairs of other indices, or other angles
            other.sel_h[1] = static_cast<int16_t>(other.sel_h[1] + 1);
            QVERIFY(caught(result, other, "refined pairs not the pairs held"));
            other = selection;
            other.sel_obs_2theta[2] += 0.05f;
            QVERIFY(caught(result, other, "list after refinement not from the refined values"));
        }
        // Through the session, as a swap when the result is read back would show it.
        std::swap(refine_state.result->cell.b, refine_state.result->cell.c);
        show_refined_values();
        const auto f = s.check();
        QVERIFY2(f && f->signature == "list after refinement not from the refined values", f ? f->signature.c_str() : "nothing found");
    }

    // The closing summary counts each path it names.
    void the_paths_are_counted() {
        uint64_t seed = 1;
        while (crystal_info(seed).anode != 2) ++seed;  // Cu K-alpha
        uint64_t other = 1;
        while (crystal_info(other).anode != 1) ++other;  // Mo K-alpha
        std::vector<Step> steps = crystal_opening(seed);
        const std::vector<Step> more = {
            {"type", {"Tform1:Edit34", "1.7902", "tab"}, {}, {}},  // a new start wavelength: re-paired by indices
            {"menu", {"SiemensFormatdif1"}, "xtal-dif:" + std::to_string(other), {}},  // peaks in Mo K-alpha
            {"tab", {"Tform1:PageControl1", "1"}, {}, {}},
            {"item", {"Tform1:Panel2/QListWidget#0", "0"}, {}, {}},  // a system: its groups, none chosen
            {"click", {"Tform1:BitBtn2"}, {}, {}},                  // "Calc.": no space group
        };
        steps.insert(steps.end(), more.begin(), more.end());
        const PlayResult r = replay(steps);
        QVERIFY2(!r.failure, r.failure ? (r.failure->signature + ": " + r.failure->detail).c_str() : "");
        QCOMPARE(r.played, static_cast<int>(steps.size()));
        QCOMPARE(r.paths.repairings, 1L);
        QCOMPARE(r.paths.wavelength_loads, 1L);
        QCOMPARE(r.paths.refused_generations, 1L);
        long refined = 0;
        for (long n : r.paths.refined) refined += n;
        QCOMPARE(refined, 1L);
    }

    // Without the shared test data a run is refused as a set-up error, in a program of its own
    // exit code, and keeps no case; so is a sequence that needs one of its files.
    void a_missing_test_data_folder_is_a_setup_error() {
        QTemporaryDir tmp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TORVAN_MONKEY_TESTDATA", tmp.filePath("none"));
        auto run = [&](const QStringList& args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QCoreApplication::applicationFilePath(), args);
            p.waitForFinished(60000);
            return std::pair(p.exitCode(), QString::fromUtf8(p.readAll()));
        };
        const auto [code, out] = run({"--run", "5", "--seed", "1", "--cases", tmp.filePath("cases")});
        QCOMPARE(code, kSetupExit);
        QVERIFY2(out.contains("set-up error") && out.contains("none"), qPrintable(out));
        QVERIFY(!QDir(tmp.filePath("cases")).exists());
        QFile one(tmp.filePath("one.txt"));
        QVERIFY(one.open(QIODevice::WriteOnly));
        one.write("menu SiemensFormatraw1 file=data:bruker_raw/xylib__BT86.raw\n");
        one.close();
        const auto [replayed, said] = run({"--replay", one.fileName()});
        QCOMPARE(replayed, kSetupExit);
        QVERIFY2(said.contains("set-up error"), qPrintable(said));
    }

    // A step may make a pair and drop its reflection: the pair was made of one.
    void a_pair_made_of_a_reflection_the_step_then_dropped() {
        reset_working_data();
        peaks.peak_count = 1;
        peaks.peak_angle[1] = 30.0;
        calc_refl.calc_count = 1;
        calc_refl.calc_2theta[1] = 29.9f;
        const PairSources before = pair_sources();
        selection.sel_count = 1;
        selection.sel_obs_2theta[1] = 30.0f;
        selection.sel_calc_2theta[1] = 29.9f;
        calc_refl.calc_count = 0;
        QVERIFY(check_new_pairs(before).empty());
        // Remade from a list the step then emptied: nothing left to hold it against.
        selection.sel_calc_2theta[1] = 29.8f;
        QVERIFY(check_new_pairs(before).empty());
        calc_refl.calc_count = 1;  // a list that is there again must hold it
        QCOMPARE(check_new_pairs(before).size(), std::size_t(1));
        reset_working_data();
    }
};

}  // namespace torvan::monkey

namespace {

QString option(const QStringList& args, const QString& name) {
    const int i = static_cast<int>(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

// The offscreen platform's notes on what it cannot do say nothing about the program.
QtMessageHandler qt_messages = nullptr;
void quiet_platform_notes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains("This plugin does not support") || text.startsWith("QStandardPaths: XDG_RUNTIME_DIR")) return;
    if (qt_messages)
        qt_messages(type, context, text);
    else
        std::cerr << qPrintable(qFormatLogMessage(type, context, text)) << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qt_messages = qInstallMessageHandler(quiet_platform_notes);
    QApplication app(argc, argv);
    torvan::install_qt_ui_hooks();
    torvan::install_window_font();
    using namespace torvan::monkey;
    const QStringList args = QCoreApplication::arguments();
    try {
        if (args.contains("--play"))
            return run_child_play(option(args, "--play").toULongLong(), option(args, "--journal"));
        if (args.contains("--replay")) return run_child_replay(option(args, "--replay"), option(args, "--out"));
        if (args.contains("--run")) {
            const QString seed = option(args, "--seed");
            const uint64_t first = seed.isEmpty() ? static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000000
                                                  : seed.toULongLong();
            const QString cases = option(args, "--cases");
            return run_for(option(args, "--run").toDouble(), first,
                           cases.isEmpty() ? cases_dir() : std::filesystem::path(cases.toStdString()),
                           args.contains("-v"));
        }
    } catch (const SetupError& e) {
        std::cerr << "torvan_monkey: set-up error: " << e.what() << std::endl;
        return kSetupExit;
    } catch (const std::exception& e) {
        std::cerr << "torvan_monkey: " << e.what() << std::endl;
        return 2;
    }
    MonkeyTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "main.moc"
