// The plot canvas keeps one painter through a redraw, sends a colour's lines in one call and
// keeps each label as a small picture: what it draws must be, pixel for pixel, what a painter
// of its own for every stroke draws.
#include <QFontMetrics>
#include <QPainter>
#include <functional>
#include <vector>

#include "harness.h"
#include "plot_canvas.h"
#include "window_font.h"

namespace torvan::uitest {
namespace {

// The canvas's strokes drawn the plain way: a new painter for each.
class Reference {
public:
    explicit Reference(QSize size) : image(size, QImage::Format_RGB32) { image.fill(Qt::white); }
    QImage image;
    QColor pen = Qt::black, brush = Qt::white, font_colour = Qt::black;
    QFont font = window_font();

    void clear(QColor fill) {
        pen = Qt::black;
        brush = fill;
        QPainter p(&image);
        p.fillRect(image.rect(), fill);
        p.setPen(line_pen(pen));
        p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    }
    void line(QPoint from, QPoint to) {
        QPainter p(&image);
        p.setPen(line_pen(pen));
        p.drawLine(from, to);
    }
    void polyline(const std::vector<QPoint>& points) {
        QPainter p(&image);
        p.setPen(line_pen(pen));
        p.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
    void text(QPoint at, const QString& text) {
        QPainter p(&image);
        p.setFont(font);
        const QFontMetrics fm(font);
        const QRect box(at, QSize(fm.horizontalAdvance(text), fm.height()));
        p.fillRect(box, brush);
        p.setPen(font_colour);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }

private:
    static QPen line_pen(QColor c) {
        QPen pen(c, 1);
        pen.setCapStyle(Qt::SquareCap);
        return pen;
    }
};

// Both drawn through the same steps.
struct Both {
    PlotCanvas canvas;
    Reference reference{QSize(200, 120)};
    QPoint at;
    Both() { canvas.resize(200, 120); }

    void clear(QColor fill) {
        canvas.clear(fill);
        reference.clear(fill);
    }
    void pen(QColor c) {
        canvas.set_pen(c);
        reference.pen = c;
    }
    void brush(QColor c) {
        canvas.set_brush(c);
        reference.brush = c;
    }
    void font_colour(QColor c) {
        canvas.set_font_colour(c);
        reference.font_colour = c;
    }
    void font(const QFont& f) {
        canvas.set_font(f);
        reference.font = f;
    }
    void line(int x0, int y0, int x1, int y1) {
        canvas.move_to(x0, y0);
        canvas.line_to(x1, y1);
        reference.line({x0, y0}, {x1, y1});
    }
    void text(int x, int y, const QString& t) {
        canvas.text_out(x, y, t);
        reference.text({x, y}, t);
    }
};

}  // namespace

class PlotCanvasTest : public QObject {
    Q_OBJECT
private slots:
    void draws_what_a_painter_per_stroke_draws() {
        const QColor grey(128, 128, 128), blue(0, 0, 255), red(255, 0, 0), yellow(255, 255, 0);
        const struct Case {
            const char* name;
            std::function<void(Both&)> strokes;
        } cases[] = {
            // Lines of one colour in a row go out together; a later colour still covers them.
            {"grey then black over the same columns",
             [&](Both& b) {
                 for (int x = 10; x < 60; x += 3) {
                     b.pen(grey);
                     b.line(x, 100, x, 1);
                     b.pen(Qt::black);
                     b.line(x, 100, x, 100 - x);
                     b.line(x + 1, 100, x - 1, 40);
                 }
             }},
            // Along rows and columns either way, a point, and lines running off the picture.
            {"lines along rows and columns, a point, and lines off the picture",
             [&](Both& b) {
                 b.pen(blue);
                 b.line(20, 100, 20, 1);
                 b.line(25, 1, 25, 100);
                 b.line(150, 30, 30, 30);
                 b.line(30, 35, 150, 35);
                 b.line(40, 50, 40, 50);
                 b.pen(red);
                 b.line(60, 110, 60, 1000000);
                 b.line(-1000000, 70, 1000000, 70);
                 b.line(-5, 80, 10, 80);
                 b.line(199, 0, 199, 119);
                 b.line(70, -3, 70, 2);
                 b.line(80, 40, 90, 90);
                 b.line(90, 90, 190, -1000000);
             }},
            // Numbers over lines and lines over numbers, in the order given.
            {"numbers and lines in turn",
             [&](Both& b) {
                 b.brush(yellow);
                 for (int i = 1; i <= 30; ++i) {
                     const int x = 5 + 3 * i;  // each number over the line before it
                     b.text(x - 4, 15, QString::number(i));
                     b.pen(i == 7 ? red : blue);
                     b.line(x, 100, x, 15);
                 }
             }},
            // One text on three brushes and in two colours: each written as asked.
            {"the same number on other brushes and in other colours",
             [&](Both& b) {
                 b.text(10, 10, "12");
                 b.brush(yellow);
                 b.text(30, 10, "12");
                 b.font_colour(red);
                 b.text(50, 10, "12");
                 b.brush(Qt::white);
                 b.text(70, 10, "12");
                 b.text(90, 10, QString());
             }},
            {"a new font",
             [&](Both& b) {
                 b.text(10, 10, " 20.0");
                 b.font(window_font(12));
                 b.text(10, 40, " 20.0");
             }},
            {"a polyline after lines, and a clear over waiting lines",
             [&](Both& b) {
                 b.pen(blue);
                 b.line(0, 0, 199, 119);
                 b.clear(Qt::black);
                 b.pen(red);
                 b.line(5, 5, 150, 5);
                 b.pen(Qt::white);
                 const std::vector<QPoint> points{{0, 60}, {50, 10}, {100, 110}, {199, 60}};
                 b.canvas.polyline(points);
                 b.reference.polyline(points);
                 b.pen(red);
                 b.line(5, 60, 150, 60);
             }},
        };
        for (const Case& c : cases) {
            Both b;
            b.clear(Qt::white);
            c.strokes(b);
            QVERIFY2(b.canvas.image() == b.reference.image, c.name);
        }
    }

    void a_picture_read_stays_as_it_was_read() {
        PlotCanvas canvas;
        canvas.resize(50, 40);
        canvas.clear();
        canvas.move_to(5, 5);
        canvas.line_to(40, 5);
        const QImage first = canvas.image();
        QCOMPARE(first.pixelColor(20, 5), QColor(Qt::black));
        canvas.set_pen(QColor(255, 0, 0));
        canvas.move_to(20, 1);
        canvas.line_to(20, 30);
        canvas.text_out(2, 10, "7");
        QCOMPARE(first.pixelColor(20, 5), QColor(Qt::black));  // the copy read before keeps its pixels
        QCOMPARE(first.pixelColor(20, 20), QColor(Qt::white));
        QCOMPARE(canvas.image().pixelColor(20, 20), QColor(255, 0, 0));
    }
};

TORVAN_UI_TEST(PlotCanvasTest);

}  // namespace torvan::uitest

#include "test_plot_canvas.moc"
