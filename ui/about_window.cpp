/*
 * Builds the About box as its own grey top-level window at a fixed place and size; clicking
 * BitBtn1 closes it.
 */
#include "about_window.h"

#include "colours.h"
#include "guarded.h"

namespace torvan {

Tfabout::Tfabout() : QWidget(nullptr, Qt::Window) {
    ui.setupUi(this);
    setGeometry(200, 103, 435, 287);
    set_colour(this, bgr(0xC0C0C0));
    connect(ui.BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { sortie(); }); });
}

void Tfabout::sortie() { close(); }

}  // namespace torvan
