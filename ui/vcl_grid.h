// A string grid addressed as the windows' code addresses it: cells(col, row) with row 0
// the fixed header row and rows 1.. the body, and a row count that includes the header.
#pragma once
#include <QColor>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

class QTableWidget;

namespace torvan {

class VclGrid {
public:
    explicit VclGrid(QTableWidget* table);
    // A refill: the body cells set through this grid reach the view as one change when it
    // goes, not one repaint and one signal per cell. The header row and the row count are
    // told at once, as outside a refill.
    struct Refill {};
    VclGrid(QTableWidget* table, Refill);
    ~VclGrid();
    VclGrid(const VclGrid&) = delete;
    VclGrid& operator=(const VclGrid&) = delete;
    QTableWidget* table() const { return table_; }

    QString cells(int col, int row) const;
    void set_cells(int col, int row, const QString& text);
    int row_count() const;  // header included
    void set_row_count(int rows);
    int col_count() const;
    void set_col_width(int col, int width);
    // Every cell of every row empty, the header row included. In a refill the body cells go
    // blank when it ends, those written since the clear keeping their new text.
    void clear();

private:
    void check(int col, int row) const;
    void set_header(int col, const QString& text);
    std::size_t cell_at(int col, int row) const;
    bool written(int col, int row) const;
    void blank_unwritten();
    void lay_out_now();
    QTableWidget* table_;
    int cols_ = 0;  // the grids keep their columns
    bool refill_ = false;
    bool cleared_ = false;         // cleared in this refill: the cells not written since go blank
    bool layout_changed_ = false;  // a caption of the header row or the row count changed
    std::vector<bool> written_;    // cells written since the clear, row by row from the header
};

// A number as a list shows it: fixed-point, and no sign on a value that rounds to zero
// ("0.000", never "-0.000").
QString grid_number(double value, int width, int decimals);

// How one grid paints its cells: text centred, and the marked row (a grid row number,
// header = 0) filled with the marking colour.
struct CellPaint {
    std::function<int()> marked_row;  // empty: no row is ever marked
    QColor mark_fill;
    QColor mark_text;
    bool silver_rows = false;  // other rows on silver with black text
};

class CellPainter final : public QStyledItemDelegate {
public:
    CellPainter(CellPaint paint, QObject* parent) : QStyledItemDelegate(parent), paint_(std::move(paint)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CellPaint paint_;
};

// Prepares a table as a string grid: fixed header row, no row header column, centred cells.
void setup_string_grid(QTableWidget* table, CellPaint paint);

}  // namespace torvan
