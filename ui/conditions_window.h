// The existence-conditions dialog; its contents come with the cell page's conditions display.
#pragma once
#include <QWidget>

#include "ui_tfconditions.h"

namespace torvan {

class Tfconditions final : public QWidget {
public:
    Tfconditions();
    Ui::Tfconditions ui;
    void sortie();
};

}  // namespace torvan
