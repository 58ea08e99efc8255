// The Diagram window: its redraw from the working data, the read-out, the theta switch, its
// bounds, and a look at the picture itself. Its zoom, arrows and reset are test_plot_view's.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>

#include "diagram_window.h"
#include "harness.h"
#include "number_text.h"
#include "radio_group.h"
#include "routines.h"
#include "text_fit.h"

namespace torvan::uitest {
namespace {

using Stroke = PlotCanvas::Stroke;

const QColor kGreen(0, 128, 0);

// The picture made 1022 x 250: 20 pixels per degree over a span of 51 degrees, the axis on
// row 200, and 2 pixels per intensity unit at factor 1.
void size_picture() {
    const int bar = form6->ui.Panel1->height();
    form6->resize(1022, 250 + bar + 30);
    QCOMPARE(form6->ui.Image1->size(), QSize(1022, 250));
}

// 2-theta 10..61 shown; the profile every 0.125 degree from 5 to 79.875, a baseline of 10
// with peaks at 20 and 35.5; two measured peaks, both paired; calculated lines in a list
// whose last entry lies below the one before it, so only a loop that stops at the first line
// beyond the range leaves it out.
void load_scene() {
    work_values.angle_min = 10;
    work_values.angle_max = 61;
    work_values.full_angle_min = 5;
    work_values.full_angle_max = 90;
    work_values.work_lambda = 1.54056;
    const float calc[] = {9.9f, 20, 35.5f, 62, 40};
    calc_refl.calc_count = 5;
    for (int i = 1; i <= 5; ++i) calc_refl.calc_2theta[i] = calc[i - 1];
    profile.profile_count = 600;
    for (int i = 1; i <= 600; ++i) {
        const double a = 5 + 0.125 * (i - 1);
        profile.profile_angle[i] = static_cast<float>(a);
        profile.profile_intensity[i] = static_cast<float>(
            10 + 90 * std::exp(-std::pow((a - 20) / 0.2, 2)) + 40 * std::exp(-std::pow((a - 35.5) / 0.2, 2)));
    }
    profile.profile_file_name = "/data/quartz.raw";
    peaks.peak_count = 2;
    peaks.peak_angle[1] = 20;
    peaks.peak_intensity[1] = 100;
    peaks.peak_angle[2] = 35.5;
    peaks.peak_intensity[2] = 50;
    peaks.peak_file_name = "/data/quartz.dif";
    selection.sel_count = 2;
    selection.sel_obs_2theta[1] = 20;
    selection.sel_calc_2theta[1] = 20;
    selection.sel_obs_2theta[2] = 35.5;
    selection.sel_calc_2theta[2] = 35.5;
    marks.marked_sel = 2;
    size_picture();
    draw_diagram();
}

std::vector<Stroke> record_redraw() {
    std::vector<Stroke> strokes;
    form6->ui.Image1->canvas.recording = &strokes;
    draw_diagram();
    form6->ui.Image1->canvas.recording = nullptr;
    return strokes;
}

std::vector<Stroke> of_colour(const std::vector<Stroke>& all, Stroke::Kind kind, QColor colour) {
    std::vector<Stroke> out;
    for (const Stroke& s : all)
        if (s.kind == kind && s.colour == colour) out.push_back(s);
    return out;
}

Stroke line(int x0, int y0, int x1, int y1, QColor c) { return {Stroke::line, c, {QPoint(x0, y0), QPoint(x1, y1)}, {}}; }

void drag(Qt::MouseButton button, QPoint from, QPoint to) {
    PlotPicture* picture = form6->ui.Image1;
    QTest::mousePress(picture, button, {}, from);
    QTest::mouseMove(picture, to);
    QTest::mouseRelease(picture, button, {}, to);
}

bool blank(const QImage& image) {
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixelColor(x, y) != Qt::white) return false;
    return true;
}

}  // namespace

