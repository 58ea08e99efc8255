// The "Diagram" window: the profile with the measured, calculated and selected reflections.
// Here its frame, its creation and its theta/2-theta switch; the drawing comes with its own work.
#pragma once
#include <QWidget>

#include "ui_tform6.h"

namespace torvan {

class Tform6 final : public QWidget {
public:
    Tform6();
    Ui::Tform6 ui;

    void init_crea();
    void change_theta_2theta();

private:
    void bind_events();
};

}  // namespace torvan
