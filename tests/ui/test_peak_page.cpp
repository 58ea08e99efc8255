// Page 1, "Measured reflections": its controls, the grid filled from the peak list, peaks
// typed into the grid (read back on the next cell selection), Erase and Save.
#include <QAbstractItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "harness.h"
#include "radio_group.h"
#include "routines.h"
#include "text_fit.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace {

Ui::TabSheet1Page& page() { return form1->page1; }
QTableWidget* grid() { return form1->page1.StringGrid2; }

QStringList grid_row(int row) {
    VclGrid g(grid());
    QStringList cells;
    for (int c = 0; c < 4; ++c) cells << g.cells(c, row);
    return cells;
}

void show_page() {
    form1->show();
    QApplication::setActiveWindow(form1);
    QVERIFY(QTest::qWaitForWindowActive(form1));
    form1->ui.PageControl1->setCurrentWidget(form1->TabSheet1);
    QTest::mouseClick(page().Color95Button14, Qt::LeftButton);  // "Keyboard"
}

// Types `text` into cell (col, row) as the user does: the cell's editor, then Tab, which
// moves to the next cell.
void type(int row, int col, const QString& text) {
    QTableWidget* t = grid();
    // The grid's row 0 holds the column captions, so grid row `row` is the table's row `row - 1`;
    // the same offset appears wherever a test addresses table rows directly.
    t->setCurrentCell(row - 1, col);
    t->edit(t->model()->index(row - 1, col));
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(e, "no cell editor");
    // Select-all then Backspace empties whatever the cell held, so the typed text replaces it;
    // with empty `text` the cell is left blank, which is how a peak is cleared.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    // Tab commits the editor and moves to the next cell, and that new selection is what makes the
    // page read the grid back into the peak list.
    QTest::keyClick(e, Qt::Key_Tab);
    // Lets queued work from the commit and the selection change finish before the caller checks
    // the list.
    QCoreApplication::processEvents();
}

// A file's list: angles and intensities with more decimals than the grid shows.
void file_peaks() {
    // Writes the globals directly, as loading a file would, without going through the grid.
    work_values.work_lambda = 1.54056;
    peaks.peak_count = 3;
    const double a[] = {21.23456, 35.98765, 40.5};
    const double i[] = {33.3333, 100, 7.25};
    for (int k = 1; k <= 3; ++k) {
        peaks.peak_angle[k] = a[k - 1];
        peaks.peak_intensity[k] = i[k - 1];
    }
    peaks.peak_lambda = 1.54056;
    // The 5..80 range is wider than anything the three peaks would give, so a test can tell
    // whether reading the grid reset the ranges.
    work_values.angle_min = work_values.full_angle_min = 5;  // a profile's range
    work_values.angle_max = work_values.full_angle_max = 80;
    // The grid shows these values with fewer decimals than they hold, so any read-back would round
    // them and the exact comparisons would fail.
    fill_peak_grid();
}

}  // namespace

