// The About box.
#pragma once
#include <QWidget>

#include "ui_tfabout.h"

namespace torvan {

class Tfabout final : public QWidget {
public:
    Tfabout();
    Ui::Tfabout ui;
    void sortie();  // OK: closes the box
};

}  // namespace torvan
