#include "lambda_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <cmath>
#include <optional>
#include <string>

#include "colours.h"
#include "file_loading.h"
#include "guarded.h"
#include "loading.h"
#include "number_cells.h"
#include "number_text.h"
#include "services.h"
#include "typed_values.h"
#include "window_bounds.h"

namespace torvan {
namespace {

bool read_box(const QLineEdit* box, double& value) {
    return convert_real(box->text().toStdString(), value) == 0 && std::isfinite(value);
}

}  // namespace

// A dialog of the main window, never modal: the window manager keeps it in front of that
// window, so a click there (on its menu, to open another file) does not bury the load that
// waits in it.
Tflilambda::Tflilambda(QWidget* owner) : QWidget(owner, Qt::Dialog) {
    ui.setupUi(this);
    set_outer_bounds(this, QRect(200, 108, 284, 345));
    set_colour(this, bgr(0xC0C0C0));
    for (QLineEdit* box : {ui.Edit51, ui.Edit54}) {
        QPalette silver = box->palette();
        silver.setColor(QPalette::Base, bgr(0xC0C0C0));
        box->setPalette(silver);
    }
    QPalette white = ui.Edit57->palette();
    white.setColor(QPalette::Base, Qt::white);
    ui.Edit57->setPalette(white);
    for (QWidget* w : {static_cast<QWidget*>(ui.Label61), static_cast<QWidget*>(ui.Label64),
                       static_cast<QWidget*>(ui.Label44), static_cast<QWidget*>(ui.Edit51),
                       static_cast<QWidget*>(ui.Edit54), static_cast<QWidget*>(ui.Edit57)})
        w->hide();
    // A choice by mouse or keys. The focus alone moves the current row without selecting it,
    // and initialise clears the choice with the signals blocked.
    connect(ui.ListBox3, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = ui.ListBox3->selectedItems();
        if (!chosen.isEmpty()) guarded([this, row = ui.ListBox3->row(chosen.first())] { clicklistbox(row + 1); });
    });
    connect(ui.BitBtn8, &QPushButton::clicked, this, [this] { guarded([this] { lit_lambda(); }); });
}

void Tflilambda::ask_for_peaks(const std::string& path, int kind) {
    drop_pending();
    lambda_target = 1;
    file_ = path;
    kind_ = kind;
    ask();
}

void Tflilambda::ask_for_profile(std::unique_ptr<ProfileData> read, const std::string& path, bool replaces_peaks) {
    drop_pending();
    lambda_target = 2;
    file_ = path;
    profile_ = std::move(read);
    replaces_peaks_ = replaces_peaks;
    ask();
}

void Tflilambda::ask() {
    show();
    raise();
    activateWindow();
}

void Tflilambda::drop_pending() {
    lambda_target = 0;
    file_.clear();
    kind_ = 0;
    profile_.reset();
    replaces_peaks_ = false;
    hide();
}

void Tflilambda::initialise() {
    {
        const QSignalBlocker quiet(ui.ListBox3);
        ui.ListBox3->setCurrentRow(-1);
        ui.ListBox3->clearSelection();
    }
    for (QWidget* w : {static_cast<QWidget*>(ui.Label61), static_cast<QWidget*>(ui.Label64),
                       static_cast<QWidget*>(ui.Label44), static_cast<QWidget*>(ui.Edit51),
                       static_cast<QWidget*>(ui.Edit54), static_cast<QWidget*>(ui.Edit57)})
        w->hide();
    ui.Edit51->setText("0");
    ui.Edit54->setText("0");
}

void Tflilambda::clicklistbox(int row) {
    ui.Label44->show();
    ui.Edit57->show();
    const bool anode = row >= 1 && row <= static_cast<int>(anode_table.size());
    for (QWidget* w : {static_cast<QWidget*>(ui.Label61), static_cast<QWidget*>(ui.Label64),
                       static_cast<QWidget*>(ui.Edit51), static_cast<QWidget*>(ui.Edit54)})
        w->setVisible(anode);
    if (anode) {
        const TAnodeRow& a = anode_row(row);
        ui.Edit51->setText(fixed(a.kalpha1, 8, 5));
        ui.Edit54->setText(fixed(a.kalpha2, 8, 5));
        ui.Edit57->setText(fixed(a.kalpha_mean, 8, 5));
    } else {
        ui.Edit51->setText("0");
        ui.Edit54->setText("0");
    }
}

void Tflilambda::lit_lambda() {
    if (lambda_target == 0) {
        hide();
        return;
    }
    RadiationRecord given;
    Radiation& r = given.radiation;
    if (!read_box(ui.Edit57, r.lambda)) {
        services().error("Lambda error!");
        return;
    }
    // A zero wavelength would stop every later load.
    if (const std::optional<std::string> why = wavelength_fault(r.lambda)) {
        services().error(QString::fromStdString(refusal_naming_box("Lambda error!", *why)));
        return;
    }
    // K-alpha1 and K-alpha2 may be 0 (no doublet known), never below.
    const struct {
        QLineEdit* box;
        double& value;
        const char* message;
    } doublet[] = {{ui.Edit51, r.lambda1, "Lambda1 error!"}, {ui.Edit54, r.lambda2, "Lambda2 error!"}};
    for (const auto& d : doublet) {
        if (!read_box(d.box, d.value)) {
            services().error(d.message);
            return;
        }
        if (d.value < 0) {
            services().error(QString::fromStdString(refusal_naming_box(d.message, "A wavelength cannot be negative.")));
            return;
        }
    }
    r.ratio = 0.5;
    const QList<QListWidgetItem*> chosen = ui.ListBox3->selectedItems();
    const int row = chosen.isEmpty() ? 0 : ui.ListBox3->row(chosen.first()) + 1;
    if (row < 1) {
        r.lambda1 = r.lambda2 = 0;
        given.anode = "?";
        r.ratio = 1.0;
    } else if (row <= static_cast<int>(anode_table.size())) {
        given.anode = anode_row(row).code;
    } else {
        given.anode = "Xx";
    }
    if (lambda_target == 1) {
        const std::string file = file_;
        const int kind = kind_;
        drop_pending();
        load_peak_file(file, kind, &given);
        return;
    }
    // A profile whose wavelength differs from the peaks' keeps the dialog open.
    if (!finish_profile(*profile_, file_, &given, replaces_peaks_)) return;
    drop_pending();
}

bool Tflilambda::event(QEvent* e) {
    // The dialog is activated again when a message box it opened closes; that is no new
    // activation (it would hide the box the user is correcting).
    if (e->type() == QEvent::WindowDeactivate) back_from_modal_ = QApplication::activeModalWidget() != nullptr;
    if (e->type() == QEvent::WindowActivate) {
        if (!back_from_modal_) guarded([this] { initialise(); });
        back_from_modal_ = false;
    }
    return QWidget::event(e);
}

void Tflilambda::resizeEvent(QResizeEvent* e) {
    // The panel fills the inside, whatever the window manager's frame leaves of the bounds.
    ui.Panel14->setGeometry(rect().adjusted(4, 4, -4, -4));
    QWidget::resizeEvent(e);
}

void Tflilambda::closeEvent(QCloseEvent* e) {
    // Closed without its OK: the load is abandoned and the data stay as they were.
    drop_pending();
    QWidget::closeEvent(e);
}

}  // namespace torvan
