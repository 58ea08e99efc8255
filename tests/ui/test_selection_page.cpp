// The selection page: its three lists in both angle modes, "Automatic Selection", the
// tolerance box's entry, and indices typed for a pair.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "diagram_window.h"
#include "harness.h"
#include "radio_group.h"
#include "routines.h"
#include "text_fit.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace {

// Arguments are column then row, the order VclGrid uses, unlike QTableWidget's row, column; row 0
// is the header row.
QString cell(QTableWidget* t, int col, int row) { return VclGrid(t).cells(col, row); }

// Angles go in from index 1 and the count becomes their number; intensities are left untouched.
void set_peaks(std::initializer_list<double> angles) {
    peaks.peak_count = 0;
    for (double a : angles) peaks.peak_angle[++peaks.peak_count] = a;
}

struct Calc {
    int h, k, l;
    float d, two_theta;
};
// Replaces the calculated reflections from index 1; the indices are narrowed to int16_t.
void set_calc(std::initializer_list<Calc> list) {
    calc_refl.calc_count = 0;
    for (const Calc& c : list) {
        const long j = ++calc_refl.calc_count;
        calc_refl.calc_h[j] = static_cast<int16_t>(c.h);
        calc_refl.calc_k[j] = static_cast<int16_t>(c.k);
        calc_refl.calc_l[j] = static_cast<int16_t>(c.l);
        calc_refl.calc_d[j] = c.d;
        calc_refl.calc_2theta[j] = c.two_theta;
    }
}

// Appends after any existing pairs without clearing them and without refilling the grid, so
// callers run fill_selection_list() afterwards.
void add_pair(int h, int k, int l, float obs, float calc) {
    const long p = ++selection.sel_count;
    selection.sel_h[p] = static_cast<int16_t>(h);
    selection.sel_k[p] = static_cast<int16_t>(k);
    selection.sel_l[p] = static_cast<int16_t>(l);
    selection.sel_obs_2theta[p] = obs;
    selection.sel_calc_2theta[p] = calc;
}

// Item 0 of both groups is the theta mode; the start selects item 1, the 2-theta mode. The tests
// refill the lists themselves after calling this.
void theta_mode() {
    set_item_index(form1->page1.radiogroup1, 0);
    set_item_index(form6->ui.RadioGroup1, 0);
}

// Types `text` over the indices of pair `row` and leaves the cell with `key`; false when no
// editor opened.
bool type_indices(QTableWidget* t, int row, const QString& text, Qt::Key key) {
    // The VclGrid header row is not an item row of the table, so pair `row` is table row row-1;
    // column 1 holds the indices.
    t->setCurrentCell(row - 1, 1);
    t->editItem(t->item(row - 1, 1));
    // The editor is found through the focus widget, so callers show and activate form1 first.
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!e) return false;
    // Selecting everything makes the typed text replace the current indices instead of being added
    // to them.
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, key);
    QCoreApplication::processEvents();  // Return commits through the event loop
    return true;
}

}  // namespace