class DiagramTest : public QObject {
    Q_OBJECT
private slots:
    void blank_until_a_range_is_drawn() {
        World w;
        w.start();
        size_picture();
        draw_diagram();
        QVERIFY(blank(form6->ui.Image1->canvas.image()));
        QVERIFY(!form6->diag.on());
        QTest::mouseMove(form6->ui.Image1, QPoint(300, 100));
        QVERIFY(form6->ui.Edit4->text().isEmpty());
        drag(Qt::LeftButton, QPoint(300, 40), QPoint(200, 60));  // nothing to zoom to
        QCOMPARE(work_values.angle_min, 0.0);
        QCOMPARE(work_values.angle_max, 0.0);
        QVERIFY(!form6->ui.Image1->has_band());

        // A range of no width: a white picture, and the frame stays off.
        load_scene();
        QVERIFY(form6->diag.on());
        work_values.angle_min = work_values.angle_max = 30;
        draw_diagram();
        QVERIFY(blank(form6->ui.Image1->canvas.image()));
        QVERIFY(!form6->diag.on());
        QCOMPARE(form6->diag.scale_x, 0.0);
        drag(Qt::LeftButton, QPoint(300, 40), QPoint(200, 60));
        QCOMPARE(work_values.angle_min, 30.0);
        QCOMPARE(work_values.angle_max, 30.0);
    }

    void calculated_lines_skip_below_and_stop_above_the_range() {
        World w;
        w.start();
        load_scene();
        // 20 and 35.5 on columns 3 + 200 and 3 + 510, from the axis down to the last row;
        // 9.9 is below the range, 62 above it, and 40 comes after 62.
        QCOMPARE(of_colour(record_redraw(), Stroke::line, kGreen),
                 (std::vector<Stroke>{line(203, 200, 203, 249, kGreen), line(513, 200, 513, 249, kGreen)}));
        QCOMPARE(form6->ui.Label3->text(), QString("Calculated reflections "));
        QCOMPARE(form6->ui.Label3->y(), form6->ui.Panel1->y() - 15);
        crystal.cell_file_name = "/data/cells/quartz.cry";
        draw_diagram();
        QCOMPARE(form6->ui.Label3->text(), QString("Calculated reflections: quartz.cry"));
    }

