// Pairing with the mouse on the Diagram's picture, and its "Reset the selected reflections".
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "diagram_window.h"
#include "harness.h"
#include "plot_picture.h"
#include "radio_group.h"
#include "routines.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace {

using Stroke = PlotCanvas::Stroke;

// A picture of 1022 x 250 over 2-theta 10..61: 20 pixels per degree from column 3, the axis
// on row 200. Peaks at 20.0 and 35.5 (columns 203 and 513); calculated 1 0 0 at 20.05 and
// 1 1 0 at 35.5, 2 0 0 at 40.0 far from any peak.
void scene() {
    work_values.angle_min = 10;
    work_values.angle_max = 61;
    work_values.full_angle_min = 5;
    work_values.full_angle_max = 90;
    work_values.work_lambda = 1.54056;
    peaks.peak_count = 2;
    peaks.peak_angle[1] = 20.0;
    peaks.peak_intensity[1] = 100;
    peaks.peak_angle[2] = 35.5;
    peaks.peak_intensity[2] = 50;
    const int hkl[3][3] = {{1, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    const float two_theta[3] = {20.05f, 35.5f, 40.0f};
    calc_refl.calc_count = 3;
    for (int j = 1; j <= 3; ++j) {
        calc_refl.calc_h[j] = static_cast<int16_t>(hkl[j - 1][0]);
        calc_refl.calc_k[j] = static_cast<int16_t>(hkl[j - 1][1]);
        calc_refl.calc_l[j] = static_cast<int16_t>(hkl[j - 1][2]);
        calc_refl.calc_2theta[j] = two_theta[j - 1];
        calc_refl.calc_d[j] = 1;
    }
    form6->resize(1022, 250 + form6->ui.Panel1->height() + 30);
    QCOMPARE(form6->ui.Image1->size(), QSize(1022, 250));
    form1->ui.PageControl1->setCurrentWidget(form1->TabSheet3);
    draw_diagram();
}

void click(Qt::MouseButton button, int x, int y) { QTest::mouseClick(form6->ui.Image1, button, {}, QPoint(x, y)); }

// The pair numbers written on the picture (15 pixels from its top or bottom), with where they stand.
std::vector<std::pair<QString, QPoint>> numbers() {
    std::vector<Stroke> strokes;
    form6->ui.Image1->canvas.recording = &strokes;
    draw_diagram();
    form6->ui.Image1->canvas.recording = nullptr;
    std::vector<std::pair<QString, QPoint>> out;
    for (const Stroke& s : strokes)
        if (s.kind == Stroke::label && (s.points[0].y() == 15 || s.points[0].y() == 235))
            out.emplace_back(s.text, s.points[0]);
    return out;
}

QString pair_cell(int col, int row) { return VclGrid(form1->page3.StringGrid3).cells(col, row); }

}  // namespace

class DiagramPairingTest : public QObject {
    Q_OBJECT
private slots:
    void a_click_above_the_axis_pairs_the_peak_and_numbers_it_on_the_picture() {
        World w;
        w.start();
        scene();
        VclGrid(form1->page4.StringGrid6).set_cells(0, 1, "1");
        click(Qt::LeftButton, 207, 100);  // 4 pixels from the peak: nothing under the click
        QCOMPARE(selection.sel_count, 0);
        click(Qt::LeftButton, 206, 100);  // 3 pixels
        QCOMPARE(selection.sel_count, 1);
        QCOMPARE(pair_cell(1, 1) + "|" + pair_cell(2, 1) + "|" + pair_cell(3, 1),
                 QString("  1  0  0|  20.000|  20.050"));
        QCOMPARE(marks.marked_peak, 1);
        QCOMPARE(marks.marked_calc, 1);
        QCOMPARE(VclGrid(form1->page4.StringGrid6).cells(0, 1), QString());  // the refined list is gone
        // Pair 1 above its measured line and below its calculated one (column 204).
        const auto n = numbers();
        QCOMPARE(n.size(), std::size_t(2));
        QCOMPARE(n[0], std::make_pair(QString("1"), QPoint(199, 15)));
        QCOMPARE(n[1], std::make_pair(QString("1"), QPoint(200, 235)));
        QVERIFY(w.svc.errors.isEmpty());
#ifdef TORVAN_BINARY_DIR
        form6->ui.Image1->grab().save(TORVAN_BINARY_DIR "/ui-diagram-pick.png");
#endif
    }

    void below_the_axis_the_reflection_is_picked_and_the_right_button_unpicks() {
        World w;
        w.start();
        scene();
        click(Qt::LeftButton, 513, 220);  // 1 1 0 with the peak at 35.5
        click(Qt::LeftButton, 204, 220);  // 1 0 0 with the peak at 20.0
        QCOMPARE(selection.sel_count, 2);
        QCOMPARE(pair_cell(1, 1) + "|" + pair_cell(1, 2), QString("  1  0  0|  1  1  0"));  // sorted
        click(Qt::LeftButton, 603, 220);  // 2 0 0 lies 4.5 degrees from the nearest peak
        QCOMPARE(selection.sel_count, 2);
        QCOMPARE(marks.marked_peak, 2);  // the peak it was measured against

        click(Qt::RightButton, 600, 50);  // no measured angle there
        QCOMPARE(selection.sel_count, 2);
        click(Qt::RightButton, 202, 230);  // pair 1's measured angle, clicked below the axis
        QCOMPARE(selection.sel_count, 1);
        QCOMPARE(pair_cell(1, 1) + "|" + pair_cell(0, 1), QString("  1  1  0| 1"));
        QCOMPARE(VclGrid(form1->page3.StringGrid3).row_count(), 3);
        QCOMPARE(numbers().size(), std::size_t(2));
    }

    void picks_need_the_selection_page_the_left_or_right_button_and_a_tolerance() {
        World w;
        w.start();
        scene();
        click(Qt::MiddleButton, 203, 100);
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet1);
        click(Qt::LeftButton, 203, 100);
        QCOMPARE(selection.sel_count, 0);
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet3);
        form1->page3.Edit26->setText("0,1");
        click(Qt::LeftButton, 203, 100);
        QCOMPARE(selection.sel_count, 0);
        QCOMPARE(w.svc.errors, QStringList{"Error (angular tolerance)"});
        QCOMPARE(marks.marked_peak, -1);
    }

    void in_theta_mode_the_picture_and_tolerance_are_in_theta() {
        World w;
        w.start();
        scene();
        radio_item(form6->ui.RadioGroup1, 0)->click();  // redraws over theta 5..30.5: 40 px per degree
        QVERIFY(form6->diag.theta);
        form1->page3.Edit26->setText("0.03");  // 0.06 degrees 2-theta: 20.05 is within it
        click(Qt::LeftButton, 203, 100);       // theta 10.0
        QCOMPARE(selection.sel_count, 1);
        QCOMPARE(pair_cell(2, 0) + "|" + pair_cell(2, 1), QString("T Obs|  10.000"));
    }

    void reset_button_forgets_every_pair() {
        World w;
        w.start();
        scene();
        click(Qt::LeftButton, 203, 100);
        click(Qt::LeftButton, 513, 100);
        QCOMPARE(selection.sel_count, 2);
        marks.marked_peak = 2;
        form6->ui.BitBtn2->click();
        QCOMPARE(selection.sel_count, 0);
        QCOMPARE(pair_cell(1, 1), QString());
        QVERIFY(numbers().empty());
        QCOMPARE(marks.marked_peak, 2);  // the marks stay
    }
};

TORVAN_UI_TEST(DiagramPairingTest);

}  // namespace torvan::uitest

#include "test_diagram_pairing.moc"