class SelectionPageTest : public QObject {
    Q_OBJECT
private slots:
    void measured_list_rows_and_d_spacings() {
        World w;
        w.start();
        auto* t = form1->page3.StringGrid4;
        work_values.work_lambda = 1.54056;
        // Ten peaks, the second at 0 degrees; rows 4 to 10 hold small angles.
        set_peaks({30.0, 0.0, 41.25, 1, 2, 3, 4, 5, 6, 7});
        fill_peak_list();
        QCOMPARE(VclGrid(t).row_count(), 25);
        QCOMPARE(cell(t, 0, 0) + "|" + cell(t, 1, 0) + "|" + cell(t, 2, 0), QString("Nb|Dhkl|2Theta"));
        // lambda / (2 sin 15 degrees) = 1.54056 / 0.517638 = 2.97613
        QCOMPARE(cell(t, 0, 1) + "|" + cell(t, 1, 1) + "|" + cell(t, 2, 1), QString("1|  2.9761|  30.000"));
        QCOMPARE(cell(t, 1, 2), QString());  // no d at 0 degrees
        QCOMPARE(cell(t, 2, 2), QString("   0.000"));
        // Row 11 is past the tenth peak.
        QCOMPARE(cell(t, 0, 11), QString());
        for (int c = 0; c < 3; ++c) QCOMPARE(t->columnWidth(c), c == 0 ? 24 : 49);

        theta_mode();
        // With lambda 0 the d column shows 0.0000 instead of staying empty. In theta mode the
        // angle is halved: 30 becomes 15.000.
        work_values.work_lambda = 0;
        fill_peak_list();
        QCOMPARE(cell(t, 2, 0), QString("Theta"));
        QCOMPARE(cell(t, 1, 1) + "|" + cell(t, 2, 1), QString("  0.0000|  15.000"));

        peaks.peak_count = 30;
        fill_peak_list();
        QCOMPARE(VclGrid(t).row_count(), 31);
        // Clearing empties the header as well as the peak rows.
        clear_peak_list();
        QCOMPARE(cell(t, 0, 0) + cell(t, 2, 1), QString());
    }

    void calculated_list_texts() {
        World w;
        w.start();
        auto* t = form1->page3.StringGrid5;
        // The second reflection has three-character indices, which fill their three-wide fields
        // with no space between them: "-10 10-10".
        set_calc({{1, -1, 0, 4.2426f, 21.25f}, {-10, 10, -10, 0.12345f, 150.5f}});
        fill_calc_list();
        QCOMPARE(VclGrid(t).row_count(), 25);
        QCOMPARE(cell(t, 0, 0) + "|" + cell(t, 1, 0) + "|" + cell(t, 2, 0), QString("h   k   l|Dhkl|2Theta"));
        QCOMPARE(cell(t, 0, 1) + "|" + cell(t, 1, 1) + "|" + cell(t, 2, 1), QString("  1 -1  0| 4.2426| 21.250"));
        QCOMPARE(cell(t, 0, 2), QString("-10 10-10"));
        // No cell text may be cut off in its column; the cut texts are printed on failure.
        QVERIFY2(cut_grid_texts(t).isEmpty(), qPrintable(cut_grid_texts(t).join('\n')));
        theta_mode();
        fill_calc_list();
        // In theta mode the angle is half the 2-theta value: 21.25 / 2 = 10.625.
        QCOMPARE(cell(t, 2, 0) + "|" + cell(t, 2, 1), QString("Theta| 10.625"));
        clear_calc_list();
        QCOMPARE(cell(t, 0, 0) + cell(t, 0, 1), QString());
    }

    void selection_list_in_both_modes() {
        World w;
        w.start();
        auto* t = form1->page3.StringGrid3;
        add_pair(-1, 0, 2, 30.25f, 30.0f);
        add_pair(1, 1, 1, 128.5f, 128.75f);
        fill_selection_list();
        QCOMPARE(VclGrid(t).row_count(), 4);  // header, two pairs, one empty row
        // Diff. is observed minus calculated: 30.25 - 30.0 = 0.250 and 128.5 - 128.75 = -0.250.
        const char* two_theta[4][5] = {{"Nb.", "h   k   l", "2T Obs", "2T Calc", "Diff."},
                                       {" 1", " -1  0  2", "  30.250", "  30.000", "   0.250"},
                                       {" 2", "  1  1  1", " 128.500", " 128.750", "  -0.250"},
                                       {"", "", "", "", ""}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) QCOMPARE(cell(t, c, r), QString(two_theta[r][c]));
        const int widths[5] = {25, 50, 46, 46, 46};
        for (int c = 0; c < 5; ++c) QCOMPARE(t->columnWidth(c), widths[c]);
        QVERIFY2(cut_grid_texts(t).isEmpty(), qPrintable(cut_grid_texts(t).join('\n')));

        radio_item(form1->page1.radiogroup1, 0)->click();  // the switch refills the lists
        QCOMPARE(cell(t, 2, 0) + "|" + cell(t, 3, 0) + "|" + cell(t, 4, 0), QString("T Obs|T Calc|Diff."));
        // In theta mode all three values are halved: 128.5 → 64.250, 128.75 → 64.375, -0.25 →
        // -0.125.
        QCOMPARE(cell(t, 2, 2) + "|" + cell(t, 3, 2) + "|" + cell(t, 4, 2), QString("  64.250|  64.375|  -0.125"));

        clear_selection_list();
        // Clearing keeps the four rows and the header, but empties every pair cell.
        QCOMPARE(VclGrid(t).row_count(), 4);
        QCOMPARE(cell(t, 0, 0) + "|" + cell(t, 1, 1) + cell(t, 2, 2), QString("Nb.|"));
    }