    void profile_is_one_polyline_of_1008_vertices_over_the_range() {
        World w;
        w.start();
        load_scene();
        const auto lines = of_colour(record_redraw(), Stroke::polyline, Qt::black);
        QCOMPARE(lines.size(), std::size_t(1));
        const std::vector<QPoint>& v = lines[0].points;
        QCOMPARE(v.size(), std::size_t(1008));
        // Point 41 (10 degrees) to point 449 (61 degrees), both at intensity 10: row 200 - 20.
        QCOMPARE(v.front(), QPoint(3, 180));
        QCOMPARE(v.back(), QPoint(1023, 180));
        // Point 42 at 10.125 degrees: 2.5 pixels right of the start, rounded to 2.
        QVERIFY(std::find(v.begin(), v.end(), QPoint(5, 180)) != v.end());
        QVERIFY(std::is_sorted(v.begin(), v.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); }));
        QCOMPARE(form6->ui.Label1->text(), QString("Observed profile: quartz.raw"));
        QCOMPARE(form6->ui.Label1->geometry().right(), form6->ui.Panel1->width() - 3);  // ends 2 pixels from the edge

        // No point in the range, or a name without points: no line, nothing read beyond the list.
        work_values.angle_min = 80;
        work_values.angle_max = 90;
        QVERIFY(of_colour(record_redraw(), Stroke::polyline, Qt::black).empty());
        work_values.angle_min = 10;
        work_values.angle_max = 61;
        profile.profile_count = 0;
        QVERIFY(of_colour(record_redraw(), Stroke::polyline, Qt::black).empty());

        // "Delete the RAW diagram": the profile is gone (not only undrawn), and so is its caption.
        profile.profile_count = 600;
        QTest::mouseClick(form6->ui.BitBtn5, Qt::LeftButton);
        QVERIFY(profile.profile_file_name.empty());
        QCOMPARE(profile.profile_count, 0);
        QCOMPARE(profile.profile_lambda, 0.0);
        QVERIFY(of_colour(record_redraw(), Stroke::polyline, Qt::black).empty());
        QVERIFY(form6->ui.Label1->isHidden());
        QCOMPARE(form6->ui.Label1->text(), QString());
    }

    void peaks_and_pairs() {
        World w;
        w.start();
        load_scene();
        const std::vector<Stroke> all = record_redraw();
        // Peak 1, intensity 100 at factor 1: a grey line and a black bar up to row 1.
        const QColor grey(128, 128, 128);
        QCOMPARE(of_colour(all, Stroke::line, grey),
                 (std::vector<Stroke>{line(203, 200, 203, 1, grey), line(513, 200, 513, 1, grey)}));
        const auto black = of_colour(all, Stroke::line, Qt::black);
        QVERIFY(std::find(black.begin(), black.end(), line(203, 200, 203, 1, Qt::black)) != black.end());
        QVERIFY(std::find(black.begin(), black.end(), line(513, 200, 513, 100, Qt::black)) != black.end());
        // Pair 2 is the marked one: red, the other blue; each number above and below.
        QCOMPARE(of_colour(all, Stroke::line, QColor(255, 0, 0)),
                 (std::vector<Stroke>{line(513, 200, 513, 15, Qt::red), line(513, 200, 513, 235, Qt::red)}));
        QCOMPARE(of_colour(all, Stroke::line, QColor(0, 0, 255)).size(), std::size_t(2));
        std::vector<Stroke> numbers;
        for (const Stroke& s : all)
            if (s.kind == Stroke::label && (s.text == "1" || s.text == "2")) numbers.push_back(s);
        QCOMPARE(numbers.size(), std::size_t(4));
        QCOMPARE(numbers[2].points[0], QPoint(509, 15));
        QCOMPARE(numbers[3].points[0], QPoint(509, 235));
        QCOMPARE(form6->ui.Label2->text(), QString("Measured reflections: quartz.dif"));
    }

    void axis_ticks_in_theta_mode() {
        World w;
        w.start();
        size_picture();
        work_values.angle_min = 10;
        work_values.angle_max = 80;
        radio_item(form6->ui.RadioGroup1, 0)->click();
        QStringList labels;
        for (const Stroke& s : record_redraw())
            if (s.kind == Stroke::label) labels << s.text;
        QCOMPARE(labels, QStringList({"  5.0", " 10.0", " 15.0", " 20.0", " 25.0", " 30.0", " 35.0", " 40.0"}));
    }

    // The first and last labels of 10 to 70 degrees fall on the picture's edges: both are
    // moved inward and shown whole, the others stay under their ticks.
    void first_and_last_axis_labels_show_whole() {
        World w;
        w.start();
        size_picture();
        work_values.angle_min = 10;
        work_values.angle_max = 70;
        std::vector<Stroke> labels;
        for (const Stroke& s : record_redraw())
            if (s.kind == Stroke::label) labels.push_back(s);
        QCOMPARE(labels.size(), std::size_t(7));
        QCOMPARE(labels.front().text, QString(" 10.0"));
        QCOMPARE(labels.back().text, QString(" 70.0"));
        const PlotCanvas& canvas = form6->ui.Image1->canvas;
        const QRect inside(1, 1, canvas.width() - 2, canvas.height() - 2);
        for (const Stroke& s : {labels.front(), labels.back()}) {
            const QRect box = canvas.text_box(s.points[0].x(), s.points[0].y(), s.text);
            QVERIFY2(inside.contains(box), qPrintable(s.text));
        }
        // 30 degrees, on column 3 + 20 x 17: where every label goes, 10 pixels left of its tick.
        QCOMPARE(labels[2].points[0], QPoint(3 + 20 * 17 - 10, 205));
    }

    void read_out_of_angle_and_d() {
        World w;
        w.start();
        load_scene();
        // Column 603 is 40 degrees 2-theta; in theta mode over 5..56, column 303 is theta 20.
        QTest::mouseMove(form6->ui.Image1, QPoint(603, 100));
        QCOMPARE(form6->ui.Edit4->text(), QString("2T=   40.00  d=  2.252"));
        work_values.angle_max = 112;
        radio_item(form1->page1.radiogroup1, 0)->click();  // the main window's switch redraws too
        QTest::mouseMove(form6->ui.Image1, QPoint(303, 100));
        QCOMPARE(form6->ui.Edit4->text(), QString("T=   20.00  d=  2.252"));
        // Off the picture the read-out is emptied.
        QTest::mouseMove(form6, QPoint(500, 5));
        QVERIFY(form6->ui.Edit4->text().isEmpty());
        // At 0 degrees there is no d.
        radio_item(form6->ui.RadioGroup1, 1)->click();
        work_values.angle_min = -10;
        work_values.angle_max = 41;
        draw_diagram();
        QTest::mouseMove(form6->ui.Image1, QPoint(203, 100));
        QCOMPARE(form6->ui.Edit4->text(), QString("2T=    0.00  d="));
    }

    void theta_switch_redraws_in_the_new_units() {
        World w;
        w.start();
        load_scene();
        radio_item(form6->ui.RadioGroup1, 0)->click();
        QCOMPARE(item_index(form1->page1.radiogroup1), 0);
        QVERIFY(form6->diag.theta);
        QCOMPARE(form6->diag.xmin, 5.0);
        QCOMPARE(form6->diag.xmax, 30.5);
        radio_item(form1->page1.radiogroup1, 1)->click();
        QCOMPARE(item_index(form6->ui.RadioGroup1), 1);
        QVERIFY(!form6->diag.theta);
        QCOMPARE(form6->diag.xmin, 10.0);
    }

    void every_erase_redraws() {
        World w;
        w.start();
        load_scene();
        std::vector<Stroke> strokes;
        form6->ui.Image1->canvas.recording = &strokes;
        form1->ui.Profile2->trigger();
        QVERIFY(of_colour(strokes, Stroke::polyline, Qt::black).empty());
        QVERIFY(!of_colour(strokes, Stroke::line, kGreen).empty());
        strokes.clear();
        form1->ui.Cellparameters1->trigger();
        QVERIFY(!strokes.empty());
        QVERIFY(of_colour(strokes, Stroke::line, kGreen).empty());
        form6->ui.Image1->canvas.recording = nullptr;
        form1->ui.All1->trigger();
        QVERIFY(blank(form6->ui.Image1->canvas.image()));
    }

    void the_clipboard_is_never_the_picture_store() {
        World w;
        w.start();
        QApplication::clipboard()->setText("the user's text");
        load_scene();
        QTest::mousePress(form6->ui.Image1, Qt::LeftButton, {}, QPoint(203, 40));
        QTest::mouseMove(form6->ui.Image1, QPoint(250, 60));
        QTest::mouseMove(form6->ui.Image1, QPoint(303, 60));
        QTest::mouseRelease(form6->ui.Image1, Qt::LeftButton, {}, QPoint(303, 60));
        form6->ui.UpDown2->up_button()->click();
        QTest::mouseClick(form6->ui.BitBtn4, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QString("the user's text"));
    }

    void profile_menu_opens_each_format() {
        World w;
        w.start();
        const QList<QAction*> items = form6->PopupMenu2->actions();
        QStringList captions;
        for (QAction* a : items) {
            captions << a->text();
            a->trigger();  // the open dialog, on the item's own filter (cancelled here)
            QCOMPARE(w.svc.dialogs_seen.back().filter_index, static_cast<int>(captions.size()));
        }
        QCOMPARE(captions, QStringList({"&BrukerFormat (*.raw)", "&Rietveld Format (*.dat)", "&CPI Format (*.cpi)",
                                        "&Philips Format (*.rd)"}));
        QTest::mouseClick(form6->ui.BitBtn3, Qt::LeftButton);
        QVERIFY(form6->PopupMenu2->isVisible());
        form6->PopupMenu2->hide();
    }

    void windows_meet_without_overlapping() {
        World w;
        w.start();
        form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1));
        QVERIFY(QTest::qWaitForWindowExposed(form6));
        QCOMPARE(form1->frameGeometry(), QRect(0, 0, 1020, 455));
        QCOMPARE(form6->frameGeometry(), QRect(0, 456, 1020, 280));
        // The picture and the bar share the inside the frame leaves.
        QCOMPARE(form6->ui.Image1->width(), form6->width());
        QCOMPARE(form6->ui.Panel1->geometry().bottom(), form6->height() - 1);
    }

    void screenshot_shows_the_lines_where_they_belong() {
        World w;
        w.start();
        load_scene();
        QVERIFY(QTest::qWaitForWindowExposed(form6));
        QTest::mouseMove(form6->ui.Image1, QPoint(603, 100));
#ifdef TORVAN_BINARY_DIR
        form6->grab().save(TORVAN_BINARY_DIR "/ui-diagram-window.png");
#endif
        // Without the pairs' marks over them, only the calculated lines are green below the
        // axis, on the picture's columns 203 and 513.
        selection.sel_count = 0;
        draw_diagram();
        const QImage shot = form6->grab().toImage();
        const int picture_top = form6->ui.Image1->y();
        for (int x = 0; x < shot.width(); ++x) {
            const bool green = shot.pixelColor(x, picture_top + 225) == kGreen;
            QVERIFY2(green == (x == 203 || x == 513), qPrintable(QString("column %1").arg(x)));
        }
        // The profile's baseline (intensity 10, row 180) in black between the peaks.
        QCOMPARE(shot.pixelColor(303, picture_top + 180), QColor(Qt::black));
        QCOMPARE(cut_captions(form6), QStringList());
    }
};

TORVAN_UI_TEST(DiagramTest);

}  // namespace torvan::uitest

#include "test_diagram_window.moc"
