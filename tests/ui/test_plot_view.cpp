// The view of both plot windows, one table over the Diagram and the peak window: the zoom by a
// dragged rectangle, the rectangle and the cursor line while the pointer moves, the scale and
// shift arrows, and the reset. Both pictures get the same frame, so every case expects the
// same angles in both; the rows of PlotWindow say where the windows differ.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <vector>

#include "diagram_window.h"
#include "harness.h"
#include "plot_scene.h"
#include "number_text.h"
#include "peak_window.h"
#include "radio_group.h"
#include "routines.h"
#include "up_down.h"

namespace torvan::uitest {
namespace {

struct PlotWindow {
    const char* name;
    QWidget* window;
    PlotView* view;
    PlotPicture* picture;
    UpDown* shift;
    UpDown* scale;
    QAbstractButton* reset;
    QAbstractButton* theta;  // the item that turns this window's display to theta
    int height;              // of its picture here: the axis on row 200 in both
    // Where the windows differ.
    QColor band;              // the rectangle's colour
    bool cursor_line;         // a dotted line follows the pointer; the rectangle only once it zooms
    bool right_button_zooms;  // the peak window's right button deletes the peak under it instead
    int peaks_from_a_click;   // a release within 4 pixels: the peak window adds a peak there
};

// Of the windows of the running world.
std::vector<PlotWindow> plot_windows() {
    return {{"Diagram", form6, &form6->diag, form6->ui.Image1, form6->ui.UpDown1, form6->ui.UpDown2,
             form6->ui.BitBtn4, radio_item(form6->ui.RadioGroup1, 0), 250, QColor(128, 128, 128), false, true, 0},
            {"peak window", Form7, &Form7->frame, Form7->ui.Image1, Form7->ui.UpDown1, Form7->ui.UpDown2,
             Form7->ui.BitBtn4, radio_item(form1->page1.radiogroup1, 0), 220, QColor(Qt::black), true, false,
             1}};
}

// 2-theta 10..73 shown on a picture 1010 pixels wide: 1008 columns over 63 degrees, 16 pixels
// per degree, so 2-theta x lies on column 3 + 16 (x - 10); the axis on row 200, 2 pixels per
// intensity unit at factor 1. A profile every 0.125 degree from 5 to 79.875 (the peak window
// draws nothing without one), and "Current values" showing the range.
void show_scene(const PlotWindow& win) {
    set_plot_scene();
    if (win.window == form6) {
        form6->resize(1010, win.height + form6->ui.Panel1->height() + 30);
    } else {
        Form7->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form7));
        win.picture->resize(1010, win.height);
    }
    QCOMPARE(win.picture->size(), QSize(1010, win.height));
    show_current_values();
    draw_diagram();
    draw_pattern();
    QCOMPARE(win.view->axis_row(), 200);
}

void drag(const PlotWindow& win, Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(win.picture, button, {}, from);
    QTest::mouseMove(win.picture, to);
    QTest::mouseRelease(win.picture, button, {}, to);
}

QString fixed(double v) { return QString::fromStdString(format_fixed(v, 8, 2)); }

// Runs `check` on each window in a world of its own, the scene shown; a failure ends the run.
template <typename Check>
void in_each_window(Check check) {
    for (std::size_t k = 0; k < 2; ++k) {
        World w;
        w.start();
        const PlotWindow win = plot_windows()[k];
        show_scene(win);
        if (!QTest::currentTestFailed()) check(win);
        if (QTest::currentTestFailed()) return;
    }
}

}  // namespace

