// Leaving a box of the main window: every focus change the user makes (Tab, Backtab, a click
// on a control or on a page tab, Ctrl+Tab) runs its exit handler once; focus moved by code
// and a switch to another window run none.
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

#include "focus_filter.h"
#include "harness.h"

namespace torvan::uitest {
namespace {

// Read on each call, so the lambdas built before the loop reach whatever form1 points at when they
// run.
QTabWidget* pages() { return form1->ui.PageControl1; }

// Clicks the centre of the tab's rectangle with a real mouse event on the bar, so the switch
// arrives as a user's action and not as setCurrentIndex from code.
void click_tab(int index) {
    QTabBar* bar = pages()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Waits until the window system reports the window active; a failed QVERIFY here returns from this
// helper only, not from the calling test.
void show_active(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// The members are factories, so each is called inside the loop, after that run's World has started
// and form1's widgets exist.
struct Box {
    const char* name;
    std::function<QLineEdit*()> box;
    std::function<QWidget*()> page;
    std::function<QLineEdit*()> neighbour;  // another box on the same page
};

// exits is how many times the box's exit handler must have run once act returns: 1 for changes the
// user makes, 0 for code and window switches.
struct Way {
    const char* name;
    std::function<void(QLineEdit* box, QLineEdit* neighbour)> act;
    int exits;
};

}  // namespace

class FocusChangesTest : public QObject {
    Q_OBJECT
private slots:
    // Each way runs against each box, 2 × 10 = 20 runs, each in a World of its own so no handler
    // or focus carries over.
    void exit_handlers_run_once_for_each_change_the_user_makes() {
        const Box boxes[] = {
            {"Edit34", [] { return form1->page4.Edit34; }, [] { return form1->TabSheet4; },
             [] { return form1->page4.Edit29; }},
            {"edit1", [] { return form1->page2.edit1; }, [] { return form1->TabSheet2; },
             [] { return form1->page2.edit2; }},
        };
        const Way ways[] = {
            {"click on another page's tab", [](QLineEdit*, QLineEdit*) { click_tab(0); }, 1},
            {"click on the page's own tab",
             [](QLineEdit*, QLineEdit*) { click_tab(pages()->currentIndex()); }, 1},
            {"Ctrl+Tab", [](QLineEdit* b, QLineEdit*) { QTest::keyClick(b, Qt::Key_Tab, Qt::ControlModifier); }, 1},
            {"Ctrl+Shift+Tab",
             [](QLineEdit* b, QLineEdit*) {
                 // Qt reports Shift+Tab as Key_Backtab, so the backward page switch is sent as
                 // Backtab with both modifiers.
                 QTest::keyClick(b, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
             },
             1},
            {"Tab", [](QLineEdit* b, QLineEdit*) { QTest::keyClick(b, Qt::Key_Tab); }, 1},
            {"Backtab", [](QLineEdit* b, QLineEdit*) { QTest::keyClick(b, Qt::Key_Backtab); }, 1},
            {"click on another box", [](QLineEdit*, QLineEdit* n) { QTest::mouseClick(n, Qt::LeftButton); }, 1},
            {"focus set by code", [](QLineEdit*, QLineEdit* n) { n->setFocus(Qt::OtherFocusReason); }, 0},
            {"page switched by code",
             [](QLineEdit*, QLineEdit*) { pages()->setCurrentWidget(form1->TabSheet1); }, 0},
            {"another window activated",
             [](QLineEdit*, QLineEdit*) {
                 // The other window exists only inside this lambda; the main window is then made
                 // active again, so the box loses and regains focus only through activation, which
                 // must count no exit.
                 QWidget other;
                 show_active(&other);
                 show_active(form1);
             },
             0},
        };
        for (const Box& b : boxes) {
            for (const Way& way : ways) {
                // Names the run in every failure message, e.g. "edit1, Tab: 0 exits".
                const QString what = QString(b.name) + ", " + way.name;
                World w;
                w.start();
                show_active(form1);
                // The box's page is shown first; a box on a hidden page cannot take the focus and
                // the check below would fail.
                pages()->setCurrentWidget(b.page());
                QLineEdit* box = b.box();
                int exits = 0;
                // Registered before the box is focused; the count is read through the captured
                // local once act has run.
                on_user_focus_exit(box, [&exits] { ++exits; });
                // Focus given by code counts as no entry or exit; the check confirms the box holds
                // it, or the way would move nothing.
                box->setFocus(Qt::OtherFocusReason);
                QVERIFY2(box->hasFocus(), qPrintable(what));
                way.act(box, b.neighbour());
                QVERIFY2(exits == way.exits, qPrintable(what + ": " + QString::number(exits) + " exits"));
                // Only counted ways check that the focus has left; after a window switch it may be
                // back in the box.
                if (way.exits == 1) QVERIFY2(!box->hasFocus(), qPrintable(what));
            }
        }
    }
};

TORVAN_UI_TEST(FocusChangesTest);

}  // namespace torvan::uitest

#include "test_focus_changes.moc"
