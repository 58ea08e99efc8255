// The cell page: its controls, the system and space-group lists, the tied boxes, "Calc.",
// and saving and importing cell files.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <array>
#include <cmath>
#include <csignal>
#include <fstream>
#include <sys/resource.h>

#include "angle_range.h"
#include "colours.h"
#include "diagram_window.h"
#include "harness.h"
#include "metric_tensor.h"
#include "number_text.h"
#include "plot_canvas.h"
#include "radio_group.h"
#include "conditions_window.h"
#include "routines.h"
#include "text_fit.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace fs = std::filesystem;

void copy_pos(const World& w, const char* name) {
    fs::copy_file(fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups" / name, w.dir() / name);
}

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

Ui::TabSheet2Page& page() { return form1->page2; }

// Shows its messages as a modal box does to the focused box: it loses the focus while the
// box is up and gets it back when the box closes.
class BoxLikeServices final : public Services {
public:
    explicit BoxLikeServices(ScriptedServices& s) : s_(s) {}
    void error(const QString& t) override {
        s_.error(t);
        if (s_.errors.size() > 5) return;  // a loop: enough to see it
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(focused, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(focused, &in);
    }
    void info(const QString& t) override { s_.info(t); }
    Answer ask(const QString& t) override { return s_.ask(t); }
    bool open_file(FileDialog& d) override { return s_.open_file(d); }
    bool save_file(FileDialog& d) override { return s_.save_file(d); }
    void open_report(const QString& p) override { s_.open_report(p); }
    void help(const QString& f, int c) override { s_.help(f, c); }

private:
    ScriptedServices& s_;
};

void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// A click on an item, as the user chooses one.
void click_item(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

QString selected(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

void set_boxes(const QStringList& cell, const QString& lambda, const QString& low, const QString& high) {
    QLineEdit* boxes[6] = {page().edit1, page().edit2, page().edit3, page().edit4, page().edit5, page().edit6};
    for (int i = 0; i < 6; ++i) boxes[i]->setText(cell[i]);
    form1->ui.edit7->setText(lambda);
    form1->ui.Edit30->setText(low);
    form1->ui.Edit31->setText(high);
}

void show_main_window() {
    form1->show();
    QApplication::setActiveWindow(form1);
    QVERIFY(QTest::qWaitForWindowActive(form1));
    form1->ui.PageControl1->setCurrentWidget(form1->TabSheet2);
}

// Page ready for the cubic example: a = 4, "No ext.", 1.5418 angstrom, 20 to 50 degrees.
void cubic_example(World& w) {
    copy_pos(w, "C.pos");
    w.start();
    show_main_window();
    click(page().Color95Button15);
    click_item(page().ListBox1, "Cubic");
    click_item(page().ListBox2, "No ext.");
    set_boxes({"4", "4", "4", "90", "90", "90"}, "1.5418", "20", "50");
}

QStringList grid_row(int row) {
    VclGrid g(page().StringGrid1);
    return {g.cells(0, row), g.cells(1, row), g.cells(2, row)};
}

class CellPageTest : public QObject {
    Q_OBJECT
private slots:
    void only_keyboard_file_and_help_show_at_start() {
        World w;
        w.start();
        auto& p = page();
        for (QWidget* hidden : std::initializer_list<QWidget*>{p.Panel2, p.Panel3, p.Color95Button6, p.Color95Button7, p.Color95Button8})
            QVERIFY2(!hidden->isVisibleTo(form1->TabSheet2), qPrintable(hidden->objectName()));
        QVERIFY(p.Color95Button15->isVisibleTo(form1->TabSheet2));
        QVERIFY(p.Color95Button5->isVisibleTo(form1->TabSheet2));
        QCOMPARE(p.Memo3->blockCount(), 16);
        QCOMPARE(p.Memo3->document()->firstBlock().text(), QString("Second step: Enter the initial cell parameters"));
        QCOMPARE(items(p.ListBox1), (QStringList{"Cubic", "Tetra.", "Ortho.", "Hexa.", "Rhombo.", "Monoc.", "Tricl."}));
        QCOMPARE(p.Color95Button8->toolTip(), QString("Disolay the existence condition rules"));
        QCOMPARE(p.BitBtn2->toolTip(), QString("Lauch the calculation of the diagram"));

        show_main_window();
        click(p.Color95Button15);
        for (QWidget* shown : std::initializer_list<QWidget*>{p.Panel2, p.Panel3, p.Color95Button6, p.Color95Button7, p.Color95Button8})
            QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
        QVERIFY(p.Color95Button8->isEnabled());
        const QStringList cut = cut_captions(form1->TabSheet2);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    void a_system_lists_its_groups_and_ties_its_boxes() {
        World w;
        copy_pos(w, "C.pos");  // lines end with CR LF
        copy_pos(w, "H.pos");
        w.start();
        show_main_window();
        auto& p = page();
        form1->page4.CheckBox7->setChecked(true);
        click(p.Color95Button15);
        click_item(p.ListBox1, "Cubic");
        QCOMPARE(crystal.system_code, std::string("CUBI"));
        QVERIFY(p.ListBox2->isVisible());
        const QStringList groups = items(p.ListBox2);
        QCOMPARE(groups.size(), 1 + 36);  // "No ext." and the 36 cubic groups of the file
        QCOMPARE(groups.mid(0, 3), (QStringList{"No ext.", "P23", "F23"}));
        QVERIFY(!groups.contains(QString()));
        QVERIFY(p.ListBox2->selectedItems().isEmpty());
        QLineEdit* boxes[6] = {p.edit1, p.edit2, p.edit3, p.edit4, p.edit5, p.edit6};
        auto& r = form1->page4;
        QCheckBox* refine[8] = {r.CheckBox1, r.CheckBox2, r.CheckBox3, r.CheckBox4,
                                r.CheckBox5, r.CheckBox6, r.CheckBox7, r.CheckBox8};
        for (int i = 1; i < 6; ++i) QCOMPARE(boxes[i]->palette().color(QPalette::Base), bgr(0xC0C0C0));
        QCOMPARE(boxes[0]->palette().color(QPalette::Base), bgr(0xFFFFFF));
        for (int i = 3; i < 6; ++i) QCOMPARE(boxes[i]->text(), QString("90"));
        const bool cubic[8] = {true, false, false, false, false, false, false, false};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(refine[i]->isChecked(), cubic[i]);
            QCOMPARE(refine[i]->isEnabled(), i < 6 ? cubic[i] : true);
        }

        click_item(p.ListBox1, "Hexa.");
        QCOMPARE(crystal.system_code, std::string("HEXA"));
        QCOMPARE(p.edit6->text(), QString("120"));
        QCOMPARE(p.edit2->palette().color(QPalette::Base), bgr(0xC0C0C0));
        QCOMPARE(p.edit3->palette().color(QPalette::Base), bgr(0xFFFFFF));
        QVERIFY(items(p.ListBox2).contains("P63/MMC"));

        // no data file for the system: the error box, and no group to choose
        click_item(p.ListBox1, "Tetra.");
        QCOMPARE(crystal.system_code, std::string("QUAD"));
        QCOMPARE(w.svc.errors.size(), 1);
        QVERIFY2(w.svc.errors[0].contains("Q.pos"), qPrintable(w.svc.errors[0]));
        QCOMPARE(items(p.ListBox2), QStringList());
    }

    void the_a_box_ties_b_and_c_once_through_tab() {
        World w;
        copy_pos(w, "C.pos");
        w.start();
        show_main_window();
        auto& p = page();
        click(p.Color95Button15);
        click_item(p.ListBox1, "Cubic");
        crystal.cell_file_name = "old.cry";
        p.Label22->setText("Calc. diagram (old.cry)");

        p.ListBox2->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(p.ListBox2, Qt::Key_Tab);  // into the a box
        QVERIFY(p.edit1->hasFocus());
        QCOMPARE(crystal.cell_file_name, std::string());
        QCOMPARE(p.Label22->text(), QString("Calculated diagram"));
        QVERIFY(!form6->ui.Label3->text().contains("old.cry"));  // the Diagram names no cell file either
        QTest::keyClicks(p.edit1, "4.2");
        QTest::keyClick(p.edit1, Qt::Key_Tab);
        QVERIFY(p.edit2->hasFocus());
        QCOMPARE(p.edit2->text(), QString("4.2"));
        QCOMPARE(p.edit3->text(), QString("4.2"));
        QCOMPARE(crystal.cell.a, 4.2);
        QVERIFY(w.svc.errors.isEmpty());

        // a bad number: one message, the focus back in the a box, nothing stored or copied
        QTest::keyClick(p.edit2, Qt::Key_Backtab);
        QVERIFY(p.edit1->hasFocus());
        p.edit1->setText("4.2x");
        BoxLikeServices boxes(w.svc);
        set_services(&boxes);
        QTest::keyClick(p.edit1, Qt::Key_Tab);
        QTest::qWait(20);
        set_services(&w.svc);
        QCOMPARE(w.svc.errors, QStringList{"Type error!"});
        QVERIFY(p.edit1->hasFocus());
        QCOMPARE(crystal.cell.a, 4.2);
        QCOMPARE(p.edit2->text(), QString("4.2"));
    }

    // Left by a click on a page tab or by Ctrl+Tab, as by Tab: the typed a is taken and tied.
    void the_a_box_left_by_a_page_switch_ties_b_and_c() {
        for (const bool by_key : {false, true}) {
            World w;
            copy_pos(w, "C.pos");
            w.start();
            show_main_window();
            auto& p = page();
            click(p.Color95Button15);
            click_item(p.ListBox1, "Cubic");
            QTest::mouseClick(p.edit1, Qt::LeftButton);
            QTest::keyClicks(p.edit1, "4.2");
            QTabBar* tabs = form1->ui.PageControl1->tabBar();
            if (by_key)
                QTest::keyClick(p.edit1, Qt::Key_Tab, Qt::ControlModifier);
            else
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            QCOMPARE(form1->ui.PageControl1->currentWidget(), by_key ? form1->TabSheet3 : form1->TabSheet1);
            QCOMPARE(p.edit2->text(), QString("4.2"));
            QCOMPARE(p.edit3->text(), QString("4.2"));
            QCOMPARE(crystal.cell.a, 4.2);
            QVERIFY(w.svc.errors.isEmpty());

            // A bad number: said once, nothing stored or copied.
            form1->ui.PageControl1->setCurrentWidget(form1->TabSheet2);
            QTest::mouseClick(p.edit1, Qt::LeftButton);
            p.edit1->setText("4.2x");
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
            QCOMPARE(w.svc.errors.join(" | "), QString("Type error!"));
            QCOMPARE(crystal.cell.a, 4.2);
            QCOMPARE(p.edit2->text(), QString("4.2"));
        }
    }

    // Theta shown, the low box typed and the high one empty or wrong: the range held before
    // stays, and no theta value is stored as 2-theta.
    void calc_with_half_a_theta_range_keeps_the_range() {
        World w;
        cubic_example(w);
        auto& p = page();
        click(p.BitBtn2);
        QCOMPARE(work_values.angle_min, 20.0);
        radio_item(form1->page1.radiogroup1, 0)->click();
        for (const char* high : {"", "x"}) {
            w.svc.errors.clear();
            form1->ui.Edit30->setText("15");
            form1->ui.Edit31->setText(high);
            click(p.BitBtn2);
            QCOMPARE(w.svc.errors, *high ? QStringList{"Error on theta_max"} : QStringList{});
            QCOMPARE(work_values.angle_min, 20.0);
            QCOMPARE(work_values.angle_max, 50.0);
        }
        form1->ui.Edit31->setText("25");
        click(p.BitBtn2);
        QCOMPARE(work_values.angle_min, 30.0);
        QCOMPARE(work_values.angle_max, 50.0);
        QCOMPARE(form1->ui.Edit30->text(), QString("   15.00"));
    }

    void calc_lists_the_cubic_example_in_both_modes() {
        World w;
        cubic_example(w);
        auto& p = page();
        selection.sel_count = 2;
        VclGrid(form1->page4.StringGrid8).set_cells(1, 1, " 1 0 0");
        VclGrid(form1->page4.StringGrid6).set_cells(1, 1, " 1 0 0");
        click(p.BitBtn2);
        QVERIFY(w.svc.errors.isEmpty());
        QCOMPARE(calc_refl.calc_count, int16_t(4));
        QCOMPARE(crystal.cell_initial, (TCell{4, 4, 4, 90, 90, 90}));
        QVERIFY(p.Color95Button8->isVisible());
        // the pairs are forgotten, and their grids show it
        QCOMPARE(selection.sel_count, 0);
        QCOMPARE(VclGrid(form1->page4.StringGrid8).cells(1, 1), QString());
        QCOMPARE(VclGrid(form1->page4.StringGrid6).cells(1, 1), QString());
        QCOMPARE(form1->ui.edit7->text(), QString(" 1.54180"));

        // d = 4 / sqrt(h2 + k2 + l2); 2-theta from Bragg's law with 1.5418 angstrom
        const char* d[4] = {" 4.0000", " 2.8284", " 2.3094", " 2.0000"};
        const char* two_theta[4] = {" 22.224", " 31.633", " 39.000", " 45.343"};
        const char* theta[4] = {" 11.112", " 15.816", " 19.500", " 22.672"};
        QCOMPARE(VclGrid(p.StringGrid1).row_count(), 15);
        QCOMPARE(grid_row(0), (QStringList{"  h   k   l", "   Dhkl", "2Theta"}));
        for (int i = 1; i <= 4; ++i) {
            const QStringList row = grid_row(i);
            const QStringList hkl = row[0].split(' ', Qt::SkipEmptyParts);
            QCOMPARE(hkl.size(), 3);
            int sum = 0;
            for (const QString& n : hkl) sum += n.toInt() * n.toInt();
            QCOMPARE(sum, i);
            QCOMPARE(row[1], QString(d[i - 1]));
            QCOMPARE(row[2], QString(two_theta[i - 1]));
        }
        QCOMPARE(grid_row(5), (QStringList{"", "", ""}));
        QStringList cut = cut_grid_texts(p.StringGrid1);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

        radio_item(form1->page1.radiogroup1, 0)->click();  // theta
        QCOMPARE(grid_row(0)[2], QString("Theta"));
        for (int i = 1; i <= 4; ++i) QCOMPARE(grid_row(i)[2], QString(theta[i - 1]));
        cut = cut_grid_texts(p.StringGrid1);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

        // a range typed in theta is stored in 2-theta
        form1->ui.Edit30->setText("10");
        form1->ui.Edit31->setText("25");
        click(p.BitBtn2);
        QCOMPARE(work_values.angle_min, 20.0);
        QCOMPARE(work_values.angle_max, 50.0);
        QCOMPARE(calc_refl.calc_count, int16_t(4));
    }

    // "Display Cond." brings the dialog up with the conditions of the last "Calc.", also when
    // it is open already.
    void display_cond_shows_the_conditions_of_the_last_calc() {
        World w;
        cubic_example(w);
        auto& p = page();
        click_item(p.ListBox2, "P213");
        click(p.BitBtn2);
        QVERIFY(p.Color95Button8->isVisible());
        click(p.Color95Button8);
        QVERIFY(fconditions->isVisible());
        // The dialog belongs to the main window, which Qt counts as active along with it.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(fconditions));
        QCOMPARE(items(fconditions->ui.ListBox1),
                 QStringList({"General position:", "h=0,  k=0,  l=2n", "h=0,  l=0,  k=2n", "k=0,  l=0,  h=2n"}));
        QApplication::setActiveWindow(form1);
        QVERIFY(QTest::qWaitForWindowActive(form1));
        click_item(p.ListBox2, "I23");
        click(p.BitBtn2);
        click(p.Color95Button8);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(fconditions));
        QCOMPARE(items(fconditions->ui.ListBox1), QStringList({"Bravais lattice:", "h+k+l=2n", "  ", "No condition"}));
        QVERIFY(w.svc.errors.isEmpty());
    }

    // "Calc." takes the cell its system allows: tied lengths follow a, tied angles are fixed
    // or, rhombohedral, follow alpha, whatever the silver boxes held; they show what is taken.
    void calc_takes_the_cell_its_system_ties() {
        using Boxes = std::array<const char*, 6>;  // nullptr: the box left as it is
        struct Step {
            const char* system;
            Boxes typed;
        };
        const TCell rhombohedral{5.1284, 5.1284, 5.1284, 55.287, 55.287, 55.287};
        const struct {
            const char* name;
            std::vector<Step> steps;
            TCell taken;
            int lines;  // 0: not counted
        } cases[] = {
            {"rhombohedral, beta and gamma empty",
             {{"Rhombo.", {"5.1284", nullptr, nullptr, "55.287", nullptr, nullptr}}}, rhombohedral, 0},
            {"rhombohedral after a hexagonal cell",
             {{"Hexa.", {"4.9134", nullptr, "5.4052", nullptr, nullptr, nullptr}},
              {"Rhombo.", {"5.1284", nullptr, nullptr, "55.287", nullptr, nullptr}}},
             rhombohedral, 0},
            {"rhombohedral, beta and gamma typed otherwise",
             {{"Rhombo.", {"5.1284", "6", "7", "55.287", "80", "100"}}}, rhombohedral, 0},
            // a = 4, 20 to 80 degrees at 1.5418: h2+k2+l2 = 1..6 and 8..11, ten lines
            {"cubic, b typed", {{"Cubic", {"4", nullptr, nullptr, nullptr, nullptr, nullptr}},
                                {nullptr, {nullptr, "4.5", nullptr, nullptr, nullptr, nullptr}}},
             {4, 4, 4, 90, 90, 90}, 10},
            {"cubic, an angle typed", {{"Cubic", {"4", nullptr, nullptr, nullptr, "95", nullptr}}}, {4, 4, 4, 90, 90, 90}, 10},
            {"hexagonal, gamma typed", {{"Hexa.", {"4.9134", "5", "5.4052", "90", "90", "90"}}},
             {4.9134, 4.9134, 5.4052, 90, 90, 120}, 0},
            {"monoclinic, alpha typed", {{"Monoc.", {"5.1", "6.2", "7.3", "80", "101.5", nullptr}}},
             {5.1, 6.2, 7.3, 90, 101.5, 90}, 0},
        };
        for (const auto& c : cases) {
            World w;
            for (const char* f : {"C.pos", "H.pos", "R.pos", "M.pos"}) copy_pos(w, f);
            w.start();
            show_main_window();
            auto& p = page();
            click(p.Color95Button15);
            form1->ui.edit7->setText("1.5418");
            form1->ui.Edit30->setText("20");
            form1->ui.Edit31->setText("80");
            QLineEdit* boxes[6] = {p.edit1, p.edit2, p.edit3, p.edit4, p.edit5, p.edit6};
            for (const Step& step : c.steps) {
                if (step.system) {
                    click_item(p.ListBox1, step.system);
                    click_item(p.ListBox2, "No ext.");
                }
                for (int i = 0; i < 6; ++i) {
                    if (!step.typed[i]) continue;
                    boxes[i]->setFocus(Qt::MouseFocusReason);
                    boxes[i]->selectAll();
                    QTest::keyClicks(boxes[i], step.typed[i]);
                }
                click(p.BitBtn2);
            }
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
            const TCell& t = c.taken;
            const double taken[6] = {t.a, t.b, t.c, t.alpha, t.beta, t.gamma};
            const double held[6] = {crystal.cell.a, crystal.cell.b, crystal.cell.c,
                                    crystal.cell.alpha, crystal.cell.beta, crystal.cell.gamma};
            for (int i = 0; i < 6; ++i) {
                QVERIFY2(held[i] == taken[i], c.name);
                double shown = 0;
                QVERIFY2(convert_real(boxes[i]->text().toStdString(), shown) == 0 && shown == taken[i], c.name);
            }
            QVERIFY2(calc_refl.calc_count > 0, c.name);
            if (c.lines > 0) QVERIFY2(calc_refl.calc_count == c.lines, c.name);
            // Every line is a line of the cell taken: its d is the one its h k l give there.
            constexpr double rad = 3.14159265358979323846 / 180;
            const test::Matrix3 gs = test::inverse_metric(t.a, t.b, t.c, std::cos(t.alpha * rad),
                                                          std::cos(t.beta * rad), std::cos(t.gamma * rad));
            for (int i = 1; i <= calc_refl.calc_count; ++i) {
                const double d = 1 / std::sqrt(test::inv_d2(gs, calc_refl.calc_h[i], calc_refl.calc_k[i], calc_refl.calc_l[i]));
                QVERIFY2(std::fabs(calc_refl.calc_d[i] - d) < 2e-5 * d,
                         qPrintable(QString("%1: line %2").arg(c.name).arg(i)));
            }
        }
    }

    void calc_stops_at_a_bad_number_and_goes_on_past_an_empty_box() {
        World w;
        cubic_example(w);
        auto& p = page();
        click(p.BitBtn2);
        QCOMPARE(calc_refl.calc_count, int16_t(4));

        // a taken, the wavelength refused: nothing is generated from the half-read page
        p.edit1->setText("5");
        form1->ui.edit7->setText("1.5x");
        click(p.BitBtn2);
        QCOMPARE(w.svc.errors, QStringList{"Error on lambda"});
        QCOMPARE(crystal.cell_initial, (TCell{4, 4, 4, 90, 90, 90}));
        QCOMPARE(calc_refl.calc_count, int16_t(4));
        QCOMPARE(grid_row(1)[1], QString(" 4.0000"));
        QCOMPARE(p.edit2->text(), QString("4"));  // a refused page ties no box either
        p.edit1->setText("4");
        form1->ui.edit7->setText("1.5418");
        click(p.BitBtn2);

        // an empty box stops the reading silently: the held cell and wavelength are used
        w.svc.errors.clear();
        p.edit1->clear();
        form1->ui.edit7->setText("0.7");
        click(p.BitBtn2);
        QVERIFY(w.svc.errors.isEmpty());
        QCOMPARE(work_values.work_lambda, 1.5418);
        QCOMPARE(calc_refl.calc_count, int16_t(4));
        QCOMPARE(grid_row(1)[2], QString(" 22.224"));

        // a refused generation leaves no list of other inputs, on the page either
        p.edit1->setText("4");
        p.ListBox2->clearSelection();
        click(p.BitBtn2);
        QCOMPARE(w.svc.errors, QStringList{"No space group!"});
        QCOMPARE(calc_refl.calc_count, int16_t(0));
        QCOMPARE(grid_row(1)[1], QString());
    }

    // Values no measurement can have, and a reversed range, are refused with the box's
    // message and the reason: the data, the list and the pairs stay as they were.
    void calc_refuses_values_no_measurement_can_have() {
        const struct {
            QLineEdit* (*box)();
            const char* text;
            QString message;
            const char* system = nullptr;  // chosen after the cubic list, when not cubic
        } cases[] = {
            {[] { return form1->ui.Edit30; }, "60", range_msg::kNotIncreasing},  // 60 to 50
            {[] { return form1->ui.Edit31; }, "190", "Error on theta_max\nAn angle limit must lie from 0 to 180 degrees 2-theta."},
            {[] { return form1->ui.edit7; }, "-1.5418", "Error on lambda\nThe wavelength must be greater than 0."},
            {[] { return page().edit1; }, "-4", "Error on a\nA cell length must be greater than 0."},
            {[] { return page().edit6; }, "200", "Error on gamma\nA cell angle must lie between 0 and 180 degrees.", "Tricl."},
        };
        for (const auto& c : cases) {
            World w;
            copy_pos(w, "T.pos");
            cubic_example(w);
            auto& p = page();
            click(p.BitBtn2);
            QCOMPARE(calc_refl.calc_count, int16_t(4));
            if (c.system) click_item(p.ListBox1, c.system);
            const TCrystal crystal_before = crystal;
            const TWorkValues values_before = work_values;
            selection.sel_count = 2;
            c.box()->setText(c.text);
            click(p.BitBtn2);
            QCOMPARE(w.svc.errors, QStringList{c.message});
            QVERIFY(crystal == crystal_before);
            QVERIFY(work_values == values_before);
            QCOMPARE(calc_refl.calc_count, int16_t(4));
            QCOMPARE(grid_row(1)[2], QString(" 22.224"));
            QCOMPARE(selection.sel_count, 2);
        }
    }

    void erase_and_the_wavelength_box_drop_the_reflections() {
        World w;
        cubic_example(w);
        auto& p = page();
        click(p.BitBtn2);
        click(p.Color95Button7);
        QCOMPARE(calc_refl.calc_count, int16_t(0));
        QCOMPARE(grid_row(0)[0], QString());
        QCOMPARE(grid_row(1)[1], QString());

        click(p.BitBtn2);
        selection.sel_count = 1;
        std::vector<PlotCanvas::Stroke> strokes;
        form6->ui.Image1->canvas.recording = &strokes;
        form1->ui.edit7->setFocus(Qt::MouseFocusReason);
        form6->ui.Image1->canvas.recording = nullptr;
        QCOMPARE(calc_refl.calc_count, int16_t(0));
        QCOMPARE(grid_row(1)[1], QString());
        QCOMPARE(selection.sel_count, 1);  // the pairs stay
        // The Diagram drops the green lines with them.
        QVERIFY(!strokes.empty());
        for (const PlotCanvas::Stroke& s : strokes) QVERIFY(s.colour != QColor(0, 128, 0));
    }

    // Entering the a box starts a new cell: its grids empty, and the lines of the old cell go with
    // them (they would be paired as the new cell's); the pairs stay, the Diagram drops its lines.
    void the_a_box_drops_the_reflections_of_the_old_cell() {
        World w;
        cubic_example(w);
        auto& p = page();
        click(p.BitBtn2);
        QCOMPARE(calc_refl.calc_count, int16_t(4));
        selection.sel_count = 1;
        std::vector<PlotCanvas::Stroke> strokes;
        form6->ui.Image1->canvas.recording = &strokes;
        p.edit1->setFocus(Qt::MouseFocusReason);
        form6->ui.Image1->canvas.recording = nullptr;
        QCOMPARE(calc_refl.calc_count, int16_t(0));
        QCOMPARE(selection.sel_count, 1);
        QVERIFY(!strokes.empty());
        for (const PlotCanvas::Stroke& s : strokes) QVERIFY(s.colour != QColor(0, 128, 0));
        p.edit1->selectAll();
        QTest::keyClicks(p.edit1, "4.3");
        QTest::keyClick(p.edit1, Qt::Key_Tab);
        QCOMPARE(crystal.cell.a, 4.3);
        QCOMPARE(calc_refl.calc_count, int16_t(0));
    }

    // "Save" reads the page as "Calc." does: a cell, system or space group it takes that the lines
    // were not made of makes them again, or leaves none when the page gives none.
    void saving_leaves_the_lines_of_the_page_it_read() {
        World w;
        copy_pos(w, "Q.pos");
        cubic_example(w);
        auto& p = page();
        click(p.BitBtn2);
        const TCalcReflections of_four = calc_refl;
        p.edit1->setText("4.5");  // not entered: the lines stay until the page is read
        click(p.Color95Button6);  // its dialog cancelled
        QCOMPARE(crystal.cell.a, 4.5);
        const TCalcReflections saved = calc_refl;
        QVERIFY(!(saved == of_four));
        click(p.BitBtn2);
        QVERIFY(calc_refl == saved);  // what "Calc." makes of the same page
        QVERIFY(w.svc.errors.isEmpty());

        click_item(p.ListBox1, "Tetra.");  // its groups, none chosen
        click(p.Color95Button6);
        QCOMPARE(crystal.space_group, std::string());
        QCOMPARE(w.svc.errors, QStringList{"No space group!"});
        QCOMPARE(calc_refl.calc_count, int16_t(0));
    }

    // Compute starts from the cell in the working data: the refinement page's start boxes show
    // it as soon as a cell box or a reading of the page has stored it.
    void the_start_cell_shows_what_compute_starts_from() {
        World w;
        cubic_example(w);
        auto& p = page();
        click(p.BitBtn2);
        QCOMPARE(form1->page4.Edit8->text(), QString("   4.0000"));
        p.edit1->setFocus(Qt::MouseFocusReason);
        p.edit1->selectAll();
        QTest::keyClicks(p.edit1, "4.3");
        QTest::keyClick(p.edit1, Qt::Key_Tab);
        QCOMPARE(crystal.cell.a, 4.3);
        QCOMPARE(form1->page4.Edit8->text(), QString("   4.3000"));

        // "Save" takes the page as "Calc." does, b with a.
        p.edit1->setText("4.5");
        click(p.Color95Button6);  // its dialog cancelled
        QCOMPARE(crystal.cell.b, 4.5);
        QCOMPARE(form1->page4.Edit9->text(), QString("   4.5000"));
    }

    void switching_pages_after_calc_keeps_the_reflections() {
        World w;
        cubic_example(w);
        auto& p = page();
        p.BitBtn2->setFocus(Qt::MouseFocusReason);
        click(p.BitBtn2);
        QCOMPARE(calc_refl.calc_count, int16_t(4));
        // Hiding the page takes the focus off "Calc." and Qt hands it on as if by Tab: that is
        // not the user entering the wavelength box.
        auto* tabs = form1->ui.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(form1->ui.PageControl1->currentWidget(), form1->TabSheet3);
        QCOMPARE(calc_refl.calc_count, int16_t(4));
        QCOMPARE(form1->page3.StringGrid5->item(0, 0) != nullptr, true);
    }

    void a_saved_cell_imports_the_same() {
        World w;
        copy_pos(w, "Q.pos");
        w.start();
        show_main_window();
        auto& p = page();
        click(p.Color95Button15);
        click_item(p.ListBox1, "Tetra.");
        click_item(p.ListBox2, "P4/MMM");
        set_boxes({"4.2", "4.2", "6.1234", "90", "90", "90"}, "1.54056", "10", "80");
        crystal.work_title = "Tetragonal test";

        w.svc.dialog_results.push_back(chosen(w.dir() / "cell"));
        click(p.Color95Button6);
        QCOMPARE(w.svc.dialogs_seen.back().filter, QString("TORVAN Format (*.cry)"));
        const fs::path file = w.dir() / "cell.cry";
        QCOMPARE(file_text(file), std::string("Tetragonal test\r\nQUAD\r\nP4/MMM\r\n"
                                              "    4.2000    4.2000    6.1234   90.0000   90.0000   90.0000\r\n"));
        QCOMPARE(crystal.cell_file_name, file.string());
        QCOMPARE(p.Label22->text(), QString("Calculated pattern (cell.cry)"));
        QCOMPARE(p.Label22->x(), 10);
        QVERIFY(w.svc.questions.isEmpty());

        // another cell on the page, then the file back
        set_boxes({"5", "5", "5", "90", "90", "90"}, "1.54056", "10", "80");
        p.ListBox1->clearSelection();
        crystal = TCrystal{};
        w.svc.dialog_results.push_back(chosen(file));
        form1->ui.TORVANFilecry1->trigger();
        QCOMPARE(w.svc.dialogs_seen.back().filter_index, 1);
        QCOMPARE(w.svc.dialogs_seen.back().file_name, QString());
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join('\n')));
        QCOMPARE(crystal.cell, (TCell{4.2, 4.2, 6.1234, 90, 90, 90}));
        QCOMPARE(crystal.cell_initial, crystal.cell);
        QCOMPARE(crystal.system_code, std::string("QUAD"));
        QCOMPARE(crystal.space_group, std::string("P4/MMM"));
        QCOMPARE(crystal.work_title, std::string("Tetragonal test"));
        QCOMPARE(selected(p.ListBox1), QString("Tetra."));
        QCOMPARE(selected(p.ListBox2), QString("P4/MMM"));
        QCOMPARE(p.edit3->text(), QString("  6.1234"));
        QVERIFY(calc_refl.calc_count > 0);
        QCOMPARE(p.Label22->text(), QString("Calc. diagram (cell.cry)"));
        const QStringList cut = cut_captions(form1->TabSheet2);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // A cell of a system whose space-group file is missing: the file's message, then the cell
    // shown whole; the lists and the data agree, and Calc. and Save go on from the new cell.
    void a_cell_without_its_group_file_is_shown_whole() {
        World w;
        cubic_example(w);
        auto& p = page();
        click(p.BitBtn2);
        QCOMPARE(calc_refl.calc_count, int16_t(4));
        const fs::path file = w.dir() / "tetra.cry";
        write_file(file, "Tetragonal test\r\nQUAD\r\nP4/MMM\r\n4.2 4.2 6.1234 90 90 90\r\n");
        w.svc.dialog_results.push_back(chosen(file));
        form1->ui.TORVANFilecry1->trigger();
        QCOMPARE(w.svc.errors.value(0), "File not found: " + QString::fromStdString((w.dir() / "Q.pos").string()));
        QCOMPARE(w.svc.errors.value(1), QString("No space group!"));  // nothing to generate with
        QCOMPARE(w.svc.errors.size(), 2);
        QCOMPARE(p.edit1->text(), QString("  4.2000"));
        QCOMPARE(p.edit3->text(), QString("  6.1234"));
        QCOMPARE(selected(p.ListBox1), QString("Tetra."));
        QCOMPARE(items(p.ListBox2), QStringList());
        QCOMPARE(crystal.system_code, std::string("QUAD"));
        QCOMPARE(crystal.space_group, std::string());
        QCOMPARE(crystal.cell, (TCell{4.2, 4.2, 6.1234, 90, 90, 90}));
        QCOMPARE(crystal.work_title, std::string("Tetragonal test"));
        QCOMPARE(p.Label22->text(), QString("Calc. diagram (tetra.cry)"));

        // Calc. and Save read the boxes back: the imported cell, not the old one.
        w.svc.errors.clear();
        click(p.BitBtn2);
        QCOMPARE(w.svc.errors, QStringList{"No space group!"});
        QCOMPARE(crystal.cell, (TCell{4.2, 4.2, 6.1234, 90, 90, 90}));
        w.svc.dialog_results.push_back(chosen(w.dir() / "again"));
        click(p.Color95Button6);
        QCOMPARE(file_text(w.dir() / "again.cry"), std::string("Tetragonal test\r\nQUAD\r\n\r\n"
                                                               "    4.2000    4.2000    6.1234   90.0000   90.0000   90.0000\r\n"));

        // A system clicked without its file: the same message, the list empty, the ties set.
        w.svc.errors.clear();
        click_item(p.ListBox1, "Hexa.");
        QCOMPARE(w.svc.errors, QStringList{"File not found: " + QString::fromStdString((w.dir() / "H.pos").string())});
        QCOMPARE(items(p.ListBox2), QStringList());
        QCOMPARE(p.edit6->text(), QString("120"));
    }

    void cancelled_or_refused_commands_change_nothing() {
        World w;
        cubic_example(w);
        auto& p = page();
        click(p.BitBtn2);
        const TCrystal before = crystal;
        const TCalcReflections list = calc_refl;

        // import cancelled: the pairs are forgotten, nothing else
        selection.sel_count = 3;
        form1->ui.CSIformt1->trigger();
        QCOMPARE(selection.sel_count, 0);
        QVERIFY(crystal == before);
        QVERIFY(calc_refl == list);
        QCOMPARE(p.edit1->text(), QString("4"));

        // save: a zero value asks nothing, and says so once (the lines of the cell read go);
        // cancelled writes nothing
        p.edit1->setText("0");
        click(p.Color95Button6);
        QCOMPARE(w.svc.errors, QStringList{"No cell parameters!"});
        QCOMPARE(calc_refl.calc_count, int16_t(0));
        QVERIFY(w.svc.dialogs_seen.size() == 1);  // the import's only
        p.edit1->setText("4");
        click(p.Color95Button6);
        QCOMPARE(w.svc.dialogs_seen.size(), std::size_t(2));
        QVERIFY(!fs::exists(w.dir() / "cell.cry"));

        // an existing file: only Yes replaces it
        const fs::path file = w.dir() / "cell.cry";
        write_file(file, "old");
        for (Answer a : {Answer::no, Answer::cancel}) {
            w.svc.answers.push_back(a);
            w.svc.dialog_results.push_back(chosen(file));
            click(p.Color95Button6);
            QCOMPARE(file_text(file), std::string("old"));
            QCOMPARE(crystal.cell_file_name, std::string());
        }
        QCOMPARE(w.svc.questions.size(), 2);
        QCOMPARE(w.svc.questions[0], QString("This file already exists. Do you want to continue?"));
        w.svc.answers.push_back(Answer::yes);
        w.svc.dialog_results.push_back(chosen(file));
        click(p.Color95Button6);
        QCOMPARE(file_text(file), std::string("\r\nCUBI\r\nNo ext.\r\n"
                                              "    4.0000    4.0000    4.0000   90.0000   90.0000   90.0000\r\n"));
    }

    void a_failed_write_leaves_the_old_file() {
        World w;
        cubic_example(w);
        const fs::path file = w.dir() / "cell.cry";
        write_file(file, "old cell");
        w.svc.answers.push_back(Answer::yes);
        w.svc.dialog_results.push_back(chosen(file));
        // Files may not grow past 4 bytes while the cell is saved: the write fails half-way.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit tiny = old;
        tiny.rlim_cur = 4;
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tiny);
        click(page().Color95Button6);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);

        QCOMPARE(w.svc.errors.size(), 1);
        QVERIFY2(w.svc.errors[0].startsWith("The cell file " + QString::fromStdString(file.string()) +
                                            " could not be written; a file of that name was left as it was."),
                 qPrintable(w.svc.errors[0]));
        QCOMPARE(file_text(file), std::string("old cell"));
        QCOMPARE(crystal.cell_file_name, std::string());
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(w.dir())) ++files;
        QCOMPARE(files, 2);  // C.pos and the old file: no temporary left behind
    }

    void an_ics_symbol_is_found_without_regard_to_case_and_blanks() {
        World w;
        copy_pos(w, "H.pos");
        w.start();
        show_main_window();
        auto& p = page();
        click(p.Color95Button15);
        form1->ui.edit7->setText("1.54056");
        form1->ui.Edit31->setText("60");
        work_values.work_lambda = 1.54056;
        work_values.angle_max = 60;
        const std::string cell = "CELL a=3.2094(1) b=3.2094(1) c=5.2108(2) A=90. B=90. G=120.\r\n";
        write_file(w.dir() / "mg.ics", "TITL Magnesium\r\n" + cell + "SGR  P 63/m m c (194)\r\n");
        w.svc.dialog_results.push_back(chosen(w.dir() / "mg.ics"));
        form1->PopupMenu2->findChild<QAction*>("ICSDFormat1")->trigger();
        QCOMPARE(w.svc.dialogs_seen.back().filter, QString("Torvan Format (*.cry);;ICSD Format (*.ics)"));
        QCOMPARE(w.svc.dialogs_seen.back().filter_index, 2);
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join('\n')));
        QCOMPARE(selected(p.ListBox1), QString("Hexa."));
        QCOMPARE(selected(p.ListBox2), QString("P63/MMC"));
        QCOMPARE(crystal.space_group, std::string("P63/MMC"));
        QCOMPARE(crystal.work_title, std::string(" Magnesium"));
        QCOMPARE(p.edit6->text(), QString("120.0000"));
        QVERIFY(calc_refl.calc_count > 0);

        // an unknown symbol: "No ext.", and the user is told
        write_file(w.dir() / "x.ics", "TITL X\r\n" + cell + "SGR  P 63/x y z (999)\r\n");
        w.svc.dialog_results.push_back(chosen(w.dir() / "x.ics"));
        form1->ui.CSIformt1->trigger();
        QCOMPARE(w.svc.dialogs_seen.back().file_name, QString::fromStdString((w.dir() / "mg.ics").string()));
        QCOMPARE(w.svc.errors.size(), 1);
        QVERIFY2(w.svc.errors[0].contains("P63/xyz") && w.svc.errors[0].contains("No ext."), qPrintable(w.svc.errors[0]));
        QCOMPARE(selected(p.ListBox2), QString("No ext."));
        QCOMPARE(crystal.space_group, std::string("No ext."));

        // a file that gives no cell, empty or with a title and a symbol: said, and the title,
        // the symbol, the cell and the list stay
        const TCrystal before = crystal;
        const int calc_before = calc_refl.calc_count;
        const float d_before = calc_refl.calc_d[1];
        for (const char* text : {"", "TITL Sodium chloride\r\nSGR  F m -3 m (225)\r\n"}) {
            write_file(w.dir() / "nocell.ics", text);
            w.svc.dialog_results.push_back(chosen(w.dir() / "nocell.ics"));
            form1->ui.CSIformt1->trigger();
            QCOMPARE(w.svc.errors.last(), QString("No cell found in nocell.ics: it needs a CELL record before its SGR record."));
            QVERIFY(crystal == before);
            QCOMPARE(selected(p.ListBox2), QString("No ext."));
            QCOMPARE(calc_refl.calc_count, calc_before);
            QCOMPARE(calc_refl.calc_d[1], d_before);
        }
    }

    void a_long_file_name_stays_inside_the_grid_panel() {
        World w;
        copy_pos(w, "C.pos");
        w.start();
        show_main_window();
        click(page().Color95Button15);
        const fs::path file = w.dir() / (std::string(120, 'n') + ".cry");
        write_file(file, "<b>title</b>\r\nCUBI\r\nPM-3M\r\n4 4 4 90 90 90\r\n");
        w.svc.dialog_results.push_back(chosen(file));
        form1->ui.TORVANFilecry1->trigger();
        QLabel* l = page().Label22;
        QVERIFY(l->text().startsWith("Calc. diagram (nnn"));
        QVERIFY(l->x() >= 0);
        QVERIFY(l->geometry().right() < page().Panel3->width());
        QCOMPARE(l->textFormat(), Qt::PlainText);
        // no wavelength yet: the cell is shown, nothing generated
        QCOMPARE(w.svc.errors, QStringList{"Lambda or Angle limits not defined. Type the values and press Calc. button"});
        QCOMPARE(page().edit1->text(), QString("  4.0000"));
        QCOMPARE(calc_refl.calc_count, int16_t(0));
        QCOMPARE(crystal.work_title, std::string("<b>title</b>"));
    }
};

TORVAN_UI_TEST(CellPageTest);

}  // namespace torvan::uitest

#include "test_cell_page.moc"
