// The pieces every window builds on: the handler wrapper, the grid wrapper and its
// painting, the focus-reason filter; and a look at the main window as drawn.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include "colours.h"
#include "errors.h"
#include "focus_filter.h"
#include "guarded.h"
#include "harness.h"
#include "routines.h"
#include "vcl_grid.h"

namespace torvan::uitest {

class FoundationTest : public QObject {
    Q_OBJECT
private slots:
    // guarded turns each thrown error, library or standard, into one entry of w.svc.errors with
    // its message, in throw order: four throws, four messages.
    void handler_faults_end_in_the_error_box() {
        World w;
        guarded([] { throw RangeError("Range check error: index 501 outside 1..500"); });
        guarded([] {
            // The wait cursor is set before the throw; the last check requires guarded to leave no
            // override cursor behind.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            throw ArithmeticError("Division by zero");
        });
        guarded([] { throw IoError("File not found: x.dif"); });
        guarded([] { throw std::runtime_error("something else"); });
        QCOMPARE(w.svc.errors, QStringList({"Range check error: index 501 outside 1..500", "Division by zero",
                                            "File not found: x.dif", "something else"}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void a_range_fault_in_a_menu_command_leaves_the_program_running() {
        World w;
        w.start();
        // With the count past the lists, the button's handler indexes out of range; the test
        // expects exactly one error message instead of the program ending.
        selection.sel_count = 600;  // beyond the lists
        crystal.system_code = "CUBI";
        form1->page4.Edit34->setText("1.54056");
        form1->page4.Edit29->setText("0");
        // click() runs the button's handler directly, so the fault must be caught inside that
        // handler.
        form1->page4.Color95Button10->click();
        QCOMPARE(w.svc.errors.size(), 1);
        QVERIFY(w.svc.errors[0].startsWith("Range check error"));
    }

    // VclGrid addresses cells as (column, row) with row 0 the horizontal header, so a 4-row table
    // reads as 5 rows.
    void grid_rows_count_from_the_header() {
        QTableWidget t(4, 3);
        VclGrid g(&t);
        QCOMPARE(g.row_count(), 5);
        g.set_cells(0, 0, "No.");
        // Column 2, row 4 lands in table item (3, 2): the grid row minus one for the header.
        g.set_cells(2, 4, "last");
        QCOMPARE(t.horizontalHeaderItem(0)->text(), QString("No."));
        QCOMPARE(t.item(3, 2)->text(), QString("last"));
        QCOMPARE(g.cells(2, 4), QString("last"));
        QVERIFY(g.cells(1, 1).isEmpty());
        // Row 5 is one past the last body row, and column 3 one past the last of three columns:
        // both throw RangeError.
        QVERIFY_THROWS_EXCEPTION(RangeError, g.cells(0, 5));
        QVERIFY_THROWS_EXCEPTION(RangeError, g.set_cells(3, 1, "x"));
        // 25 grid rows make 24 table rows, the header being one of them.
        g.set_row_count(25);
        QCOMPARE(t.rowCount(), 24);
        // clear blanks the header and the body alike.
        g.clear();
        QVERIFY(g.cells(0, 0).isEmpty());
        QVERIFY(g.cells(2, 4).isEmpty());
    }

    // A refill reaches the view as one change: no signal per cell, the rows and header told at
    // once, the cells not refilled blank, and an open editor showing its cell's new text.
    void a_refill_is_one_change_and_leaves_the_grid_whole() {
        // World is built but not started; this test needs only the grid and setup_string_grid.
        World w;
        QTableWidget t(6, 2);
        setup_string_grid(&t, {});
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        {
            VclGrid g(&t);
            // A plain VclGrid fills all 6 × 2 body cells with "old" before the refill.
            for (int r = 1; r <= 6; ++r)
                for (int c = 0; c < 2; ++c) g.set_cells(c, r, "old");
        }
        // The editor is opened on table row 0, column 1, which is grid cell (1, 1), later refilled
        // with "new 1".
        t.setCurrentCell(0, 1);
        t.editItem(t.item(0, 1));
        auto* editor = t.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        int changes = 0;
        // Connected after the first fill, so only changes from the refill are counted.
        QObject::connect(t.model(), &QAbstractItemModel::dataChanged, &t, [&] { ++changes; });
        {
            // With the Refill tag, changes made through g reach the model's signals only when g is
            // destroyed at the closing brace.
            VclGrid g(&t, VclGrid::Refill{});
            // Ten grid rows count the header, leaving 9 table rows.
            g.set_row_count(10);  // 9 body rows
            g.clear();
            g.set_cells(0, 0, "Nb");
            for (int r = 1; r <= 3; ++r) g.set_cells(1, r, "new " + QString::number(r));
            QVERIFY(g.cells(0, 1).isEmpty());  // cleared, not refilled
            QCOMPARE(g.cells(1, 2), QString("new 2"));
            QCOMPARE(t.verticalHeader()->count(), 9);  // the view knows every row at once
            // No dataChanged has been sent while the refill is open.
            QCOMPARE(changes, 0);
        }
        QCOMPARE(changes, 1);  // the edited cell only
        QCOMPARE(editor->text(), QString("new 1"));
        const VclGrid g(&t);
        QCOMPARE(t.model()->headerData(0, Qt::Horizontal).toString(), QString("Nb"));
        // Column 0 is blank in every row; column 1 holds "new 1" to "new 3" in rows 1 to 3 and is
        // blank in rows 4 to 9.
        for (int r = 1; r <= 9; ++r) {
            QVERIFY(g.cells(0, r).isEmpty());
            QCOMPARE(g.cells(1, r), r <= 3 ? "new " + QString::number(r) : QString());
        }
        // A plain clear outside a refill blanks the body as well.
        VclGrid(&t).clear();
        for (int r = 1; r <= 9; ++r) QVERIFY(g.cells(1, r).isEmpty());
    }

    void the_marked_row_is_painted_in_its_colour() {
        World w;
        w.start();
        QTableWidget* t = form1->page4.StringGrid6;
        VclGrid g(t);
        for (int r = 1; r <= 3; ++r) g.set_cells(0, r, QString::number(r));
        // Row 2 of the grid is table row 1; rows 1 and 3 serve as unmarked contrast.
        marks.marked_sel = 2;
        t->resize(300, 200);
        // The image is filled white first, then the viewport is rendered into it and sampled.
        QImage img(t->viewport()->size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        t->viewport()->render(&img);
        auto row_colour = [&](int row) {  // a point right in the row, away from its text
            // Column 1 holds no text, since only column 0 was filled, so the centre pixel shows
            // the row's background.
            const QRect r = t->visualRect(t->model()->index(row - 1, 1));
            return QColor(img.pixel(r.center()));
        };
        QCOMPARE(row_colour(2), bgr(0xEECBFF));
        QVERIFY(row_colour(1) != bgr(0xEECBFF));
        QVERIFY(row_colour(3) != bgr(0xEECBFF));
    }

    void entry_handlers_fire_only_for_the_users_focus() {
        World w;
        QWidget win;
        auto* a = new QLineEdit(&win);
        auto* b = new QLineEdit(&win);
        auto* layout = new QVBoxLayout(&win);
        layout->addWidget(a);
        layout->addWidget(b);
        int entered = 0, left = 0;
        on_user_focus_enter(b, [&] { ++entered; });
        on_user_focus_exit(b, [&] { ++left; });
        win.show();
        QApplication::setActiveWindow(&win);
        QVERIFY(QTest::qWaitForWindowActive(&win));
        a->setFocus(Qt::OtherFocusReason);
        // entered stays 0 here because OtherFocusReason marks the move as made by code.
        b->setFocus(Qt::OtherFocusReason);  // moved by code
        QCOMPARE(entered, 0);
        a->setFocus(Qt::OtherFocusReason);
        QCOMPARE(left, 0);
        // Tab from a sends the focus to b with the Tab reason, the first counted entry.
        QTest::keyClick(a, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(entered, 1);
        // A move with the mouse reason counts as the user's, so b's exit handler runs.
        a->setFocus(Qt::MouseFocusReason);
        QCOMPARE(left, 1);
        // Window-activation focus is not a user's change; entered stays 1.
        b->setFocus(Qt::ActiveWindowFocusReason);
        QCOMPARE(entered, 1);
        // Hiding the focused widget moves the focus on with the Tab reason, without a Tab key.
        a->setFocus(Qt::OtherFocusReason);
        // Pending events are processed first so the focus move to a has settled before the hide.
        QCoreApplication::processEvents();
        a->hide();
        QCOMPARE(QApplication::focusWidget(), b);
        // The hide's Tab-reason move must not count as an entry.
        QCOMPARE(entered, 1);
    }

    void main_window_is_drawn() {
        World w;
        w.start();
        form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1));
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet4);
        form1->change_onglet();
        const QImage shot = form1->grab().toImage();
        // frameGeometry includes the window frame; the grab covers only the widget, hence the
        // second check against size().
        QCOMPARE(form1->frameGeometry().size(), QSize(1020, 455));  // the frame included
        QCOMPARE(shot.size(), form1->size());
        QSet<QRgb> colours;
        // Every third pixel in each direction is sampled; more than 8 distinct colours counts as a
        // drawn window.
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
        QVERIFY2(colours.size() > 8, "the window looks blank");
        QVERIFY(colours.contains(bgr(0xFFFFAC).rgb()));  // the page frame
#ifdef TORVAN_BINARY_DIR
        // Screenshots are saved only when the build defines TORVAN_BINARY_DIR.
        shot.save(TORVAN_BINARY_DIR "/ui-main-window.png");
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet1);
        form1->change_onglet();
        form1->grab().save(TORVAN_BINARY_DIR "/ui-main-window-page1.png");
#endif
    }
};

TORVAN_UI_TEST(FoundationTest);

}  // namespace torvan::uitest

#include "test_foundation.moc"
