// The drawing layer of the plot windows: a picture kept in a private image (never on the
// clipboard), drawn with a pen that has a position, lines that include both end points, and
// text written opaque on the brush colour from its top-left corner. The plot frame's
// move-or-line and angle axis draw through it.
//
// A redraw of thousands of lines and numbers goes through one painter, opened at the first
// stroke and ended when the picture is read or the redraw calls finish(); lines of one colour
// in a row go out together (those along a row or column as the rectangles they cover), and
// each number is laid out once and kept as a small picture.
#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace torvan {

class PlotFrame;

class PlotCanvas {
public:
    // What was drawn, in order, for tests that look at a redraw without reading pixels.
    struct Stroke {
        enum Kind { line, polyline, label } kind;
        QColor colour;              // the pen, or the font colour for text
        std::vector<QPoint> points; // end points, vertices, or the text's corner
        QString text;  // of a label
        bool operator==(const Stroke&) const = default;
    };

    PlotCanvas();
    ~PlotCanvas();
    PlotCanvas(const PlotCanvas&) = delete;
    PlotCanvas& operator=(const PlotCanvas&) = delete;

    // Everything drawn so far, the painter ended.
    const QImage& image() const {
        finish();
        return image_;
    }
    // Ends the redraw: what was drawn is in the image.
    void finish() const;
    // A new white picture when the size changes.
    void resize(int width, int height);

    void set_pen(QColor c) { pen_ = c; }
    void set_brush(QColor c) { brush_ = c; }
    // The text font: the window font unless a window sets its own (the peak window's labels).
    void set_font(const QFont& f);
    const QFont& font() const { return font_; }
    void set_font_colour(QColor c) { font_colour_ = c; }

    // Pen black, brush `fill`: a picture of that colour in a black frame.
    void clear(QColor fill = Qt::white);
    void move_to(int x, int y) { at_ = QPoint(x, y); }
    // From the pen's position to (x, y), both ends drawn; the pen stays at (x, y).
    void line_to(int x, int y);
    void polyline(const std::vector<QPoint>& points);
    void text_out(int x, int y, const QString& text);
    // The rectangle text_out fills for this text written from (x, y).
    QRect text_box(int x, int y, const QString& text) const;
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    // Emptied by clear(): it holds the strokes of the picture shown.
    std::vector<Stroke>* recording = nullptr;
    // Pictures begun (clear() calls), for tests that count redraws.
    int pictures = 0;

private:
    QPainter& painter();
    void set_painter_pen(QColor c) const;
    void flush_lines() const;
    const QFontMetrics& metrics() const;
    int advance(const QString& text) const;
    const QImage& label(const QString& text);

    mutable QImage image_;  // the waiting lines go into it when it is read
    // After the image: it ends before the image goes.
    mutable std::unique_ptr<QPainter> painter_;
    mutable QColor painter_pen_;  // the painter's pen colour; invalid until set
    mutable std::vector<QLine> lines_;  // waiting, all in colour lines_colour_
    QColor lines_colour_;
    QColor pen_ = Qt::black;
    QColor brush_ = Qt::white;
    QFont font_;
    QColor font_colour_ = Qt::black;
    QPoint at_;
    mutable std::optional<QFontMetrics> metrics_;  // of font_
    mutable QHash<QString, int> advances_;          // in font_
    // Numbers and tick labels as written, per (brush, font colour), in font_.
    std::map<std::pair<QRgb, QRgb>, QHash<QString, QImage>> labels_;
};

// Mode 0 moves the pen to the world point (x, y), mode 1 draws a line to it; any other mode
// does nothing. A point above the picture is taken at row 1.
void plot_to(const PlotFrame& frame, PlotCanvas& canvas, int mode, double x, double y);
// The picture points of the profile points k (1-based) in the frame.
std::vector<QPoint> profile_vertices(const PlotFrame& frame, const std::vector<int>& ks);
// The angle axis from x_from to x_to at height y, ticks 5 pixels down with their labels
// below, in the canvas's pen, brush and font. A label that would run past an edge of the
// picture is moved inward so that it shows whole.
void draw_axis(const PlotFrame& frame, PlotCanvas& canvas, double x_from, double y, double x_to);

// `box` moved the least inward so that it lies inside the picture's black frame (one pixel
// in from each edge, two from the right one), its left or top edge kept where the picture is
// too small.
QRect inside_frame(QRect box, int picture_width, int picture_height);

// Labels written from the top down in rows `row_step` apart: each box keeps its column and
// takes the first row where it stays `gap` pixels clear of every box placed before it, as
// long as such a row ends above `bottom`; where none does, the last row that fits.
std::vector<QRect> stack_labels(const std::vector<QRect>& boxes, int row_step, int gap, int bottom);

}  // namespace torvan
