// The Diagram's side of the pairing: picks and unpicks by mouse on its picture, and its
// button that forgets every pair.
#include <QTabWidget>

#include "diagram_window.h"
#include "main_window.h"
#include "pairing.h"
#include "routines.h"
#include "selection_page.h"
#include "windows.h"

namespace torvan {

void diagram_pick(Qt::MouseButton button, int x, int y) {
    DiagramClick c;
    c.button = button == Qt::LeftButton    ? MouseButton::left
               : button == Qt::RightButton ? MouseButton::right
                                           : MouseButton::middle;
    c.x = x;
    c.y = y;
    // Positions, axis and angle mode are those of the picture on screen.
    const PlotFrame& frame = form6->diag;
    c.axis_row = frame.axis_row();
    c.theta = frame.theta;
    c.column = [&frame](double angle) { return frame.to_screen(angle, 0).x; };
    const bool selection_page = form1->ui.PageControl1->currentWidget() == form1->TabSheet3;
    switch (diagram_click(c, selection_page, tolerance_text())) {
    case ClickResult::nothing:
        return;
    case ClickResult::unpicked:
        clear_result_grid();
        break;
    case ClickResult::picked:
        clear_result_grid();
        fill_peak_list();
        fill_calc_list();
        break;
    case ClickResult::on_axis:
        break;
    }
    show_new_pairs();
}

void Tform6::raze_selection() { forget_pairs(); }

}  // namespace torvan
