// The "Lambda missing" dialog: for now its frame, created hidden at start.
#pragma once
#include <QWidget>

#include "ui_tflilambda.h"

namespace torvan {

class Tflilambda final : public QWidget {
public:
    Tflilambda();
    Ui::Tflilambda ui;
};

}  // namespace torvan