// Each slot builds its own World and calls start() before touching form1, so no test depends on
// state left by another.
class PeakPageTest : public QObject {
    Q_OBJECT
private slots:
    void controls_at_start() {
        World w;
        w.start();
        auto& p = page();
        // One entry per button: its caption, its tool tip, and whether it is visible before
        // Keyboard is pressed.
        const struct {
            QPushButton* button;
            const char* caption;
            const char* hint;
            bool shown;
        } buttons[] = {{p.Color95Button14, "Keyboard", "Enter the measured Bragg angles by keyboard", true},
                       {p.Color95Button1, "File", "Get the measured Bragg angles from a file", true},
                       {p.Color95Button2, "Diagram", "Measure the Bragg angles on a diagram", true},
                       {p.Color95Button3, "Erase", "Delete the measured Bragg angles", false},
                       {p.Color95Button4, "Save", "Save the measured Bragg angles", false}};
        // Each button must lie right of the one before it, so the table's order is the order on
        // screen.
        int left = 0;
        for (const auto& b : buttons) {
            QCOMPARE(b.button->text(), QString(b.caption));
            QCOMPARE(b.button->toolTip(), QString(b.hint));
            // Visibility is taken relative to the page, so the check holds before form1 is ever
            // shown.
            QCOMPARE(b.button->isVisibleTo(form1->TabSheet1), b.shown);
            QCOMPARE(b.button->size(), QSize(89, 30));
            QCOMPARE(b.button->y(), 10);
            QVERIFY(b.button->x() > left);
            left = b.button->x();
        }
        QVERIFY(!p.panel6->isVisibleTo(form1->TabSheet1));
        QCOMPARE(p.panel6->size(), QSize(225, 321));
        QCOMPARE(p.panel6->property("helpContext").toInt(), 3);
        QCOMPARE(form1->TabSheet1->property("helpContext").toInt(), 4);
        QCOMPARE(p.Label6->text(), QString("Measured reflections (2theta)"));
        // With no peaks the grid has 100 rows; fill_peak_grid sizes it from the count instead.
        QCOMPARE(VclGrid(grid()).row_count(), 100);
        QCOMPARE(grid_row(0), QStringList({"2Theta", "Dhkl", "Area", "Nb."}));
        const int widths[] = {52, 52, 43, 20};
        for (int c = 0; c < 4; ++c) QCOMPARE(grid()->columnWidth(c), widths[c]);
        QVERIFY(grid()->tabKeyNavigation());
        QCOMPARE(p.Memo2->document()->blockCount(), 13);
        QVERIFY(p.Color95Button4->geometry().right() < p.Memo2->x());
        // The memo needs a real viewport width before its text can be measured.
        form1->show();
        const QString dashes(93, '-');  // the memo's rule stays on one line
        // Usable width is the viewport less the document margin on both sides, and the 93 dashes
        // must fit inside it.
        QVERIFY(p.Memo2->fontMetrics().horizontalAdvance(dashes) <=
                p.Memo2->viewport()->width() - 2 * p.Memo2->document()->documentMargin());

        // Keyboard reveals panel6 together with Erase and Save, which start hidden.
        QTest::mouseClick(p.Color95Button14, Qt::LeftButton);
        for (QWidget* shown : {static_cast<QWidget*>(p.panel6), static_cast<QWidget*>(p.Color95Button3),
                               static_cast<QWidget*>(p.Color95Button4)})
            QVERIFY(shown->isVisibleTo(form1->TabSheet1));
        QVERIFY(cut_captions(form1->TabSheet1).isEmpty());
    }

    // The worked example: 20 degrees at 1.54056 angstrom.
    void typed_angle_is_listed_with_its_d_spacing() {
        World w;
        w.start();
        show_page();
        // The wavelength is set before typing because reading the grid checks it first.
        form1->ui.edit7->setText("1.54056");
        type(1, 0, "20");
        // d = 1.54056 / (2 sin 10°) = 1.54056 / 0.34730 ≈ 4.4359. A typed angle gets intensity 100
        // and number 1.
        QCOMPARE(grid_row(1), QStringList({" 20.000", "  4.4359", "     100", "1"}));
        QCOMPARE(peaks.peak_count, 1);
        QCOMPARE(peaks.peak_angle[1], 20.0);
        QCOMPARE(peaks.peak_intensity[1], 100.0);
        QCOMPARE(peaks.peak_int_scale, 1.0);
        QCOMPARE(page().Label6->text(), QString("Measured reflections (2theta)"));
        // Reading the grid rewrites the wavelength box in its own format, with a leading blank.
        QCOMPARE(form1->ui.edit7->text(), QString(" 1.54056"));
        QCOMPARE(VclGrid(form1->page3.StringGrid4).cells(2, 1).trimmed(), QString("20.000"));  // page 3 lists it
        QVERIFY2(cut_grid_texts(grid()).isEmpty(), qPrintable(cut_grid_texts(grid()).join("; ")));
        QVERIFY(w.svc.errors.isEmpty());
    }

