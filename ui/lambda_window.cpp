#include "lambda_window.h"

#include "colours.h"

namespace torvan {

Tflilambda::Tflilambda() : QWidget(nullptr, Qt::Window) {
    ui.setupUi(this);
    setGeometry(200, 108, 284, 345);
    set_colour(this, bgr(0xC0C0C0));
}

}  // namespace torvan
