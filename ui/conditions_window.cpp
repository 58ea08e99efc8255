#include "conditions_window.h"

#include <QEvent>
#include <algorithm>

#include "colours.h"
#include "condition_text.h"
#include "guarded.h"
#include "services.h"
#include "space_groups.h"
#include "window_bounds.h"
#include "working_data.h"

namespace torvan {
namespace {

constexpr int kItemHeight = 13;

// Everything a listing is built from.
QString listing_data() {
    QString s = QString::fromStdString(crystal.space_group + '\n' + crystal.system_code);
    const int32_t n = std::clamp<int32_t>(sg_conditions.cond_line_count, 0, kMaxStoredCondLines);
    s += '\n' + QString::number(sg_conditions.cond_line_count);
    for (int32_t m = 1; m <= n; ++m) s += '\n' + QString::fromStdString(sg_conditions.cond_lines[m]);
    return s;
}

}  // namespace

// A dialog of the main window: the window manager keeps it in front of that window. (A tool
// window would count as active along with the main window and miss its own activations.)
Tfconditions::Tfconditions(QWidget* owner) : QWidget(owner, Qt::Dialog) {
    ui.setupUi(this);
    set_outer_bounds(this, QRect(481, 208, 212, 306));
    set_colour(this, bgr(0xC0C0C0));
    set_colour(ui.ListBox1, bgr(0xC0C0C0));
    empty_note = new QLabel("No space group yet: choose one and press Calc.", ui.ListBox1);
    empty_note->setObjectName("empty_note");
    empty_note->setWordWrap(true);
    empty_note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty_note->setGeometry(ui.ListBox1->contentsRect().adjusted(4, 8, -4, -8));
    connect(ui.BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { sortie(); }); });
}

void Tfconditions::affiche() {
    if (!refused_data_.isEmpty() && listing_data() == refused_data_) return;  // the list already shows it
    refused_data_.clear();
    int32_t flag = 0;
    list_conditions(flag);
}

void Tfconditions::sortie() { hide(); }

void Tfconditions::list_conditions(int32_t& flag) {
    ui.ListBox1->clear();
    const ConditionListing listing = list_condition_lines(ConditionStyle::dialog);
    for (const std::string& line : listing.lines) {
        auto* item = new QListWidgetItem(QString::fromStdString(line), ui.ListBox1);
        item->setSizeHint(QSize(0, kItemHeight));
    }
    // Only a missing space group leaves the list empty.
    empty_note->setVisible(ui.ListBox1->count() == 0);
    flag = listing.message.empty() ? 0 : 1;
    if (flag == 1) {
        // Remembered before the box opens: its closing may activate the dialog from within.
        refused_data_ = listing_data();
        services().error(QString::fromStdString(listing.message));
    }
}

bool Tfconditions::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) guarded([this] { affiche(); });
    return QWidget::event(e);
}

void Tfconditions::hideEvent(QHideEvent* e) {
    refused_data_ = QString();  // shown again, the dialog says again what it cannot decode
    QWidget::hideEvent(e);
}

}  // namespace torvan
