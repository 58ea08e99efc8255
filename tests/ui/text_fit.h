// Finds texts that a window shows cut: a grid cell or header wider than its column, a caption
// wider than its control. Each finding reads "<object> '<text>': needs N px, has M px".
#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>

namespace torvan::uitest {

inline QString finding(const QObject* o, const QString& text, int needs, int has) {
    return QString("%1 '%2': needs %3 px, has %4 px").arg(o->objectName(), text).arg(needs).arg(has);
}

// Every non-empty header and cell text of the grid, measured with the font it is drawn in
// against its column less the margins the grid's painting leaves.
inline QStringList cut_grid_texts(const QTableWidget* t) {
    QStringList cut;
    const QStyle* style = t->style();
    // The grids start a text at (width - 2 - text width) / 2, truncated toward zero: a text
    // up to one pixel narrower than its column starts on the left edge and ends inside.
    const int cell_margin = 1;
    const int header_margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t->horizontalHeader());
    const QFontMetrics header_fm(t->horizontalHeader()->font());
    for (int c = 0; c < t->columnCount(); ++c) {
        const int width = t->columnWidth(c);
        if (const QTableWidgetItem* h = t->horizontalHeaderItem(c); h && !h->text().isEmpty()) {
            const int needs = header_fm.horizontalAdvance(h->text()) + header_margin;
            if (needs > width) cut << finding(t, h->text(), needs, width);
        }
        for (int r = 0; r < t->rowCount(); ++r) {
            const QTableWidgetItem* it = t->item(r, c);
            if (!it || it->text().isEmpty()) continue;
            const int needs = QFontMetrics(it->font()).horizontalAdvance(it->text()) + cell_margin;
            if (needs > width) cut << finding(t, it->text(), needs, width) + QString(" (row %1)").arg(r + 1);
        }
    }
    return cut;
}

// Captions of labels, buttons, check boxes, radio buttons and group boxes, and the text of
// line edits, below `root` and visible with it.
inline QStringList cut_captions(const QWidget* root) {
    QStringList cut;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        const QFontMetrics fm = w->fontMetrics();
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
            const int needs = fm.horizontalAdvance(l->text());
            const int has = l->contentsRect().width() - 2 * l->margin();
            if (needs > has) cut << finding(l, l->text(), needs, has);
        } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            if (e->text().isEmpty()) continue;
            const int needs = fm.horizontalAdvance(e->text()) + 4;  // the edit's inner margins
            const int has = e->contentsRect().width() - 2 * (e->hasFrame() ? 2 : 0);
            if (needs > has) cut << finding(e, e->text(), needs, has);
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            const auto* b = static_cast<const QAbstractButton*>(w);
            if (b->text().isEmpty()) continue;
            const int needs = b->sizeHint().width();
            if (needs > b->width()) cut << finding(b, b->text(), needs, b->width());
        } else if (const auto* p = qobject_cast<const QPushButton*>(w)) {
            QString text = p->text();
            text.remove('&');
            if (text.isEmpty()) continue;
            const int margin = 2 * p->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, p);
            const int needs = fm.horizontalAdvance(text) + margin;
            if (needs > p->width()) cut << finding(p, text, needs, p->width());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            const int needs = fm.horizontalAdvance(g->title()) + 12;  // the frame's indent each side
            if (needs > g->width()) cut << finding(g, g->title(), needs, g->width());
        }
    }
    return cut;
}

}  // namespace torvan::uitest