class PlotViewTest : public QObject {
    Q_OBJECT
private slots:
    void drag_zooms_beyond_four_pixels() {
        const struct Case {
            const char* name;
            bool theta;
            Qt::MouseButton button;
            QPoint press, release;
            bool zooms;
            double min, max, vfactor;  // of a zoom
            int scale_position;
        } cases[] = {
            {"4 pixels: a click", false, Qt::LeftButton, {483, 40}, {487, 60}, false, 0, 0, 0, 0},
            {"5 pixels", false, Qt::LeftButton, {483, 40}, {488, 60}, true, 40, 40.3125, 1.25, 12},  // 12.5 to even
            {"right to left", false, Qt::LeftButton, {643, 40}, {483, 160}, true, 40, 50, 1.25, 12},
            // Theta 5..68: from theta 25 back to theta 20, doubled and swapped to 2-theta 40..60.
            {"theta, right to left", true, Qt::LeftButton, {403, 40}, {243, 60}, true, 40, 60, 1.25, 12},
            // Upper edge one row above the axis: h = 2, a factor of 100 held at the arrows' 50.
            {"flat rectangle", false, Qt::LeftButton, {483, 199}, {643, 215}, true, 40, 50, 50, 500},
            // On the main window's first page: no pair to pick in the Diagram, no peak to delete.
            {"right button", false, Qt::RightButton, {483, 40}, {643, 60}, true, 40, 50, 1.25, 12},
        };
        for (const Case& c : cases) {
            in_each_window([&c](const PlotWindow& win) {
                const QByteArray name = QByteArray(win.name) + ", " + c.name;
                if (c.theta) {
                    work_values.angle_max = 136;
                    win.theta->click();  // redraws in theta
                    QVERIFY2(win.view->theta, name);
                }
                const QString shown_min = form1->ui.Edit30->text();
                drag(win, c.button, c.press, c.release);
                const bool zooms = c.zooms && (c.button != Qt::RightButton || win.right_button_zooms);
                const double half = c.theta ? 0.5 : 1;
                QVERIFY2(work_values.angle_min == (zooms ? c.min : 10), name);
                QVERIFY2(work_values.angle_max == (zooms ? c.max : c.theta ? 136 : 73), name);
                QVERIFY2(win.view->vfactor == (zooms ? c.vfactor : 1), name);
                QVERIFY2(win.scale->position() == (zooms ? c.scale_position : 10), name);
                QVERIFY2(win.view->xmin == work_values.angle_min * half, name);  // redrawn
                // Both windows' range boxes show the range in use.
                for (QLineEdit* box : {form1->ui.Edit30, Form7->ui.Edit30})
                    QVERIFY2(box->text() == (zooms ? fixed(c.min * half) : shown_min), name);
                const int clicks = c.zooms || c.button == Qt::RightButton ? 0 : win.peaks_from_a_click;
                QVERIFY2(peaks.peak_count == clicks, name);
                QVERIFY2(!win.view->dragging, name);
                QVERIFY2(!win.picture->has_band(), name);
            });
            if (QTest::currentTestFailed()) return;
        }
    }

    void rectangle_while_dragging_cursor_line_otherwise() {
        in_each_window([](const PlotWindow& win) {
            const QImage before = win.picture->canvas.image();
            QTest::mousePress(win.picture, Qt::LeftButton, {}, QPoint(483, 40));
            QTest::mouseMove(win.picture, QPoint(486, 60));  // within 4 pixels: no zoom yet
            QVERIFY2(win.picture->has_band() == !win.cursor_line, win.name);
            QVERIFY2(!win.picture->has_cursor_line(), win.name);
            QTest::mouseMove(win.picture, QPoint(600, 120));
            QVERIFY2(win.picture->has_band(), win.name);
            const QImage shown = win.picture->grab().toImage();
            QVERIFY2(shown.pixelColor(540, 40) == win.band, win.name);  // the rectangle's upper edge
            QVERIFY2(shown.pixelColor(600, 80) == win.band, win.name);  // its right edge
            QVERIFY2(win.picture->canvas.image() == before, win.name);  // the picture under it is kept
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(win.window, &activate);  // an activation ends the drag
            QVERIFY2(!win.view->dragging, win.name);
            QVERIFY2(!win.picture->has_band(), win.name);
            QTest::mouseMove(win.picture, QPoint(600, 120));
            QVERIFY2(!win.picture->has_band(), win.name);
            QVERIFY2(win.picture->has_cursor_line() == win.cursor_line, win.name);
            if (win.cursor_line) {
                // Dotted, from row 1 to row H - 2, over the picture only.
                const QImage dotted = win.picture->grab().toImage();
                int black = 0;
                for (int y = 1; y <= win.height - 2; ++y) black += dotted.pixelColor(600, y) == QColor(Qt::black);
                QVERIFY2(black > 60 && black < 160, win.name);
            }
            QVERIFY2(win.picture->canvas.image() == before, win.name);
        });
    }

