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
}

void VclGrid::check(int col, int row) const {
    if (col < 0 || col >= table_->columnCount() || row < 0 || row > table_->rowCount())
        throw RangeError("Range check error: cell (" + std::to_string(col) + ", " + std::to_string(row) + ")");
}

QString VclGrid::cells(int col, int row) const {
    check(col, row);
    const QTableWidgetItem* it = row == 0 ? table_->horizontalHeaderItem(col) : table_->item(row - 1, col);
    return it ? it->text() : QString();
}

void VclGrid::set_cells(int col, int row, const QString& text) {
    check(col, row);
    if (row == 0) {
        QTableWidgetItem* it = table_->horizontalHeaderItem(col);
        if (!it) {
            table_->setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        } else {
            it->setText(text);
        }
        return;
    }
    QTableWidgetItem* it = table_->item(row - 1, col);
    if (!it) {
        it = new QTableWidgetItem(text);
        it->setTextAlignment(Qt::AlignCenter);
        table_->setItem(row - 1, col, it);
    } else {
        it->setText(text);
    }
}

QString grid_number(double value, int width, int decimals) {
    return QString::fromStdString(format_shown(value, width, decimals));
}

int VclGrid::row_count() const { return table_->rowCount() + 1; }

void VclGrid::set_row_count(int rows) {
    if (rows < 1) throw RangeError("Range check error: " + std::to_string(rows) + " grid rows");
    table_->setRowCount(rows - 1);
}

int VclGrid::col_count() const { return table_->columnCount(); }

void VclGrid::set_col_width(int col, int width) {
    check(col, 0);
    table_->setColumnWidth(col, width);
}

void VclGrid::clear() {
    for (int c = 0; c < table_->columnCount(); ++c)
        for (int r = 0; r <= table_->rowCount(); ++r)
            if (!cells(c, r).isEmpty()) set_cells(c, r, QString());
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