    void only_the_indices_of_a_pair_can_be_typed() {
        World w;
        w.start();
        auto* t = form1->page3.StringGrid3;
        // Takes a column and a 1-based pair row, with the same row offset as type_indices.
        auto editable = [t](int col, int row) { return bool(t->item(row - 1, col)->flags() & Qt::ItemIsEditable); };
        QVERIFY(!editable(1, 1));  // no pair at start
        // 500 pairs; h runs through 0 to 6.
        for (int n = 0; n < 500; ++n) add_pair(n % 7, 1, 1, 20.0f + n * 0.25f, 20.0f);
        fill_selection_list();
        // The header, 500 pairs and one empty row give 502 rows.
        QCOMPARE(VclGrid(t).row_count(), 502);
        QVERIFY(editable(1, 1) && editable(1, 500));
        QVERIFY(!editable(0, 1) && !editable(2, 1) && !editable(3, 500) && !editable(4, 500));
        // Row 501 is the empty row after the last pair; nothing in it is editable, so typing
        // cannot add a pair.
        for (int c = 0; c < 5; ++c) QVERIFY(!editable(c, 501));  // no 501st pair by typing
        // Qt warns when editItem is called on an item that is not editable; the test fails if this
        // warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        t->editItem(t->item(500, 1));
        QVERIFY(!t->indexWidget(t->model()->index(500, 1)));  // no editor opened
        QCOMPARE(selection.sel_count, 500);
    }

    void typed_indices_change_the_pairs_calculated_partner() {
        World w;
        w.start();
        form1->show();
        QApplication::setActiveWindow(form1);
        QVERIFY(QTest::qWaitForWindowActive(form1));
        auto* t = form1->page3.StringGrid3;
        // The selection page is made current so its grid can be edited and take focus.
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet3);
        // Both pairs start as 1 0 0 at 22.25; the second pair's observed 39.0 lies near the 1 1 1
        // reflection.
        set_calc({{1, 0, 0, 4.0f, 22.25f}, {1, 1, 1, 2.3f, 39.25f}});
        add_pair(1, 0, 0, 22.5f, 22.25f);
        add_pair(1, 0, 0, 39.0f, 22.25f);
        fill_selection_list();
        // A non-empty result, used to check that an accepted edit discards it.
        refine_state.result = RefinementResult{};  // a refinement of the pairs as they were

        // "1 1 1" then Tab to the next column: the pair takes 1 1 1 and its angle.
        QVERIFY(type_indices(t, 2, "1 1 1", Qt::Key_Tab));
        QVERIFY(!refine_state.result);  // that result belongs to other pairs now
        // h*100 + k*10 + l packs the three indices into one number, readable for digits 0 to 9 (1
        // 1 1 → 111).
        QCOMPARE(selection.sel_h[2] * 100 + selection.sel_k[2] * 10 + selection.sel_l[2], 111);
        QCOMPARE(selection.sel_calc_2theta[2], 39.25f);
        // The observed angle stays as it was, so Diff. becomes 39.0 - 39.25 = -0.250.
        QCOMPARE(selection.sel_obs_2theta[2], 39.0f);
        QCOMPARE(cell(t, 3, 2) + "|" + cell(t, 4, 2), QString("  39.250|  -0.250"));
        // Tab leaves the edited cell for column 2.
        QCOMPARE(t->currentColumn(), 2);
        QVERIFY(w.svc.errors.isEmpty());

