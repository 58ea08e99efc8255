#include "plot_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <map>

#include "plot_frame.h"
#include "window_font.h"
#include "working_data.h"

namespace torvan {
namespace {

// One-pixel lines without smoothing: exactly the pixels between the end points.
void set_line_pen(QPainter& p, QColor c) {
    QPen pen(c, 1);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
}

// A painter's fill and copy cost more per call than a short line or a number has pixels: an
// opaque colour, or a label, on the canvas's own format is written straight into the pixels,
// which is what the painter gives them.
bool is_rgb32(const QImage& image) { return image.format() == QImage::Format_RGB32; }

void fill_pixels(QImage& image, QRect r, QColor c) {
    r &= image.rect();
    if (r.isEmpty()) return;
    const QRgb pixel = c.rgba();
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const qsizetype rows = r.height(), columns = r.width();
    QRgb* const corner = reinterpret_cast<QRgb*>(image.bits()) + r.top() * stride + r.left();
    if (columns == 1) {  // most lines run down a column
        for (qsizetype y = 0; y < rows; ++y) corner[y * stride] = pixel;
        return;
    }
    for (qsizetype y = 0; y < rows; ++y) std::fill_n(corner + y * stride, columns, pixel);
}

void copy_pixels(QImage& image, const QImage& from, QPoint at) {
    const QRect r = QRect(at, from.size()) & image.rect();
    if (r.isEmpty()) return;
    const qsizetype stride = image.bytesPerLine(), columns = r.width();
    uchar* const bits = image.bits();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(from.constScanLine(y - at.y())) + (r.left() - at.x()), columns,
                    reinterpret_cast<QRgb*>(bits + y * stride) + r.left());
}

// The first and last column of a box as QRect::intersects takes them: the two edges swapped
// for a negative width.
std::pair<int, int> columns(const QRect& r) {
    if (r.right() - r.left() + 1 < 0) return {r.right(), r.left()};
    return {r.left(), r.right()};
}

}  // namespace

PlotCanvas::PlotCanvas() : font_(window_font()) {}

PlotCanvas::~PlotCanvas() = default;

QPainter& PlotCanvas::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_pen_ = QColor();
    }
    return *painter_;
}

void PlotCanvas::set_painter_pen(QColor c) const {
    if (painter_pen_ == c) return;
    set_line_pen(*painter_, c);
    painter_pen_ = c;
}

void PlotCanvas::flush_lines() const {
    if (lines_.empty()) return;
    // A line along a row or a column covers the rectangle between its end points: filled, it
    // takes a fraction of the time the line drawing needs. The slanted ones go out together.
    const bool direct = is_rgb32(image_) && lines_colour_.alpha() == 255;
    std::size_t slanted = 0;
    for (const QLine& l : lines_) {
        if (l.x1() == l.x2() || l.y1() == l.y2()) {
            const QRect covered(QPoint(std::min(l.x1(), l.x2()), std::min(l.y1(), l.y2())),
                                QPoint(std::max(l.x1(), l.x2()), std::max(l.y1(), l.y2())));
            if (direct)
                fill_pixels(image_, covered, lines_colour_);
            else
                painter_->fillRect(covered, lines_colour_);
        } else {
            lines_[slanted++] = l;
        }
    }
    if (slanted > 0) {
        set_painter_pen(lines_colour_);
        painter_->drawLines(lines_.data(), static_cast<int>(slanted));
    }
    lines_.clear();
}

void PlotCanvas::finish() const {
    if (!painter_) return;
    flush_lines();
    painter_.reset();
}

void PlotCanvas::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (image_.width() == width && image_.height() == height) return;
    finish();
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void PlotCanvas::set_font(const QFont& f) {
    font_ = f;
    metrics_.reset();
    advances_.clear();
    labels_.clear();
}

void PlotCanvas::clear(QColor fill) {
    ++pictures;
    if (recording) recording->clear();  // a new picture: what is recorded is what it shows
    pen_ = Qt::black;
    brush_ = fill;
    if (image_.isNull()) return;
    QPainter& p = painter();
    lines_.clear();  // under the fill
    p.fillRect(image_.rect(), brush_);
    set_painter_pen(pen_);
    p.drawRect(0, 0, image_.width() - 1, image_.height() - 1);
}

void PlotCanvas::line_to(int x, int y) {
    const QPoint to(x, y);
    if (recording) recording->push_back({Stroke::line, pen_, {at_, to}, {}});
    if (!image_.isNull()) {
        // One colour's lines in a row cover the same pixels in any order.
        if (!lines_.empty() && lines_colour_ != pen_) flush_lines();
        painter();
        lines_colour_ = pen_;
        lines_.emplace_back(at_, to);
    }
    at_ = to;
}

void PlotCanvas::polyline(const std::vector<QPoint>& points) {
    if (points.empty()) return;
    if (recording) recording->push_back({Stroke::polyline, pen_, points, {}});
    if (image_.isNull()) return;
    QPainter& p = painter();
    flush_lines();
    set_painter_pen(pen_);
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
}

