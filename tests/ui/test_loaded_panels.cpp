// Data loaded by any command is shown at once: the page's panels appear with it, without
// "Keyboard" first (page 1: the peak grid; page 2: the cell, its lists and the reflections).
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <fstream>
#include <functional>

#include "diagram_window.h"
#include "harness.h"
#include "label_text.h"
#include "lambda_window.h"
#include "plot_scene.h"
#include "peak_fixtures.h"
#include "peak_window.h"
#include "routines.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace {
namespace fs = std::filesystem;

// Binary mode writes the "\r\n" endings as given; the temporary stream closes the file at the end
// of the statement.
void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Finds the action by object name among the menu's children; a missing name gives null.
QAction* item(QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); }

// The page 1 controls that must appear once peaks are loaded.
std::vector<QWidget*> peak_panel() {
    auto& p = form1->page1;
    return {p.panel6, p.Color95Button3, p.Color95Button4};
}

// The page 2 controls that must appear once a cell is imported.
std::vector<QWidget*> cell_panels() {
    auto& p = form1->page2;
    return {p.Panel2, p.Panel3, p.Color95Button6, p.Color95Button7, p.Color95Button8};
}

// Names of the controls not shown on their page.
QStringList hidden(const std::vector<QWidget*>& controls, QWidget* page) {
    // isVisibleTo(page) judges visibility relative to the page, so the check holds whether or not
    // the page is current.
    QStringList out;
    for (QWidget* c : controls)
        if (!c->isVisibleTo(page)) out << c->objectName();
    return out;
}

// Paired with hidden to assert that, before any load, every listed control is hidden.
QStringList all(const std::vector<QWidget*>& controls) {
    QStringList out;
    for (QWidget* c : controls) out << c->objectName();
    return out;
}

// A Bruker .dif of two Cu peaks.
fs::path dif_file(const World& w) { return bruker_peak_file(w, "quartz.dif", 1.54056, {20.5, 30.25}); }

}  // namespace

class LoadedPanelsTest : public QObject {
    Q_OBJECT
private slots:
    // Eight commands, each run in a fresh World so one load cannot leave the panels shown for the
    // next.
    void every_peak_load_shows_the_grid() {
        const struct {
            const char* name;
            std::function<QAction*()> command;
        } commands[] = {
            {"File > Open > Peaks File > Bruker", [] { return form1->ui.SiemensFormatdif1; }},
            {"File > Open > Peaks File > XFIT", [] { return form1->ui.XFITFormat1; }},
            {"File > Open > Peaks File > WINFIT", [] { return form1->ui.WINFITFormatdat1; }},
            {"File > Open > Peaks File > Philips", [] { return form1->ui.PhilipsFormat2; }},
            {"pop-up Bruker", [] { return item(form1->PopupMenu1, "DiffracATfiledif1"); }},
            {"pop-up XFIT", [] { return item(form1->PopupMenu1, "XFITfiletxt1"); }},
            {"pop-up WINFIT", [] { return item(form1->PopupMenu1, "WINFITfiletxt1"); }},
            {"pop-up Philips", [] { return item(form1->PopupMenu1, "PhilipsFormatdi1"); }},
        };
        for (const auto& c : commands) {
            World w;
            w.start();
            // Before the load every peak-panel control is hidden.
            QCOMPARE(hidden(peak_panel(), form1->TabSheet1), all(peak_panel()));
            // A .dif is read as a .dif whatever the item: each command's own path to the grid.
            w.svc.dialog_results.push_back(chosen(dif_file(w)));
            c.command()->trigger();
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
            QCOMPARE(peaks.peak_count, 2);
            QVERIFY2(hidden(peak_panel(), form1->TabSheet1).isEmpty(), c.name);
            // Column 0, row 2 is the second peak, 30.25 shown with three decimals and a leading
            // space.
            QCOMPARE(VclGrid(form1->page1.StringGrid2).cells(0, 2), QString(" 30.250"));
        }
    }