    void typed_angles_are_sorted_and_set_the_ranges() {
        World w;
        w.start();
        show_page();
        form1->ui.edit7->setText("1.54056");
        // Each Tab reads the grid: the rows are sorted as they come.
        type(1, 0, "30");
        type(2, 0, "20");
        // The last one left by a click on another cell, not by Tab.
        QTableWidget* t = grid();
        // The third angle is typed straight into the editor with no Tab; clicking a cell elsewhere
        // must still commit it and trigger the read.
        t->setCurrentCell(2, 0);
        t->edit(t->model()->index(2, 0));
        QTest::keyClicks(QApplication::focusWidget(), "40");
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(5, 2)).center());
        QCOMPARE(peaks.peak_count, 3);
        for (int i = 1; i <= 3; ++i) {
            // The sorted list is 20, 30, 40 for i = 1..3, and each row is renumbered 1..3.
            QCOMPARE(peaks.peak_angle[i], 10.0 + 10 * i);
            QCOMPARE(VclGrid(grid()).cells(3, i), QString::number(i));
        }
        // The ranges run 2 degrees beyond the extreme peaks: 20 − 2 = 18 and 40 + 2 = 42.
        QCOMPARE(work_values.angle_min, 18.0);
        QCOMPARE(work_values.full_angle_min, 18.0);
        QCOMPARE(work_values.angle_max, 42.0);
        QCOMPARE(work_values.full_angle_max, 42.0);
        QCOMPARE(form1->ui.Edit30->text(), QString("   18.00"));
        // Three peaks give 20 rows, the same as ten peaks do in grid_rows_follow_the_count.
        QCOMPARE(VclGrid(grid()).row_count(), 20);
    }

    void theta_mode_takes_half_angles() {
        World w;
        w.start();
        show_page();
        // Item 0 switches the page to theta; the grid then takes half angles, but the list still
        // stores 2-theta.
        radio_item(page().radiogroup1, 0)->click();
        form1->ui.edit7->setText("1.54056");
        type(1, 0, "10");
        QCOMPARE(peaks.peak_angle[1], 20.0);
        QCOMPARE(grid_row(0).first(), QString("Theta"));
        // Theta 10 is 2-theta 20, so d stays 4.4359, as in the 20-degree example.
        QCOMPARE(grid_row(1).mid(0, 2), QStringList({" 10.000", "  4.4359"}));
    }

    // A message stops the reading and keeps the list the user had.
    void typing_faults_keep_the_list() {
        const struct {
            const char* lambda;
            int row;
            const char* angle;
            QString message;
        } cases[] = {
            {"", 4, "50", "Error on Lambda"},
            {"0", 4, "50", "Type first the wavelength"},
            {"-1.5418", 4, "50", "Error on Lambda\nThe wavelength must be greater than 0."},
            {"1.54056", 5, "5O", "Error at  row,5"},
            // No d-spacing at 0 degrees; no peak beyond the half turn either.
            {"1.54056", 4, "0", "Error at  row,4\nA peak angle must lie between 0 and 180 degrees 2-theta."},
            {"1.54056", 4, "-20", "Error at  row,4\nA peak angle must lie between 0 and 180 degrees 2-theta."},
            {"1.54056", 4, "360", "Error at  row,4\nA peak angle must lie between 0 and 180 degrees 2-theta."},
        };
        // Every case starts from a fresh World that already holds the file's three peaks, so row 4
        // is the first empty row.
        for (const auto& c : cases) {
            World w;
            w.start();
            show_page();
            file_peaks();
            // A snapshot of the whole working data, compared afterwards, proves the failed read
            // changed nothing.
            const TWorkingData before = working_data;
            form1->ui.edit7->setText(c.lambda);
            type(c.row, 0, c.angle);
            // Exactly one message is raised, and its text must match.
            QCOMPARE(w.svc.errors, QStringList{c.message});
            QVERIFY(working_data == before);
        }
    }

    void a_501st_peak_is_refused() {
        World w;
        w.start();
        show_page();
        work_values.work_lambda = 1.5;
        // Filled to the limit, with angles 10.1 to 60.0.
        peaks.peak_count = 500;
        for (int i = 1; i <= 500; ++i) {
            peaks.peak_angle[i] = 10 + 0.1 * i;
            peaks.peak_intensity[i] = 100;
        }
        fill_peak_grid();
        // The grid has three rows beyond the count: 500 peaks give 503.
        QCOMPARE(VclGrid(grid()).row_count(), 503);
        type(501, 0, "80");
        QCOMPARE(w.svc.errors, QStringList{"Too many peaks (>500)"});
        QCOMPARE(peaks.peak_count, 500);
    }

    void grid_rows_follow_the_count() {
        World w;
        w.start();
        // 25 peaks give 28 rows, but 10 peaks give 20, not 13; the second pass also shows the grid
        // shrinking when the count drops.
        for (const auto& [count, rows] : {std::pair{25, 28}, std::pair{10, 20}}) {
            peaks.peak_count = count;
            for (int i = 1; i <= count; ++i) peaks.peak_angle[i] = 10 + i;
            fill_peak_grid();
            QCOMPARE(VclGrid(grid()).row_count(), rows);
        }
    }

    // Moving through a file's list reads nothing back: angles, intensities and the ranges
    // stay exact, and an empty wavelength box is no error.
    void selecting_cells_keeps_a_files_values() {
        World w;
        w.start();
        show_page();
        file_peaks();
        // An empty wavelength box would fail any read, so a missing error below means nothing was
        // read.
        form1->ui.edit7->clear();
        const TWorkingData before = working_data;
        // Rows 1..4 with columns 1, 2, 3, 0: the selection moves around without any cell being
        // edited.
        for (int r = 1; r <= 4; ++r) grid()->setCurrentCell(r - 1, r % 4);
        QVERIFY(working_data == before);
        QVERIFY(w.svc.errors.isEmpty());

        // One edited area: that cell alone is read; the other cells keep their peaks.
        form1->ui.edit7->setText(" 1.54056");
        // Only the edited area is taken: intensity 2 becomes 50 and angle 2 keeps all its
        // decimals.
        type(2, 2, "50");
        QCOMPARE(peaks.peak_count, 3);
        QCOMPARE(peaks.peak_angle[1], 21.23456);
        QCOMPARE(peaks.peak_angle[2], 35.98765);
        QCOMPARE(peaks.peak_intensity[1], 33.3333);
        QCOMPARE(peaks.peak_intensity[2], 50.0);
        QCOMPARE(peaks.peak_intensity[3], 7.25);
    }

    // Clearing every typed angle empties the list but keeps the ranges (not 188 to 2).
    void no_angle_left_keeps_the_ranges() {
        World w;
        w.start();
        show_page();
        file_peaks();
        // Refilling the grid with count 1 leaves a single peak for the empty entry to remove.
        peaks.peak_count = 1;
        fill_peak_grid();
        form1->ui.edit7->setText("1.54056");
        type(1, 0, "");
        QCOMPARE(peaks.peak_count, 0);
        QCOMPARE(work_values.angle_min, 5.0);
        QCOMPARE(work_values.full_angle_max, 80.0);
        QVERIFY(w.svc.errors.isEmpty());
    }

    // Erase forgets the list and its radiation, and the selection page's list with it; the
    // file name and the pairs stay.
    void erase_clears_the_list_everywhere() {
        World w;
        w.start();
        show_page();
        file_peaks();
        // The file name is set so the test can check that Erase keeps it.
        peaks.peak_file_name = "/d/x.dif";
        peaks.peak_anode = "Cu";
        selection.sel_count = 1;
        // Panel20 is shown beforehand so the test can see Erase hide it.
        form1->ui.Panel20->show();
        // Precondition: page 3 lists the peaks before Erase.
        QVERIFY(!VclGrid(form1->page3.StringGrid4).cells(2, 1).isEmpty());
        QTest::mouseClick(page().Color95Button3, Qt::LeftButton);
        QCOMPARE(peaks.peak_count, 0);
        QCOMPARE(peaks.peak_lambda, 0.0);
        QVERIFY(peaks.peak_anode.empty());
        QCOMPARE(peaks.peak_file_name, std::string("/d/x.dif"));
        QCOMPARE(selection.sel_count, 1);
        QVERIFY(form1->ui.Panel20->isHidden());
        QVERIFY(form1->ui.edit7->text().isEmpty());
        QVERIFY(grid_row(1).join("").isEmpty());
        QVERIFY(VclGrid(form1->page3.StringGrid4).cells(2, 1).isEmpty());
    }

    void file_and_save_pop_their_menus() {
        World w;
        w.start();
        form1->show();
        auto& p = page();
        QTest::mouseClick(p.Color95Button1, Qt::LeftButton);
        QVERIFY(form1->PopupMenu1->isVisible());
        // The File menu pops up at a fixed offset of (170, 110) from form1's frame corner.
        QCOMPARE(form1->PopupMenu1->pos(), form1->frameGeometry().topLeft() + QPoint(170, 110));
        // File also opens panel6, as Keyboard does.
        QVERIFY(p.panel6->isVisible());
        form1->PopupMenu1->hide();
        QTest::mouseClick(p.Color95Button4, Qt::LeftButton);
        QVERIFY(form1->PopupMenu3->isVisible());
        // Every Save action is enabled even though no peaks were entered.
        for (QAction* a : form1->PopupMenu3->actions()) QVERIFY(a->isEnabled());
        form1->PopupMenu3->hide();
    }
};

TORVAN_UI_TEST(PeakPageTest);

}  // namespace torvan::uitest

#include "test_peak_page.moc"