        // "-1 1 1" is not among the calculated reflections: the pair and its cell stay.
        QVERIFY(type_indices(t, 1, "-1 1 1", Qt::Key_Tab));
        QCOMPARE(w.svc.errors, QStringList{"Not possible: The reflection is out of range or is forbiden!"});
        QCOMPARE(selection.sel_h[1] * 100 + selection.sel_k[1] * 10 + selection.sel_l[1], 100);
        QCOMPARE(selection.sel_calc_2theta[1], 22.25f);
        QCOMPARE(cell(t, 1, 1), QString("  1  0  0"));

        // Without calculated reflections any indices are refused.
        calc_refl.calc_count = 0;
        QVERIFY(type_indices(t, 1, "1 0 0", Qt::Key_Return));
        QCOMPARE(w.svc.errors.size(), 2);
    }

    void automatic_selection_pairs_within_the_tolerance() {
        World w;
        w.start();
        // The Automatic Selection button, found by its object name.
        auto* button = control<QPushButton>(form1, "Color95Button9");
        button->click();
        // At the start there are no peaks to pair.
        QCOMPARE(w.svc.errors, QStringList{"Error: No measured Bragg angle"});

        work_values.angle_min = 10;
        work_values.angle_max = 60;
        set_peaks({20.125, 30.5, 40.0});
        // The peaks lie 0.125, 0.5 and 0.125 degrees from their lines, so a tolerance of 0.125
        // pairs the first and the third.
        set_calc({{1, 0, 0, 4.4f, 20.0f}, {1, 1, 0, 3.1f, 30.0f}, {1, 1, 1, 2.25f, 40.125f}});
        // A leading space is accepted.
        form1->page3.Edit26->setText(" 0.125");
        button->click();
        QCOMPARE(selection.sel_count, 2);
        auto* t = form1->page3.StringGrid3;
        QCOMPARE(cell(t, 1, 1) + "|" + cell(t, 1, 2), QString("  1  0  0|  1  1  1"));
        QCOMPARE(VclGrid(t).row_count(), 4);
        QCOMPARE(marks.marked_peak, 3);

        // A comma as decimal separator is refused, and the two earlier pairs stay.
        form1->page3.Edit26->setText("0,125");
        button->click();
        QCOMPARE(w.svc.errors.last(), QString("Error (angular tolerance)"));
        QCOMPARE(selection.sel_count, 2);
    }

    // The box holds the tolerance in the angle shown: a switch writes it in the new unit, so
    // the pairing after it pairs within the same 2-theta distance.
    void the_tolerance_keeps_its_value_through_a_theta_switch() {
        World w;
        w.start();
        auto* box = form1->page3.Edit26;
        // The start text is the 0.1 tolerance with three decimals in a six-wide field.
        QCOMPARE(box->text(), QString(" 0.100"));
        auto* button = control<QPushButton>(form1, "Color95Button9");
        work_values.angle_min = 10;
        work_values.angle_max = 60;
        // Peaks 0.07 and 0.09 degrees 2-theta from their lines.
        set_peaks({20.07, 30.09});
        set_calc({{1, 0, 0, 4.4f, 20.0f}, {1, 1, 0, 3.1f, 30.0f}});

        box->setText("0.080");
        radio_item(form1->page1.radiogroup1, 0)->click();
        QCOMPARE(box->text(), QString(" 0.040"));
        button->click();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        QCOMPARE(selection.sel_count, 1);
        QCOMPARE(work_values.angle_tolerance, 0.08);
        radio_item(form1->page1.radiogroup1, 0)->click();  // the mode it is in: nothing to convert
        QCOMPARE(box->text(), QString(" 0.040"));
        // Switching back through the Diagram's group doubles the text again.
        radio_item(form6->ui.RadioGroup1, 1)->click();
        QCOMPARE(box->text(), QString(" 0.080"));

        // A half that three decimals do not hold is shown with the decimals it needs, and taken
        // as shown; a text that is no number stays.
        box->setText("0.125");
        radio_item(form6->ui.RadioGroup1, 0)->click();
        QCOMPARE(box->text(), QString("0.0625"));
        button->click();
        QCOMPARE(work_values.angle_tolerance, 0.125);
        radio_item(form1->page1.radiogroup1, 1)->click();
        QCOMPARE(box->text(), QString(" 0.125"));
        box->setText("0,1");
        radio_item(form1->page1.radiogroup1, 0)->click();
        // "0,1" is not read as a number, so the switch leaves it as typed.
        QCOMPARE(box->text(), QString("0,1"));
    }

    void entering_the_tolerance_box_forgets_the_pairs_only_when_the_user_moves_there() {
        World w;
        w.start();
        form1->show();
        QApplication::setActiveWindow(form1);
        QVERIFY(QTest::qWaitForWindowActive(form1));
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet3);
        add_pair(1, 0, 0, 22.5f, 22.25f);
        fill_selection_list();
        // A cell on the refinement page, to check that it is cleared along with the pairs.
        VclGrid(form1->page4.StringGrid6).set_cells(0, 1, "1");
        auto* box = form1->page3.Edit26;

        // Focus goes to the grid first, so that each setFocus below is an entry into the box.
        form1->page3.StringGrid3->setFocus(Qt::OtherFocusReason);
        box->setFocus(Qt::OtherFocusReason);  // code, not the user
        QCOMPARE(selection.sel_count, 1);
        form1->page3.StringGrid3->setFocus(Qt::OtherFocusReason);
        // Focus that arrives through window activation does not count as the user moving there
        // either.
        box->setFocus(Qt::ActiveWindowFocusReason);
        QCOMPARE(selection.sel_count, 1);

        form1->page3.StringGrid3->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(box, Qt::LeftButton);  // the user clicks into the box
        // A mouse click is an entry by the user: the pairs are forgotten and both grids' first
        // rows are emptied.
        QCOMPARE(selection.sel_count, 0);
        QCOMPARE(cell(form1->page3.StringGrid3, 1, 1), QString());
        QCOMPARE(cell(form1->page4.StringGrid6, 0, 1), QString());
    }

    void the_page_shows_whole_texts() {
        World w;
        w.start();
        form1->show();
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet3);
        form1->change_onglet();
        work_values.work_lambda = 1.54056;
        // Extreme values: the smallest and largest angles, indices of -25 and a five-digit d, to
        // test the widest texts.
        set_peaks({3.5, 20.125, 149.875});
        set_calc({{-25, -25, -25, 25.2345f, 3.5f}, {1, 1, 1, 2.25f, 40.125f}});
        add_pair(-25, -25, -25, 149.875f, 3.5f);
        fill_peak_list();
        fill_calc_list();
        fill_selection_list();
        for (auto* t : {form1->page3.StringGrid3, form1->page3.StringGrid4, form1->page3.StringGrid5})
            QVERIFY2(cut_grid_texts(t).isEmpty(), qPrintable(cut_grid_texts(t).join('\n')));
        // Every caption on the selection page must be shown whole as well.
        const QStringList cut = cut_captions(form1->TabSheet3);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
#ifdef TORVAN_BINARY_DIR
        // A picture of the window, saved only when the build defines TORVAN_BINARY_DIR.
        form1->grab().save(TORVAN_BINARY_DIR "/ui-selection-page.png");
#endif
    }
};

TORVAN_UI_TEST(SelectionPageTest);

}  // namespace torvan::uitest

#include "test_selection_page.moc"