    // A caption of erased data does not come back with data of another kind.
    void a_load_after_an_erase_names_only_what_it_loaded() {
        World w;
        w.start();
        // A profile and calculated reflections are set up so the diagram carries captions for both
        // before the erase.
        profile.profile_count = 600;
        profile.profile_lambda = 1.5418;
        profile.profile_file_name = "/data/quartz.raw";
        calc_refl.calc_count = 40;
        work_values.angle_min = 10;
        work_values.angle_max = 60;
        // Drawing the diagram gives Label1 the profile's file name without its directory.
        draw_diagram();
        QCOMPARE(full_text(form6->ui.Label1), QString("Observed profile: quartz.raw"));
        // Erase > All empties the profile, whose caption must not return after the peak load
        // below.
        form1->ui.All1->trigger();
        w.svc.dialog_results.push_back(chosen(dif_file(w)));
        form1->ui.SiemensFormatdif1->trigger();
        QVERIFY(w.svc.errors.isEmpty());
        QCOMPARE(full_text(form6->ui.Label2), QString("Measured reflections: quartz.dif"));
        // Either hidden or empty passes: in both cases no caption of the erased profile is shown.
        QVERIFY(!form6->ui.Label1->isVisibleTo(form6) || full_text(form6->ui.Label1).isEmpty());
        QVERIFY(!form6->ui.Label3->isVisibleTo(form6) || full_text(form6->ui.Label3).isEmpty());
        QVERIFY(!form1->ui.Panel21->isVisibleTo(form1));
    }

    // Page 1's grid title names the peak file only while its peaks are there.
    void the_peak_grid_title_names_no_erased_file() {
        // Three erase commands, each after its own fresh load of the same .dif.
        const struct {
            const char* what;
            std::function<void()> erase;
        } erases[] = {{"Erase > Peak data", [] { form1->ui.Peakdata1->trigger(); }},
                      {"Erase > All", [] { form1->ui.All1->trigger(); }},
                      {"page 1 Erase", [] { form1->page1.Color95Button3->click(); }}};
        for (const auto& e : erases) {
            World w;
            w.start();
            w.svc.dialog_results.push_back(chosen(dif_file(w)));
            form1->ui.SiemensFormatdif1->trigger();
            QLabel* title = form1->page1.Label6;
            // Before the erase the title names the loaded file.
            QCOMPARE(full_text(title), QString("Observed reflections (quartz.dif)"));
            e.erase();
            QVERIFY2(w.svc.errors.isEmpty(), e.what);
            // On failure the message carries the title actually shown.
            QVERIFY2(full_text(title) == "Measured reflections (2Theta)", qPrintable(e.what + (": " + full_text(title))));
        }
    }

    // A file without its radiation is loaded by the "Lambda missing" dialog's OK.
    void a_peak_file_completed_in_the_lambda_dialog_shows_the_grid() {
        World w;
        w.start();
        // An XFIT-style line with no radiation, so the load stops at the "Lambda missing" dialog.
        write_text(w.dir() / "scan.txt", "  Peak  Code    d-spacing   Th2      FWHM   \r\n"
                                         "  1  K1   12.345  0.0123   3.5512   0.2211  20.000   0.05  77\r\n");
        w.svc.dialog_results.push_back(chosen(w.dir() / "scan.txt"));
        item(form1->PopupMenu1, "XFITfiletxt1")->trigger();
        QVERIFY(flilambda->isVisible());
        // The dialog must be active before the clicks so they reach its list and button.
        QVERIFY(QTest::qWaitForWindowActive(flilambda));
        QListWidget* sources = flilambda->ui.ListBox3;
        const QListWidgetItem* cu = sources->findItems("Cu", Qt::MatchExactly).first();
        // Cu is chosen by clicking the centre of its row, as a user would.
        QTest::mouseClick(sources->viewport(), Qt::LeftButton, {}, sources->visualItemRect(cu).center());
        // BitBtn8 is the dialog's OK, which completes the pending load.
        QTest::mouseClick(flilambda->ui.BitBtn8, Qt::LeftButton);
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        QCOMPARE(peaks.peak_count, 1);
        QCOMPARE(hidden(peak_panel(), form1->TabSheet1), QStringList());
        // Row 1, column 0 shows the line's 20.000 in the grid's format.
        QCOMPARE(VclGrid(form1->page1.StringGrid2).cells(0, 1), QString(" 20.000"));
    }