    void scale_arrows_act_one_click_late() {
        in_each_window([](const PlotWindow& win) {
            std::vector<double> factors;
            for (int i = 0; i < 3; ++i) {
                win.scale->up_button()->click();
                factors.push_back(win.view->vfactor);
            }
            QVERIFY2(factors == (std::vector<double>{1.0, 1.5, 2.0}), win.name);
            QVERIFY2(win.scale->position() == 25, win.name);
            QVERIFY2(win.view->scale_y == 2.0 * 200 * 0.01, win.name);  // redrawn at the factor
            win.scale->set_position(500);
            win.scale->up_button()->click();  // at the top nothing happens
            QVERIFY2(win.view->vfactor == 2.0, win.name);
            QVERIFY2(win.scale->position() == 500, win.name);
            win.scale->set_position(10);
            win.scale->down_button()->click();
            QVERIFY2(win.view->vfactor == 1.0, win.name);
            QVERIFY2(win.scale->position() == 10, win.name);
        });
    }

    void shift_arrows_act_one_click_late() {
        in_each_window([](const PlotWindow& win) {
            std::vector<double> mins;
            // The right-hand arrow lowers the position (increment -1); a turn shows a click late.
            for (QToolButton* b : {win.shift->up_button(), win.shift->up_button(), win.shift->down_button(),
                                   win.shift->down_button()}) {
                b->click();
                mins.push_back(work_values.angle_min);
            }
            QVERIFY2(mins == (std::vector<double>{10, 9, 8, 9}), win.name);
            QVERIFY2(work_values.angle_max == 72.0, win.name);
            QVERIFY2(win.shift->position() == 180, win.name);
            QVERIFY2(win.view->xmin == 9.0, win.name);
            // Both windows' range boxes show the range in use, as after a zoom.
            for (QLineEdit* box : {form1->ui.Edit30, Form7->ui.Edit30}) QVERIFY2(box->text() == "    9.00", win.name);
            for (QLineEdit* box : {form1->ui.Edit31, Form7->ui.Edit31}) QVERIFY2(box->text() == "   72.00", win.name);
        });
    }

    void reset_shows_the_full_range_at_factor_one() {
        in_each_window([](const PlotWindow& win) {
            drag(win, Qt::LeftButton, QPoint(483, 40), QPoint(643, 60));
            QVERIFY2(win.view->vfactor == 1.25, win.name);
            win.shift->up_button()->click();
            win.shift->up_button()->click();
            QTest::mouseClick(win.reset, Qt::LeftButton);
            QVERIFY2(work_values.angle_min == 5.0, win.name);
            QVERIFY2(work_values.angle_max == 90.0, win.name);
            QVERIFY2(win.view->vfactor == 1.0, win.name);
            QVERIFY2(win.scale->position() == 10, win.name);
            QVERIFY2(win.shift->position() == 178, win.name);  // the shift arrows keep theirs
            QVERIFY2(win.view->shift_last == 179, win.name);
            QVERIFY2(win.view->xmax == 90.0, win.name);  // redrawn
            for (QLineEdit* box : {form1->ui.Edit31, Form7->ui.Edit31}) QVERIFY2(box->text() == "   90.00", win.name);
        });
    }
};

TORVAN_UI_TEST(PlotViewTest);

}  // namespace torvan::uitest

#include "test_plot_view.moc"
