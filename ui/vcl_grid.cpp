#include "vcl_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <string>

#include "errors.h"
#include "number_text.h"

namespace torvan {

VclGrid::VclGrid(QTableWidget* table) : table_(table) {
    if (!table_) throw RangeError("Range check error: no such grid");
    cols_ = table_->columnCount();
}

// Every cell's change would otherwise reach the table, both headers and the grid's own
// signals, each repainting or re-measuring: the model stays quiet until the refill ends.
VclGrid::VclGrid(QTableWidget* table, Refill) : VclGrid(table) {
    refill_ = !table_->model()->signalsBlocked();  // an enclosing refill tells the view itself
    if (refill_) table_->model()->blockSignals(true);
}

VclGrid::~VclGrid() {
    if (cleared_) blank_unwritten();
    if (layout_changed_) lay_out_now();
    if (!refill_) return;
    QAbstractItemModel* model = table_->model();
    model->blockSignals(false);
    table_->viewport()->update();
    // An editor open on a cell shows that cell's new text, as after a change of that cell alone.
    // Editors are the viewport's own children; the cells paint themselves.
    const QModelIndex at = table_->currentIndex();
    if (!at.isValid()) return;
    for (const QWidget* w : table_->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden()) {
            emit model->dataChanged(at, at);
            return;
        }
}

namespace {

// The header and the row count change the view's layout: told at once, even in a refill.
template <typename F>
void told_at_once(QTableWidget* table, F change) {
    QAbstractItemModel* model = table->model();
    const bool refill = model->signalsBlocked();
    if (refill) model->blockSignals(false);
    change();
    if (refill) model->blockSignals(true);
}

}  // namespace

void VclGrid::check(int col, int row) const {
    if (col < 0 || col >= cols_ || row < 0 || row > table_->rowCount())
        throw RangeError("Range check error: cell (" + std::to_string(col) + ", " + std::to_string(row) + ")");
}

QString VclGrid::cells(int col, int row) const {
    check(col, row);
    if (cleared_ && !written(col, row)) return QString();
    const QTableWidgetItem* it = row == 0 ? table_->horizontalHeaderItem(col) : table_->item(row - 1, col);
    return it ? it->text() : QString();
}

void VclGrid::set_header(int col, const QString& text) {
    QTableWidgetItem* it = table_->horizontalHeaderItem(col);
    if (it && it->text() == text) return;
    told_at_once(table_, [&] {
        if (!it) {
            table_->setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        } else {
            it->setText(text);
        }
    });
    layout_changed_ = true;
}

// A new caption or row count has the grid and both its headers lay themselves out on a timer,
// after the repaint the change queued, and paint again: laid out now, the grid paints once.
void VclGrid::lay_out_now() {
    layout_changed_ = false;
    table_->doItemsLayout();
    table_->horizontalHeader()->doItemsLayout();
    table_->verticalHeader()->doItemsLayout();
}

void VclGrid::set_cells(int col, int row, const QString& text) {
    check(col, row);
    if (row == 0) {
        set_header(col, text);
    } else if (QTableWidgetItem* it = table_->item(row - 1, col)) {
        it->setText(text);
    } else {
        it = new QTableWidgetItem(text);
        it->setTextAlignment(Qt::AlignCenter);
        table_->setItem(row - 1, col, it);
    }
    if (cleared_) {
        const std::size_t at = cell_at(col, row);
        if (at >= written_.size()) written_.resize(at + 1, false);
        written_[at] = true;
    }
}

QString grid_number(double value, int width, int decimals) {
    return QString::fromStdString(format_shown(value, width, decimals));
}

int VclGrid::row_count() const { return table_->rowCount() + 1; }

void VclGrid::set_row_count(int rows) {
    if (rows < 1) throw RangeError("Range check error: " + std::to_string(rows) + " grid rows");
    if (rows == row_count()) return;
    told_at_once(table_, [&] { table_->setRowCount(rows - 1); });
    if (cleared_) written_.resize(cell_at(0, rows), false);
    layout_changed_ = true;
}

int VclGrid::col_count() const { return cols_; }

void VclGrid::set_col_width(int col, int width) {
    check(col, 0);
    table_->setColumnWidth(col, width);
}

// In a refill the cells are blanked at its end, only where nothing was written since: a cell
// refilled is set once, not blanked and set, and a caption written back as it was is no
// change to the header.
void VclGrid::clear() {
    if (!table_->model()->signalsBlocked()) {
        VclGrid quiet(table_, Refill{});
        quiet.clear();
        return;
    }
    cleared_ = true;
    written_.assign(cell_at(0, row_count()), false);
}

std::size_t VclGrid::cell_at(int col, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(col);
}

bool VclGrid::written(int col, int row) const {
    const std::size_t at = cell_at(col, row);
    return at < written_.size() && written_[at];
}

void VclGrid::blank_unwritten() {
    cleared_ = false;  // from here on the cells read as they show
    for (int c = 0; c < cols_; ++c)
        if (!written(c, 0)) set_header(c, QString());
    const int rows = table_->rowCount();
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < cols_; ++c)
            if (!written(c, r))
                if (QTableWidgetItem* it = table_->item(r - 1, c)) it->setText(QString());  // same text: no change
}

namespace {

// The grids' own text placement: centred with 2 pixels to spare, clipped to the cell, never
// elided, so a number as wide as its column is shown whole.
void draw_centred(QPainter* painter, const QRect& r, const QString& text) {
    const QFontMetrics fm = painter->fontMetrics();
    const int x = r.left() + (r.width() - 2 - fm.horizontalAdvance(text)) / 2;
    painter->setClipRect(r);
    painter->drawText(QPoint(x, r.top() + fm.ascent()), text);
}

}  // namespace

void CellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row() + 1;  // grid row: the header is row 0
    const QString text = index.data().toString();
    const QRect r = option.rect;
    painter->save();
    if (paint_.marked_row && paint_.marked_row() == row) {
        painter->fillRect(r, paint_.mark_fill);
        painter->setPen(paint_.mark_text);
        painter->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    } else if (paint_.silver_rows) {
        painter->fillRect(r, QColor(192, 192, 192));
        painter->setPen(Qt::black);
        draw_centred(painter, r, text);
    } else {
        // The style draws the background, the selection and the focus; the text is ours.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        draw_centred(painter, r, text);
    }
    painter->restore();
}

void setup_string_grid(QTableWidget* table, CellPaint paint) {
    table->verticalHeader()->setVisible(false);
    for (int c = 0; c < table->columnCount(); ++c)  // the header row starts empty
        if (!table->horizontalHeaderItem(c)) table->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    table->verticalHeader()->setDefaultSectionSize(18);
    table->setItemDelegate(new CellPainter(std::move(paint), table));
}

}  // namespace torvan
