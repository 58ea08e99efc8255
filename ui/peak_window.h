// The peak-measuring window: for now its frame, created hidden at start.
#pragma once
#include <QWidget>

#include "ui_tform7.h"

namespace torvan {

class TForm7 final : public QWidget {
public:
    TForm7();
    Ui::TForm7 ui;
    void init_crea();
};

}  // namespace torvan