const QFontMetrics& PlotCanvas::metrics() const {
    if (!metrics_) metrics_.emplace(font_);
    return *metrics_;
}

int PlotCanvas::advance(const QString& text) const {
    auto it = advances_.constFind(text);
    if (it != advances_.constEnd()) return *it;
    if (advances_.size() > 4096) advances_.clear();  // tick labels of many zooms
    const int w = metrics().horizontalAdvance(text);
    advances_.insert(text, w);
    return w;
}

QRect PlotCanvas::text_box(int x, int y, const QString& text) const {
    return QRect(x, y, advance(text), metrics().height());
}

// The text on its box of brush colour, clipped to the box, as written on the picture.
const QImage& PlotCanvas::label(const QString& text) {
    QHash<QString, QImage>& style = labels_[{brush_.rgba(), font_colour_.rgba()}];
    auto it = style.constFind(text);
    if (it != style.constEnd()) return *it;
    if (style.size() > 4096) style.clear();
    const QRect box = text_box(0, 0, text);
    QImage image(box.size(), QImage::Format_RGB32);
    if (!image.isNull()) {
        image.fill(brush_);
        QPainter p(&image);
        p.setFont(font_);
        p.setPen(font_colour_);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    return *style.insert(text, image);
}

void PlotCanvas::text_out(int x, int y, const QString& text) {
    if (recording) recording->push_back({Stroke::label, font_colour_, {QPoint(x, y)}, text});
    if (image_.isNull()) return;
    const QImage& written = label(text);
    if (written.isNull()) return;
    QPainter& p = painter();
    flush_lines();
    if (is_rgb32(image_) && is_rgb32(written))
        copy_pixels(image_, written, QPoint(x, y));
    else
        p.drawImage(x, y, written);
}

void plot_to(const PlotFrame& frame, PlotCanvas& canvas, int mode, double x, double y) {
    ScreenPoint p = frame.to_screen(x, y);
    if (p.y < 1) p.y = 1;
    if (mode == 1)
        canvas.line_to(p.x, p.y);
    else if (mode == 0)
        canvas.move_to(p.x, p.y);
}

std::vector<QPoint> profile_vertices(const PlotFrame& frame, const std::vector<int>& ks) {
    std::vector<QPoint> vertices;
    vertices.reserve(ks.size());
    for (int k : ks) {
        const ScreenPoint p = frame.to_screen(frame.display(profile.profile_angle[k]), profile.profile_intensity[k]);
        vertices.emplace_back(p.x, p.y);
    }
    return vertices;
}

void draw_axis(const PlotFrame& frame, PlotCanvas& canvas, double x_from, double y, double x_to) {
    plot_to(frame, canvas, 0, x_from, y);
    plot_to(frame, canvas, 1, x_to, y);
    for (double t : axis_ticks(x_from, x_to)) {
        const ScreenPoint p = frame.to_screen(t, y);
        canvas.move_to(p.x, p.y);
        canvas.line_to(p.x, p.y + 5);
        const QString label = QString::fromStdString(tick_label(t));
        const QRect box = inside_frame(canvas.text_box(p.x - 10, p.y + 5, label), canvas.width(), canvas.height());
        canvas.text_out(box.left(), box.top(), label);
    }
}

QRect inside_frame(QRect box, int picture_width, int picture_height) {
    // A blank column between the text and the frame's right edge: a digit against it reads as cut.
    const int right = picture_width - 3, bottom = picture_height - 2;
    if (box.right() > right) box.moveRight(right);
    if (box.bottom() > bottom) box.moveBottom(bottom);
    if (box.left() < 1) box.moveLeft(1);
    if (box.top() < 1) box.moveTop(1);
    return box;
}

std::vector<QRect> stack_labels(const std::vector<QRect>& boxes, int row_step, int gap, int bottom) {
    row_step = std::max(row_step, 1);
    std::vector<QRect> placed;
    placed.reserve(boxes.size());
    // The boxes placed so far by their left edge: only those that start less than the widest
    // one's width left of a clearance can reach into it (500 numbers would otherwise meet
    // each other a hundred thousand times).
    std::multimap<int, QRect> by_left;
    int widest = 0;
    auto is_clear = [&](const QRect& clearance) {
        const auto [left, right] = columns(clearance);
        const auto end = by_left.upper_bound(right);
        for (auto it = by_left.lower_bound(left - widest); it != end; ++it)
            if (it->second.intersects(clearance)) return false;
        return true;
    };
    for (const QRect& box : boxes) {
        QRect at = box;
        for (int row = 0;; ++row) {
            const QRect candidate = box.translated(0, row * row_step);
            if (row > 0 && candidate.bottom() > bottom) break;  // `at` keeps the last row that fits
            at = candidate;
            if (is_clear(candidate.adjusted(-gap, 0, gap, 0))) break;
        }
        placed.push_back(at);
        const auto [left, right] = columns(at);
        by_left.emplace(left, at);
        widest = std::max(widest, right - left);
    }
    return placed;
}

}  // namespace torvan
