// The peak-measuring window: its redraw, the peak grid and its sort, adding and deleting
// peaks with the mouse, the read-out, Peak Kill, activation, the search panel, and a look at
// the window itself. Its zoom, arrows and reset are test_plot_view's.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>

#include "colours.h"
#include "diagram_window.h"
#include "harness.h"
#include "plot_scene.h"
#include "peak_rows.h"
#include "peak_window.h"
#include "radio_group.h"
#include "routines.h"
#include "text_fit.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace {

using Stroke = PlotCanvas::Stroke;

const QColor kBlue = bgr(0xFF0000);
const QColor kRed = bgr(0x0000FF);
const QColor kGreen = bgr(0x008000);
const QColor kPurple = bgr(0x800080);
const QColor kMagenta(255, 0, 255);

PlotPicture* picture() { return Form7->ui.Image1; }

// The window shown (as the Diagram button shows it) with its picture made 1010 x 220: the
// axis on row 200, 2 pixels per intensity unit at factor 1.
void show_window() {
    Form7->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form7));
    picture()->resize(1010, 220);
}

// 2-theta 10..73 shown: 1008 columns over 63 degrees, 16 pixels per degree, so 2-theta x lies
// on column 3 + 16 (x - 10). The profile every 0.125 degree from 5 to 79.875, point i with
// intensity i / 20 (each point its own value, none above row 140). Its wavelength differs
// from the working one, so the read-out and the grid tell which they use.
void load_scene() {
    show_window();
    set_plot_scene();
    draw_pattern();
}

using test::Peak;
using test::current_peaks;

void set_peaks(const std::vector<Peak>& list) {
    test::set_peak_rows(list);
    fill_search_grid();
    draw_pattern();
}

QStringList grid_row(int row) {
    VclGrid g(Form7->ui.StringGrid2);
    QStringList cells;
    for (int c = 0; c < 4; ++c) cells << g.cells(c, row);
    return cells;
}

std::vector<Stroke> record(const std::function<void()>& action) {
    std::vector<Stroke> strokes;
    picture()->canvas.recording = &strokes;
    action();
    picture()->canvas.recording = nullptr;
    return strokes;
}

std::vector<Stroke> of_kind(const std::vector<Stroke>& all, Stroke::Kind kind, QColor colour) {
    std::vector<Stroke> out;
    for (const Stroke& s : all)
        if (s.kind == kind && s.colour == colour) out.push_back(s);
    return out;
}

void click(Qt::MouseButton button, QPoint at) {
    QTest::mousePress(picture(), button, {}, at);
    QTest::mouseRelease(picture(), button, {}, at);
}

void drag(Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(picture(), button, {}, from);
    QTest::mouseMove(picture(), to);
    QTest::mouseRelease(picture(), button, {}, to);
}

void activate() {
    QEvent e(QEvent::WindowActivate);
    QApplication::sendEvent(Form7, &e);
}

void set_theta() { radio_item(form1->page1.radiogroup1, 0)->click(); }

}  // namespace

class PeakWindowTest : public QObject {
    Q_OBJECT
private slots:
    void click_adds_a_peak_in_theta_mode() {
        World w;
        w.start();
        load_scene();
        work_values.angle_max = 136;  // theta 5..68: 16 pixels per degree theta
        set_theta();
        set_peaks({{60, 50, 3}});
        // Theta 20 on column 243: 2-theta 40, exactly on point 281, whose intensity it takes.
        click(Qt::LeftButton, QPoint(243, 150));
        QCOMPARE(current_peaks(), (std::vector<Peak>{{40, 281 * 0.05f, 1}, {60, 50, 3}}));
        QCOMPARE(grid_row(0), (QStringList{"Theta", "Dhkl", "Int.", "N"}));
        // The grid's d uses the working wavelength: 1.54056 / (2 sin(40 / 114.5916)) = 2.2521.
        QCOMPARE(grid_row(1), (QStringList{" 20.000", "   2.252", "  14.050", "1"}));
        QCOMPARE(grid_row(2), (QStringList{" 30.000", "   1.541", "  50.000", "2"}));
        QCOMPARE(Form7->ui.Panel4->text(), QString("Nb of selected peaks: 2"));
        QCOMPARE(form1->ui.edit7->text(), QString(" 1.54056"));

        // In 2-theta mode column 486 is 40.1875, between points 282 (40.125) and 283 (40.25):
        // the point below, not the nearer one.
        set_peaks({});
        radio_item(form1->page1.radiogroup1, 1)->click();
        work_values.angle_max = 73;
        draw_pattern();
        click(Qt::LeftButton, QPoint(486, 150));
        QCOMPARE(current_peaks(), (std::vector<Peak>{{40.1875, 282 * 0.05f, 1}}));
        QCOMPARE(grid_row(0)[0], QString("2Theta"));
    }