    void a_peak_search_shows_the_grid() {
        World w;
        w.start();
        work_values.work_lambda = 1.5418;
        work_values.angle_min = work_values.full_angle_min = 10;
        work_values.angle_max = work_values.full_angle_max = 70;
        // Fixture profile with three peaks; the search below is expected to find all three.
        set_three_peak_profile();
        profile.profile_file_name = "/data/scan.raw";
        profile.profile_anode = "Cu";
        profile.profile_lambda = 1.5418;
        Form7->show();
        // The peak window is exposed before drawing so the pattern is drawn into a shown view.
        QVERIFY(QTest::qWaitForWindowExposed(Form7));
        draw_pattern();
        // The menu item opens the search panel; BitBtn1 then runs the search.
        Form7->ui.PeakSearch1->trigger();
        QTest::mouseClick(Form7->ui.BitBtn1, Qt::LeftButton);  // "Search"
        QCOMPARE(peaks.peak_count, 3);
        QCOMPARE(hidden(peak_panel(), form1->TabSheet1), QStringList());
        QVERIFY(!VclGrid(form1->page1.StringGrid2).cells(0, 3).isEmpty());
    }

    // Four commands, each with and without a wavelength and angle range: 8 runs.
    void every_cell_import_shows_the_cell_page() {
        const struct {
            const char* name;
            const char* file;
            std::function<QAction*()> command;
        } commands[] = {
            {"File > Open > Cell File > TORVAN", "cell.cry", [] { return form1->ui.TORVANFilecry1; }},
            {"File > Open > Cell File > ICSD", "cell.ics", [] { return form1->ui.CSIformt1; }},
            {"pop-up TORVAN", "cell.cry", [] { return item(form1->PopupMenu2, "TORVANFormatcry1"); }},
            {"pop-up ICSD", "cell.ics", [] { return item(form1->PopupMenu2, "ICSDFormat1"); }},
        };
        for (const auto& c : commands) {
            for (const bool limits : {true, false}) {
                World w;
                // The space-group file and both cell files are placed in the World's directory
                // before it starts.
                fs::copy_file(fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups/C.pos", w.dir() / "C.pos");
                write_text(w.dir() / "cell.cry", "LaB6\r\nCUBI\r\nPM-3M\r\n4.1569 4.1569 4.1569 90 90 90\r\n");
                write_text(w.dir() / "cell.ics",
                           "TITL LaB6\r\nCELL a=4.1569 b=4.1569 c=4.1569 A=90. B=90. G=90.\r\nSGR  P m -3 m (221)\r\n");
                w.start();
                QCOMPARE(hidden(cell_panels(), form1->TabSheet2), all(cell_panels()));
                // Wavelength and angle range let the import compute reflections; without them none
                // are computed, but the panels must show all the same.
                if (limits) {
                    work_values.work_lambda = 1.5418;
                    work_values.angle_min = work_values.full_angle_min = 20;
                    work_values.angle_max = work_values.full_angle_max = 50;
                }
                w.svc.dialog_results.push_back(chosen(w.dir() / c.file));
                c.command()->trigger();
                const QString what = QString(c.name) + (limits ? "" : ", without wavelength");
                QVERIFY2(hidden(cell_panels(), form1->TabSheet2).isEmpty(),
                         qPrintable(what + ": " + hidden(cell_panels(), form1->TabSheet2).join(", ")));
                QVERIFY2(form1->page2.ListBox2->isVisibleTo(form1->TabSheet2), qPrintable(what));
                // The cell edge is shown right-aligned with two leading spaces.
                QCOMPARE(form1->page2.edit1->text(), QString("  4.1569"));
                QCOMPARE(form1->page2.ListBox1->currentItem()->text(), QString("Cubic"));
                QCOMPARE(form1->page2.ListBox2->currentItem()->text(), QString("PM-3M"));
                // Reflections exist exactly when the limits were set.
                QCOMPARE(calc_refl.calc_count > 0, limits);
                if (limits) QVERIFY(!VclGrid(form1->page2.StringGrid1).cells(1, 1).isEmpty());
            }
        }
    }
};

TORVAN_UI_TEST(LoadedPanelsTest);

}  // namespace torvan::uitest

#include "test_loaded_panels.moc"
