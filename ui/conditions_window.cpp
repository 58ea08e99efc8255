#include "conditions_window.h"

#include "colours.h"
#include "guarded.h"

namespace torvan {

Tfconditions::Tfconditions() : QWidget(nullptr, Qt::Window) {
    ui.setupUi(this);
    setGeometry(481, 208, 212, 306);
    set_colour(this, bgr(0xC0C0C0));
    connect(ui.BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { sortie(); }); });
}

void Tfconditions::sortie() { hide(); }

}  // namespace torvan
