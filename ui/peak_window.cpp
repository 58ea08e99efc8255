#include "peak_window.h"

#include "colours.h"

namespace torvan {

TForm7::TForm7() : QWidget(nullptr, Qt::Window) {
    ui.setupUi(this);
    init_crea();
}

void TForm7::init_crea() {
    setGeometry(0, 60, 1020, 600);
    set_colour(this, bgr(0xF7FFFF));
}

}  // namespace torvan
