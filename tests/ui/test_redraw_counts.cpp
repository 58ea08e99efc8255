// A command draws each plot and paints each list once at most, with the Diagram and the peak
// window both shown as the user has them: the peak window opened from page 1, then the main
// window taken again. A list whose header or row count changes lays itself out before its one
// paint, and a list the command leaves as it was is not painted at all.
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <filesystem>
#include <functional>
#include <map>

#include "diagram_window.h"
#include "harness.h"
#include "peak_window.h"
#include "plot_scene.h"
#include "profile_files.h"
#include "radio_group.h"
#include "routines.h"

namespace torvan::uitest {
namespace {

namespace fs = std::filesystem;

// Paints of each list's cells and of its header, named "window:list" and "window:list header".
class ListPaints final : public QObject {
public:
    ListPaints() {
        for (QWidget* window : {static_cast<QWidget*>(form1), static_cast<QWidget*>(Form7)})
            for (QTableWidget* t : window->findChildren<QTableWidget*>()) {
                const QString name = window->objectName() + ":" + t->objectName();
                watch(t->viewport(), name);
                watch(t->horizontalHeader()->viewport(), name + " header");
            }
    }
    std::map<QString, int> counts;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++counts[names_[o]];
        return false;
    }

private:
    void watch(QWidget* w, const QString& name) {
        names_[w] = name;
        w->installEventFilter(this);
    }
    std::map<QObject*, QString> names_;
};

// Three peaks found by the peak window's search in a profile, a cubic cell's lines paired with
// them by automatic selection and refined, both plots shown and the search panel open.
void three_refined_pairs(World& w) {
    fs::copy_file(fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups/C.pos", w.dir() / "C.pos");
    w.start();
    form1->show();
    work_values.work_lambda = 1.5418;
    work_values.angle_min = work_values.full_angle_min = 10;
    work_values.angle_max = work_values.full_angle_max = 70;
    set_three_peak_profile();
    profile.profile_lambda = 1.5418;
    // In a file of its own, which "Change" and re-Draw read again.
    const fs::path scan = w.dir() / "scan.raw";
    write_bruker_profile(scan);
    profile.profile_file_name = scan.string();
    show_current_values();
    // The cell from a file, as the menu takes it: the page shows it, so re-Draw reads it back.
    const fs::path cell = w.dir() / "cubic.cry";
    std::ofstream(cell, std::ios::binary) << "cubic\r\nCUBI\r\nNo ext.\r\n4.44 4.44 4.44 90 90 90\r\n";
    w.svc.dialog_results.push_back(chosen(cell));
    form1->ui.TORVANFilecry1->trigger();
    QCOMPARE(calc_refl.calc_count, int16_t(9));

    // The peak window from page 1: it comes up in front and the Diagram goes.
    QTest::mouseClick(form1->page1.Color95Button2, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(Form7));
    QVERIFY(!form6->isVisible());
    Form7->ui.PeakSearch1->trigger();
    QTest::mouseClick(Form7->ui.BitBtn1, Qt::LeftButton);  // "Search"
    QCOMPARE(peaks.peak_count, 3);

    form1->page3.Edit26->setText("0.400");
    QTest::mouseClick(form1->page3.Color95Button9, Qt::LeftButton);  // automatic selection
    QCOMPARE(selection.sel_count, 3);
    form1->page4.CheckBox1->setChecked(true);
    QTest::mouseClick(form1->page4.Color95Button10, Qt::LeftButton);  // Compute
    QVERIFY2(refine_state.result.has_value(), qPrintable(w.svc.errors.join("; ")));

    // The main window taken again shows the Diagram beside the peak window.
    form1->activateWindow();
    QTRY_VERIFY(form6->isVisible());
    QVERIFY(Form7->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(form6));
    QVERIFY(w.svc.errors.isEmpty());
}

}  // namespace

class RedrawCountTest : public QObject {
    Q_OBJECT
private slots:
    void a_command_draws_each_plot_and_paints_each_list_once() {
        const struct Command {
            const char* name;
            std::function<QWidget*()> page;  // the main window's page the user clicks on
            std::function<void()> run;
            int peak_pictures;      // the peak window shows something new: its picture once
            const char* changed;    // a list shown that the command changes: painted once
            const char* unchanged;  // a list shown that the command leaves as it was: not painted
        } commands[] = {
            {"Exchange", [] { return form1->TabSheet4; },
             [] { QTest::mouseClick(form1->page4.Color95Button11, Qt::LeftButton); }, 0, "Tform1:StringGrid8", nullptr},
            {"Restore", [] { return form1->TabSheet4; },
             [] { QTest::mouseClick(form1->page4.Color95Button12, Qt::LeftButton); }, 0, "Tform1:StringGrid8",
             "TForm7:StringGrid2"},
            {"the theta/2-theta switch", [] { return form1->TabSheet1; },
             [] { radio_item(form1->page1.radiogroup1, 0)->click(); }, 1, "TForm7:StringGrid2 header", nullptr},
            {"automatic selection", [] { return form1->TabSheet3; },
             [] { QTest::mouseClick(form1->page3.Color95Button9, Qt::LeftButton); }, 0, "Tform1:StringGrid3",
             "TForm7:StringGrid2"},
            {"Search", [] { return form1->TabSheet4; },
             [] { QTest::mouseClick(Form7->ui.BitBtn1, Qt::LeftButton); }, 1, "TForm7:StringGrid2", nullptr},
            {"Change", [] { return form1->TabSheet4; },
             [] {
                 form1->ui.Edit30->setText("12.00");
                 form1->ui.Edit31->setText("68.00");
                 QTest::mouseClick(form1->ui.BitBtn12, Qt::LeftButton);
             },
             1, "Tform1:StringGrid1", nullptr},
            {"re-Draw", [] { return form1->TabSheet4; },
             [] {
                 Form7->ui.Edit30->setText("12.00");
                 Form7->ui.Edit31->setText("68.00");
                 QTest::mouseClick(Form7->ui.BitBtn12, Qt::LeftButton);
             },
             1, "TForm7:StringGrid2", nullptr},
            {"Calc.", [] { return form1->TabSheet2; },
             [] { QTest::mouseClick(form1->page2.BitBtn2, Qt::LeftButton); }, 0, "Tform1:StringGrid1", "TForm7:StringGrid2"},
        };
        for (const Command& c : commands) {
            World w;
            three_refined_pairs(w);
            if (QTest::currentTestFailed()) return;
            form1->ui.PageControl1->setCurrentWidget(c.page());
            settle();
            PlotCanvas& diagram = form6->ui.Image1->canvas;
            PlotCanvas& pattern = Form7->ui.Image1->canvas;
            const int diagram_before = diagram.pictures, pattern_before = pattern.pictures;
            ListPaints paints;
            w.svc.answers.push_back(Answer::yes);  // "Change" and re-Draw ask before they drop peaks
            c.run();
            settle();
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(QString(c.name) + ": " + w.svc.errors.join("; ")));
            QVERIFY2(diagram.pictures - diagram_before == 1,
                     qPrintable(QString("%1 drew the Diagram %2 times").arg(c.name).arg(diagram.pictures - diagram_before)));
            QVERIFY2(pattern.pictures - pattern_before == c.peak_pictures,
                     qPrintable(QString("%1 drew the peak window's picture %2 times")
                                    .arg(c.name)
                                    .arg(pattern.pictures - pattern_before)));
            for (const auto& [list, n] : paints.counts)
                QVERIFY2(n <= 1, qPrintable(QString("%1 painted %2 %3 times").arg(c.name, list).arg(n)));
            QVERIFY2(paints.counts[c.changed] == 1,
                     qPrintable(QString("%1 painted %2 %3 times, not once").arg(c.name, c.changed).arg(paints.counts[c.changed])));
            if (c.unchanged)
                QVERIFY2(paints.counts[c.unchanged] == 0,
                         qPrintable(QString("%1 painted %2, which it leaves as it was").arg(c.name, c.unchanged)));
        }
    }
};

TORVAN_UI_TEST(RedrawCountTest);

}  // namespace torvan::uitest

#include "test_redraw_counts.moc"
