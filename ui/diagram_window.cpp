#include "diagram_window.h"

#include <QLineEdit>

#include "colours.h"
#include "guarded.h"
#include "main_window.h"
#include "number_text.h"
#include "radio_group.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {

Tform6::Tform6() : QWidget(nullptr, Qt::Window) {
    ui.setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);  // appearing must not take the focus from the main window
    set_colour(this, bgr(0xC0C0C0));
    bind_events();
    init_crea();
}

void Tform6::bind_events() { on_item_click(ui.RadioGroup1, [this] { change_theta_2theta(); }); }

void Tform6::init_crea() {
    ui.Label2->clear();
    ui.Label3->clear();
    ui.Label1->clear();
    setGeometry(0, 456, 1020, 280);
    set_colour(ui.Panel1, QColor(225, 255, 244));
    const int bar = ui.Panel1->height();
    ui.Image1->setGeometry(0, 15, width(), height() - bar - 30);
    ui.Panel1->setGeometry(0, ui.Image1->height() + 30, width(), bar);
    set_item_index(ui.RadioGroup1, 1);
    marks.marked_peak = -1;
    marks.marked_calc = -1;
    work_values.angle_tolerance = 0.1;
    if (form1)
        if (auto* tol = form1->findChild<QLineEdit*>("Edit26")) tol->setText(QString::fromStdString(format_fixed(0.1, 6, 3)));
    show();
}

void Tform6::change_theta_2theta() {
    if (!form1) return;
    set_item_index(form1->page1.radiogroup1, item_index(ui.RadioGroup1));
    form1->change_angles();
}

}  // namespace torvan