    // Nobody sees a hidden picture: its redraw waits for the window to show, and then shows
    // the data as they are.
    void a_hidden_window_draws_when_it_shows_again() {
        World w;
        w.start();
        load_scene();
        set_peaks({{20, 50, 2}, {30, 40, 3}});
        const QImage before = picture()->canvas.image();
        Form7->hide();
        work_values.angle_max = 40;
        set_peaks({{20, 50, 2}});
        QVERIFY(record([] { draw_pattern(); }).empty());
        QCOMPARE(picture()->canvas.image(), before);
        Form7->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form7));
        const QImage shown = picture()->canvas.image();
        QVERIFY(shown != before);
        draw_pattern();
        QCOMPARE(picture()->canvas.image(), shown);
    }

    // The style's icons are read when their buttons first show, not at start.
    void the_buttons_take_their_icons_when_shown() {
        World w;
        w.start();
        QVERIFY(Form7->ui.BitBtn3->icon().isNull());
        Form7->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form7));
        QVERIFY(!Form7->ui.BitBtn3->icon().isNull());
        QVERIFY(Form7->ui.BitBtn6->icon().isNull());  // on the search panel, hidden
        Form7->ui.Panel2->show();
        QVERIFY(!Form7->ui.BitBtn6->icon().isNull());
    }

    void no_second_peak_at_the_same_place_and_none_past_500() {
        World w;
        w.start();
        load_scene();
        click(Qt::LeftButton, QPoint(483, 150));
        QCOMPARE(peaks.peak_count, 1);
        // The same column again: nothing added and nothing redrawn.
        const auto strokes = record([] { click(Qt::LeftButton, QPoint(483, 150)); });
        QVERIFY(strokes.empty());
        QCOMPARE(peaks.peak_count, 1);
        // A full list: the message, still 500 peaks.
        std::vector<Peak> full;
        for (int i = 0; i < 500; ++i) full.push_back({11 + 0.1 * i, 5, 1});
        set_peaks(full);
        click(Qt::LeftButton, QPoint(490, 150));
        QCOMPARE(w.svc.errors, QStringList{"Too many peaks (>500)"});
        QCOMPARE(peaks.peak_count, 500);
        QCOMPARE(VclGrid(Form7->ui.StringGrid2).row_count(), 503);
    }

    void right_click_deletes_the_marker_at_the_press_column() {
        // Markers at 20, 30 and 40 degrees on columns 163, 323 and 483.
        const struct {
            const char* name;
            int press, release;
            std::vector<Peak> left;
        } cases[] = {
            {"3 pixels right of a marker", 326, 600, {{20, 10, 2}, {40, 30, 4}}},
            {"3 pixels left", 320, 320, {{20, 10, 2}, {40, 30, 4}}},
            {"4 pixels off, released on it", 327, 323, {{20, 10, 2}, {30, 20, 3}, {40, 30, 4}}},
            {"the last marker", 485, 485, {{20, 10, 2}, {30, 20, 3}}},
        };
        for (const auto& c : cases) {
            World w;
            w.start();
            load_scene();
            set_peaks({{20, 10, 2}, {30, 20, 3}, {40, 30, 4}});
            QTest::mousePress(picture(), Qt::RightButton, {}, QPoint(c.press, 100));
            QTest::mouseRelease(picture(), Qt::RightButton, {}, QPoint(c.release, 100));
            QVERIFY2(current_peaks() == c.left, c.name);
            QVERIFY2(grid_row(static_cast<int>(c.left.size()) + 1)[0].isEmpty(), c.name);
        }
    }

    void grid_sort_moves_angle_intensity_and_type_in_exchange_order() {
        World w;
        w.start();
        load_scene();
        // The exchange sort puts the second 20 before the first: 20 > 10 swaps entries 1 and 3.
        set_peaks({{20, 7, 2}, {20, 9, 1}, {10, 5, 3}});
        QCOMPARE(current_peaks(), (std::vector<Peak>{{10, 5, 3}, {20, 9, 1}, {20, 7, 2}}));
        QCOMPARE(grid_row(1), (QStringList{" 10.000", "   8.838", "   5.000", "1"}));
        QCOMPARE(grid_row(3), (QStringList{" 20.000", "   4.436", "   7.000", "3"}));
        QCOMPARE(VclGrid(Form7->ui.StringGrid2).row_count(), 20);
        // The rows are painted in their peak's colour, the empty ones black.
        const QImage shot = Form7->ui.StringGrid2->grab().toImage();
        // Text pixels of a row: its colour, or a blend of it with the white ground.
        auto tint = [&](int row) {
            const QRect r = Form7->ui.StringGrid2->visualItemRect(Form7->ui.StringGrid2->item(row - 1, 0));
            const QPoint at = Form7->ui.StringGrid2->viewport()->mapTo(Form7->ui.StringGrid2, r.topLeft());
            QColor darkest = Qt::white;
            for (int y = at.y(); y < at.y() + r.height(); ++y)
                for (int x = at.x(); x < at.x() + r.width() - 1; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c.lightness() < darkest.lightness()) darkest = c;
                }
            return darkest;
        };
        auto reddish = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
        auto bluish = [](QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; };
        auto greyish = [](QColor c) { return std::abs(c.red() - c.blue()) < 30 && c.lightness() < 100; };
        QVERIFY(reddish(tint(1)));
        QVERIFY(greyish(tint(2)));
        QVERIFY(bluish(tint(3)));
        QStringList cut = cut_grid_texts(Form7->ui.StringGrid2);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        set_peaks({{179.999, 100, 1}, {0.5, 100, 1}});
        cut = cut_grid_texts(Form7->ui.StringGrid2);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        // No d where the sine is 0.
        set_peaks({{0, 1, 1}});
        QCOMPARE(grid_row(1)[1], QString());
    }

    void double_click_deletes_the_selected_row() {
        World w;
        w.start();
        load_scene();
        set_peaks({{20, 10, 2}, {30, 20, 3}, {40, 30, 4}});
        QTableWidget* grid = Form7->ui.StringGrid2;
        // As the mouse does it: a press selects, the second press is the double click.
        auto double_click = [](QWidget* area, QPoint at) {
            QTest::mouseClick(area, Qt::LeftButton, {}, at);
            QTest::mouseDClick(area, Qt::LeftButton, {}, at);
            QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        };
        auto cell = [grid](int row) { return grid->visualItemRect(grid->item(row - 1, 1)).center(); };
        double_click(grid->viewport(), cell(2));
        QCOMPARE(current_peaks(), (std::vector<Peak>{{20, 10, 2}, {40, 30, 4}}));
        QCOMPARE(Form7->grid_row, 2);
        // Again: the peak that moved into row 2 goes.
        double_click(grid->viewport(), cell(2));
        QCOMPARE(current_peaks(), (std::vector<Peak>{{20, 10, 2}}));
        // A row without a peak, and the header row: nothing.
        double_click(grid->viewport(), cell(5));
        QCOMPARE(peaks.peak_count, 1);
        grid->setCurrentCell(0, 0);
        double_click(grid->horizontalHeader()->viewport(), QPoint(10, 5));
        QCOMPARE(peaks.peak_count, 1);
    }

    void read_out_uses_the_profile_wavelength() {
        World w;
        w.start();
        load_scene();
        QVERIFY(Form7->ui.Edit4->text().isEmpty());
        // 1.5418 / (2 sin(40 / 114.592)) = 2.2540; the grid's 2.252 comes from 1.54056.
        QTest::mouseMove(picture(), QPoint(483, 100));
        QCOMPARE(Form7->ui.Edit4->text(), QString("2T=  40.00 d=  2.254"));
        QVERIFY(picture()->has_cursor_line());
        work_values.angle_max = 136;
        set_theta();
        QTest::mouseMove(picture(), QPoint(243, 100));  // theta 20: 1.5418 / (2 sin(20 / 57.2957))
        QCOMPARE(Form7->ui.Edit4->text(), QString("T=  20.00 d=  2.254"));
        // Off the picture nothing changes.
        QTest::mouseMove(picture(), QPoint(1011, 100));
        QCOMPARE(Form7->ui.Edit4->text(), QString("T=  20.00 d=  2.254"));
    }

    void nothing_to_read_before_a_profile_is_drawn() {
        World w;
        w.start();
        show_window();
        work_values.angle_min = 10;
        work_values.angle_max = 73;
        draw_pattern();  // no profile
        QTest::mouseMove(picture(), QPoint(483, 100));
        QVERIFY(Form7->ui.Edit4->text().isEmpty());
        QVERIFY(!picture()->has_cursor_line());
        click(Qt::LeftButton, QPoint(483, 100));
        QCOMPARE(peaks.peak_count, 0);
    }

    void redraw_profile_derivative_and_markers() {
        World w;
        w.start();
        load_scene();
        set_peaks({{20, 14, 0}, {30, 30, 1}, {35, 15, 2}, {40, 10, 3}, {50, 8, 4}, {60, 8, 5}});
        std::vector<Stroke> all = record([] { draw_pattern(); });
        const auto lines = of_kind(all, Stroke::polyline, Qt::black);
        QCOMPARE(lines.size(), std::size_t(1));
        // 1008 vertices from point 41 (10 degrees, intensity 2.05) to point 545 (73, 27.25).
        QCOMPARE(lines[0].points.size(), std::size_t(1008));
        QCOMPARE(lines[0].points.front(), QPoint(3, 196));
        QCOMPARE(lines[0].points.back(), QPoint(1011, 146));
        // Markers from the top row to the bottom one in their type's colour, numbered at row 5.
        const int columns[] = {163, 323, 403, 483, 643, 803};
        const QColor colours[] = {Qt::black, Qt::black, kBlue, kRed, kGreen, kPurple};
        const QImage image = picture()->canvas.image();
        for (int k = 0; k < 6; ++k) {
            const Stroke marker{Stroke::line, colours[k], {QPoint(columns[k], 0), QPoint(columns[k], 219)}, {}};
            QVERIFY(std::find(all.begin(), all.end(), marker) != all.end());
            QCOMPARE(image.pixelColor(columns[k], 60), colours[k]);
            const Stroke number{Stroke::label, Qt::black, {QPoint(columns[k], 5)}, QString::number(k + 1)};
            QVERIFY(std::find(all.begin(), all.end(), number) != all.end());
        }
        QCOMPARE(Form7->ui.Panel1->text(), QString("quartz.raw: Quartz, 2 h scan"));
        QVERIFY(of_kind(all, Stroke::polyline, kMagenta).empty());

        // The second derivative while the search is open and asked for: a zero line 180 rows
        // above the axis across the picture, and one vertex per column.
        QTest::mouseClick(Form7->ui.BitBtn10, Qt::LeftButton);
        Form7->ui.derivee->trigger();
        all = record([] { draw_pattern(); });
        QCOMPARE(of_kind(all, Stroke::line, kMagenta),
                 (std::vector<Stroke>{{Stroke::line, kMagenta, {QPoint(0, 20), QPoint(1010, 20)}, {}}}));
        const auto derivative = of_kind(all, Stroke::polyline, kMagenta);
        QCOMPARE(derivative.size(), std::size_t(1));
        QCOMPARE(derivative[0].points.size(), std::size_t(1008));
        QCOMPARE(derivative[0].points.front().x(), 4);
        QCOMPARE(derivative[0].points.back().x(), 1011);

        // No profile point in the range: no line, and nothing read beyond the profile.
        work_values.angle_min = 80;
        work_values.angle_max = 90;
        all = record([] { draw_pattern(); });
        QVERIFY(of_kind(all, Stroke::polyline, Qt::black).empty());
        QVERIFY(of_kind(all, Stroke::polyline, kMagenta).empty());
    }

    // 2-theta 10 to 70 puts the first and last tick on the picture's edges: their labels move
    // inward and show whole.
    void first_and_last_axis_labels_show_whole() {
        World w;
        w.start();
        load_scene();
        work_values.angle_max = 70;
        std::vector<Stroke> labels;
        for (const Stroke& s : record([] { draw_pattern(); }))
            if (s.kind == Stroke::label) labels.push_back(s);
        QCOMPARE(labels.size(), std::size_t(7));
        QCOMPARE(labels.front().text, QString(" 10.0"));
        QCOMPARE(labels.back().text, QString(" 70.0"));
        const PlotCanvas& canvas = picture()->canvas;
        const QRect inside(1, 1, canvas.width() - 2, canvas.height() - 2);
        for (const Stroke& s : {labels.front(), labels.back()}) {
            const QRect box = canvas.text_box(s.points[0].x(), s.points[0].y(), s.text);
            QVERIFY2(inside.contains(box), qPrintable(s.text));
        }
    }

    // The LaB6 scan after a search: the numbers are at least 10 pixels high and black, the
    // numbers of close markers (the K-alpha1/K-alpha2 pairs) do not run into each other, and
    // no marker crosses an axis label.
    void peak_numbers_are_readable_and_apart() {
        const std::filesystem::path scan =
            std::filesystem::path(TORVAN_SHARED_DIR) / "testdata" / "bruker_raw" / "gsas2tut__LaB6_Jan2018.raw";
        if (!std::filesystem::exists(scan)) QSKIP("no ../shared/testdata/bruker_raw/gsas2tut__LaB6_Jan2018.raw");
        World w;
        w.start();
        Form7->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form7));
        w.svc.dialog_results.push_back(chosen(scan));
        Form7->ui.DiffractATfileraw1->trigger();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        QVERIFY(profile.profile_count > 1000);
        Form7->ui.PeakSearch1->trigger();
        QTest::mouseClick(Form7->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(peaks.peak_count >= 9);

        const PlotCanvas& canvas = picture()->canvas;
        std::vector<QRect> boxes;
        std::vector<int> columns;
        const std::vector<Stroke> all = record([] { draw_pattern(); });
        for (const Stroke& s : all) {
            if (s.kind == Stroke::line && s.points[0].y() == 0 && s.points[1].y() == canvas.height() - 1)
                columns.push_back(s.points[0].x());
            if (s.kind == Stroke::label && s.points[0].y() < Form7->frame.axis_row()) {
                QCOMPARE(s.colour, QColor(Qt::black));
                boxes.push_back(canvas.text_box(s.points[0].x(), s.points[0].y(), s.text));
            }
        }
        // No marker runs through an axis label (marker 2 lies under the label of 30).
        const auto first_axis_label = std::find_if(all.begin(), all.end(), [](const Stroke& s) {
            return s.kind == Stroke::label && s.points[0].y() > Form7->frame.axis_row();
        });
        const auto last_marker = std::find_if(all.rbegin(), all.rend(), [&](const Stroke& s) {
            return s.kind == Stroke::line && s.points[0].y() == 0 && s.points[1].y() == canvas.height() - 1;
        });
        QVERIFY(first_axis_label != all.end() && last_marker != all.rend());
        QVERIFY(first_axis_label > last_marker.base() - 1);
        QCOMPARE(boxes.size(), std::size_t(peaks.peak_count));
        // Numbers side by side run together unless a blank column or two lies between them
        // ("8" and "9" read "89"); the test means something only with markers that close.
        constexpr int kBlank = 2;
        int closest = std::numeric_limits<int>::max();
        for (std::size_t k = 1; k < columns.size(); ++k) closest = std::min(closest, std::abs(columns[k] - columns[k - 1]));
        QVERIFY(closest < boxes.front().width() + kBlank);
        const QRect inside(1, 1, canvas.width() - 2, Form7->frame.axis_row() - 1);
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            QVERIFY(inside.contains(boxes[a]));
            for (std::size_t b = a + 1; b < boxes.size(); ++b)
                QVERIFY2(!boxes[a].adjusted(-kBlank, 0, kBlank, 0).intersects(boxes[b]),
                         qPrintable(QString("numbers %1 and %2").arg(a + 1).arg(b + 1)));
        }
#ifdef TORVAN_BINARY_DIR
        Form7->grab().save(TORVAN_BINARY_DIR "/ui-peak-window-lab6.png");
#endif
        QVERIFY(QFontInfo(picture()->canvas.font()).pixelSize() >= 10);
    }

    // More close markers than rows: the numbers fill the rows above the axis and stop there.
    void numbers_of_a_crowd_stay_above_the_axis() {
        World w;
        w.start();
        load_scene();
        std::vector<Peak> crowd;
        for (int k = 0; k < 500; ++k) crowd.push_back({30 + 0.01 * k, 10, 1});
        set_peaks(crowd);
        int numbers = 0;
        for (const Stroke& s : record([] { draw_pattern(); }))
            if (s.kind == Stroke::label && s.points[0].y() < Form7->frame.axis_row()) {
                ++numbers;
                QVERIFY(picture()->canvas.text_box(s.points[0].x(), s.points[0].y(), s.text).bottom() <
                        Form7->frame.axis_row());
            }
        QCOMPARE(numbers, 500);
    }

    void a_deleted_profile_stays_deleted_under_the_mouse() {
        World w;
        w.start();
        load_scene();
        set_peaks({{30, 30, 1}});
        // Point 201 (30 degrees, intensity 10.05) on column 323, row 200 - 20.
        auto profile_shown = [] { return picture()->grab().toImage().pixelColor(323, 180) == QColor(Qt::black); };
        QVERIFY(profile_shown());
        // "Delete the observed diagram": the plot turns black and stays so.
        QTest::mouseClick(Form7->ui.BitBtn5, Qt::LeftButton);
        QCOMPARE(profile.profile_count, 0);
        QCOMPARE(peaks.peak_count, 1);  // the peaks stay, and so does their grid
        QCOMPARE(grid_row(1)[0], QString(" 30.000"));
        QCOMPARE(VclGrid(form1->page1.StringGrid2).cells(0, 1), QString(" 30.000"));
        QTest::mouseMove(picture(), QPoint(300, 100));
        QTest::mouseMove(picture(), QPoint(403, 148));
        const QImage dark = picture()->grab().toImage();
        QCOMPARE(dark.pixelColor(500, 100), QColor(Qt::black));
        QCOMPARE(dark.pixelColor(403, 148), QColor(Qt::black));
        QVERIFY(Form7->ui.Edit4->text().isEmpty());

        // Erase > Profile and Erase > All in the main window: a blank picture, kept blank.
        for (QAction* erase : {form1->ui.Profile2, form1->ui.All1}) {
            load_scene();
            QVERIFY(profile_shown());
            erase->trigger();
            QTest::mouseMove(picture(), QPoint(300, 100));
            QTest::mouseMove(picture(), QPoint(403, 148));
            QVERIFY(!profile_shown());
        }
    }

    void peak_kill_keeps_the_ticked_types() {
        World w;
        w.start();
        load_scene();
        set_peaks({{20, 10, 1}, {30, 20, 2}, {40, 30, 3}, {50, 40, 1}});
        // Not while no classification allows it.
        QTest::mouseClick(Form7->ui.BitBtn9, Qt::LeftButton);
        QVERIFY(Form7->ui.Panel12->isHidden());
        peak_search_state.satellite_state = 1;
        Form7->ui.Panel2->show();
        Form7->ui.PeakKill1->trigger();
        QVERIFY(!Form7->ui.Panel12->isHidden());
        QVERIFY(Form7->ui.Panel2->isHidden());
        Form7->ui.CheckBox1->setChecked(true);
        QTest::mouseClick(Form7->ui.BitBtn7, Qt::LeftButton);
        QCOMPARE(current_peaks(), (std::vector<Peak>{{20, 10, 1}, {50, 40, 1}}));
        QVERIFY(Form7->ui.Panel12->isHidden());
        QCOMPARE(grid_row(2)[0], QString(" 50.000"));
        QVERIFY(grid_row(3)[0].isEmpty());
        QVERIFY(Form7->ui.CheckBox1->isChecked());  // kept for the next time
        // With nothing ticked every peak goes; on an empty list OK does nothing.
        Form7->ui.CheckBox1->setChecked(false);
        Form7->kill_alpha2();
        QTest::mouseClick(Form7->ui.BitBtn7, Qt::LeftButton);
        QCOMPARE(peaks.peak_count, 0);
        Form7->ui.Panel12->show();
        QTest::mouseClick(Form7->ui.BitBtn7, Qt::LeftButton);
        QVERIFY(!Form7->ui.Panel12->isHidden());
    }

    void activation_hides_the_diagram_and_lists_the_peaks() {
        World w;
        w.start();
        load_scene();
        peaks.peak_file_name = "/data/quartz.dif";
        peaks.peak_count = 2;
        peaks.peak_angle[1] = 30;
        peaks.peak_angle[2] = 20;
        peak_type[1] = 4;
        Form7->frame.vfactor = 3;
        Form7->ui.UpDown2->set_position(30);
        form6->show();
        activate();
        QVERIFY(!form6->isVisible());
        QCOMPARE(peaks.peak_file_name, std::string("/data/quartz.dif"));  // still the peaks' file
        QCOMPARE(Form7->frame.vfactor, 1.0);
        QCOMPARE(Form7->ui.UpDown2->position(), 30);
        QCOMPARE(grid_row(1)[0], QString(" 20.000"));
        QCOMPARE(peak_type[2], 4);
        QCOMPARE(Form7->ui.Panel1->text(), QString("quartz.raw: Quartz, 2 h scan"));  // redrawn
        // Without peaks the grids are emptied; without a range nothing is drawn, and the
        // caption keeps its two blanks.
        peaks.peak_count = 0;
        work_values.angle_max = 0;
        activate();
        QVERIFY(grid_row(1)[0].isEmpty());
        QVERIFY(Form7->ui.Panel4->isHidden());
        QCOMPARE(Form7->ui.Panel1->text(), QString("quartz.raw:  Quartz, 2 h scan"));
    }

    // The Diagram shows the peaks this window adds and erases: drawn at once, and again when it
    // shows after this window hid it, however it is shown.
    void the_diagram_shows_the_peaks_this_window_changes() {
        World w;
        w.start();
        load_scene();
        set_peaks({{60, 50, 3}});
        form6->show();
        activate();
        QVERIFY(!form6->isVisible());
        auto diagram_bars = [] {
            std::vector<Stroke> strokes;
            form6->ui.Image1->canvas.recording = &strokes;
            form6->show();
            form6->ui.Image1->canvas.recording = nullptr;
            form6->hide();
            return of_kind(strokes, Stroke::line, QColor(128, 128, 128)).size();
        };
        click(Qt::LeftButton, QPoint(486, 150));
        QCOMPARE(peaks.peak_count, 2);
        QCOMPARE(diagram_bars(), std::size_t(2));
        QTest::mouseClick(Form7->ui.BitBtn2, Qt::LeftButton);  // erases the peaks
        QCOMPARE(peaks.peak_count, 0);
        QCOMPARE(diagram_bars(), std::size_t(0));
    }

    void search_panel_finds_and_classifies_peaks() {
        World w;
        w.start();
        load_scene();
        set_three_peak_profile();
        profile.profile_anode = "Cu";
        profile.profile_lambda = 1.5418;
        set_peaks({{44, 1, 3}});
        const QStringList listed = grid_row(1);
        Form7->ui.PeakSearch1->trigger();
        QVERIFY(!Form7->ui.Panel2->isHidden());
        QVERIFY(Form7->ui.PeakSearch1->isChecked());
        QVERIFY(peak_search_state.search_mode);
        QCOMPARE(Form7->ui.Edit5->text(), QString(" 1.39222"));
        QCOMPARE(Form7->ui.Edit9->text(), QString(" 0.5"));
        QCOMPARE(peaks.peak_count, 1);  // the list is replaced only by the search
        QCOMPARE(grid_row(1), listed);

        Form7->ui.TrackBar1->setValue(35);
        QCOMPARE(Form7->ui.Edit1->text(), QString("3.5"));
        Form7->ui.TrackBar2->setValue(5);
        QCOMPARE(Form7->ui.Edit2->text(), QString("0.05"));
        Form7->ui.TrackBar3->setValue(12);
        QCOMPARE(Form7->ui.Edit3->text(), QString("1.20"));
        QTest::mouseClick(Form7->ui.BitBtn1, Qt::LeftButton);
        QCOMPARE(peaks.peak_count, 3);
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(std::abs(peaks.peak_angle[i] - (5 + 15 * i)) < 0.07);
            QCOMPARE(peak_type[i], 1);
        }
        QCOMPARE(peak_search_state.satellite_state, 1);
        QCOMPARE(Form7->ui.Panel4->text(), QString("Nb of selected peaks: 3"));
        QVERIFY(!Form7->ui.Panel11->isHidden());

        // Without a known anode the found peaks are K-alpha lines and Peak Kill stays shut.
        profile.profile_anode = "?";
        QTest::mouseClick(Form7->ui.BitBtn1, Qt::LeftButton);
        QCOMPARE(peak_search_state.satellite_state, 0);
        Form7->kill_alpha2();
        QVERIFY(Form7->ui.Panel12->isHidden());

        QTest::mouseClick(Form7->ui.BitBtn6, Qt::LeftButton);
        QVERIFY(Form7->ui.Panel2->isHidden());
        QVERIFY(!Form7->ui.PeakSearch1->isChecked());
        QVERIFY(!peak_search_state.search_mode);
        QCOMPARE(peaks.peak_count, 3);

        // Without a profile the item opens nothing and keeps no check mark.
        profile.profile_count = 0;
        Form7->ui.PeakSearch1->trigger();
        QVERIFY(Form7->ui.Panel2->isHidden());
        QVERIFY(!Form7->ui.PeakSearch1->isChecked());
    }

    // The peaks stay in memory and on the picture while the search panel is open, and so they
    // stay in both grids and the wavelength box, after "Close" as before it.
    void the_grids_show_the_peaks_while_the_search_panel_opens_and_closes() {
        World w;
        w.start();
        load_scene();
        set_peaks({{20, 10, 1}, {30, 20, 1}, {40, 30, 1}});
        const QStringList row2 = grid_row(2);
        const VclGrid page1(form1->page1.StringGrid2);
        const QString page1_row2 = page1.cells(0, 2);
        QVERIFY(!page1_row2.isEmpty());
        auto check_shown = [&](const char* when) {
            QVERIFY2(grid_row(2) == row2, when);
            QVERIFY2(grid_row(4).join("").isEmpty(), when);
            QVERIFY2(page1.cells(0, 2) == page1_row2, when);
            QVERIFY2(form1->ui.edit7->text() == " 1.54056", when);
        };
        Form7->ui.PeakSearch1->trigger();
        QVERIFY(!Form7->ui.Panel2->isHidden());
        check_shown("panel open");
        QTest::mouseClick(Form7->ui.BitBtn6, Qt::LeftButton);
        QVERIFY(Form7->ui.Panel2->isHidden());
        check_shown("panel closed");
        QCOMPARE(peaks.peak_count, 3);

        // A double click acts only on a row that shows its peak.
        QTableWidget* grid = Form7->ui.StringGrid2;
        auto double_click_row = [grid](int row) {
            const QPoint at = grid->visualItemRect(grid->item(row - 1, 1)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        };
        VclGrid shown(grid);
        for (int c = 0; c < 4; ++c) shown.set_cells(c, 3, QString());
        double_click_row(3);
        QCOMPARE(peaks.peak_count, 3);
        double_click_row(2);
        QCOMPARE(current_peaks(), (std::vector<Peak>{{20, 10, 1}, {40, 30, 1}}));
    }

    // "Search" is the panel's default button: Enter in any of its boxes or track bars runs it,
    // Enter on its "Close" button closes.
    void enter_in_the_search_panel_runs_the_search() {
        struct Case {
            const char* name;
            QWidget* (*control)();
            Qt::Key key;
        } cases[] = {
            {"threshold box", [] { return static_cast<QWidget*>(Form7->ui.Edit1); }, Qt::Key_Return},
            {"contamination box", [] { return static_cast<QWidget*>(Form7->ui.Edit5); }, Qt::Key_Return},
            {"keypad Enter in a box", [] { return static_cast<QWidget*>(Form7->ui.Edit9); }, Qt::Key_Enter},
            {"track bar", [] { return static_cast<QWidget*>(Form7->ui.TrackBar2); }, Qt::Key_Return},
        };
        for (const Case& c : cases) {
            World w;
            w.start();
            load_scene();
            set_three_peak_profile();
            set_peaks({{44, 1, 1}});
            Form7->ui.PeakSearch1->trigger();
            QWidget* control = c.control();
            control->setFocus();
            QTest::keyClick(control, c.key);
            QVERIFY2(peaks.peak_count == 3, c.name);
            QVERIFY2(!Form7->ui.Panel2->isHidden(), c.name);
        }
        World w;
        w.start();
        load_scene();
        set_peaks({{44, 1, 1}});
        Form7->ui.PeakSearch1->trigger();
        QTest::keyClick(Form7->ui.BitBtn6, Qt::Key_Return);
        QVERIFY(Form7->ui.Panel2->isHidden());
        QCOMPARE(current_peaks(), (std::vector<Peak>{{44, 1, 1}}));
    }

    void menus_and_close() {
        World w;
        w.start();
        load_scene();
        QStringList waiting;
        for (QAction* a : Form7->findChildren<QAction*>())
            if (!a->isEnabled()) waiting << a->objectName();
        waiting.sort();
        QVERIFY(waiting.isEmpty());
        QTest::mouseClick(Form7->ui.BitBtn3, Qt::LeftButton);
        QVERIFY(Form7->PopupMenu2->isVisible());
        Form7->PopupMenu2->hide();

        Form7->ui.Help1->trigger();
        QCOMPARE(w.svc.helps.size(), std::size_t(1));
        QCOMPARE(w.svc.helps[0].topic, int(kHelpPeakWindow));  // the window's own section
        QCOMPARE(w.svc.helps[0].file, QString::fromStdString(work_values.start_dir) + "/torvan2.html");

        // "Erase the selected reflections".
        set_peaks({{30, 30, 1}});
        QTest::mouseClick(Form7->ui.BitBtn2, Qt::LeftButton);
        QCOMPARE(peaks.peak_count, 0);
        QVERIFY(grid_row(1)[0].isEmpty());

        form6->hide();
        Form7->ui.PeakSearch1->trigger();
        Form7->ui.Quitter1->trigger();
        QVERIFY(!Form7->isVisible());
        QVERIFY(form6->isVisible());
        QVERIFY(Form7->ui.Panel2->isHidden());
    }

    void the_clipboard_is_never_the_picture_store() {
        World w;
        w.start();
        QApplication::clipboard()->setText("the user's text");
        load_scene();
        drag(Qt::LeftButton, QPoint(483, 40), QPoint(643, 60));
        click(Qt::LeftButton, QPoint(500, 100));
        QTest::mouseClick(form1->findChild<QAbstractButton*>("Color95Button2"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QString("the user's text"));
    }

    void screenshot_and_captions() {
        World w;
        w.start();
        Form7->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form7));
        // The picture fills what the panels leave, 1010 pixels wide.
        QCOMPARE(picture()->width(), 1010);
        QCOMPARE(picture()->y(), Form7->ui.panel6->height());
        QCOMPARE(picture()->geometry().bottom() + 2, Form7->ui.Panel1->y());
        QCOMPARE(Form7->ui.Panel1->geometry().bottom(), Form7->centralWidget()->height() - 1);
        QCOMPARE(Form7->ui.Panel2->pos(), QPoint(365, 0));
        QCOMPARE(Form7->ui.Panel12->pos(), QPoint(424, 40));
        work_values.angle_min = 10;
        work_values.angle_max = 73;
        work_values.work_lambda = 1.54056;
        profile.profile_count = 600;
        for (int i = 1; i <= 600; ++i) {
            const double a = 5 + 0.125 * (i - 1);
            profile.profile_angle[i] = static_cast<float>(a);
            double y = 5;
            for (const double c : {20.0, 35.0, 35.1, 50.0}) y += 60 * std::exp(-std::pow((a - c) / 0.15, 2));
            profile.profile_intensity[i] = static_cast<float>(y);
        }
        profile.profile_file_name = "/data/quartz.raw";
        profile.profile_anode = "Cu";
        profile.profile_lambda = 1.5418;
        show_current_values();
        show_profile_info();
        Form7->peak_search();
        Form7->ui.derivee->setChecked(true);
        Form7->go_peaksearch();
        QTest::mouseMove(picture(), QPoint(483, 100));
#ifdef TORVAN_BINARY_DIR
        Form7->grab().save(TORVAN_BINARY_DIR "/ui-peak-window.png");
#endif
        Form7->ui.Panel12->show();
        QStringList cut = cut_captions(Form7);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        cut = cut_grid_texts(Form7->ui.StringGrid2);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }
};

TORVAN_UI_TEST(PeakWindowTest);

}  // namespace torvan::uitest

#include "test_peak_window.moc"
