// Routines whose pages and windows are not built yet. Each does nothing until its page
// lands and moves it to its own file; nothing that the user can reach depends on them
// doing more (the commands that would need them are disabled).
#include "routines.h"

namespace torvan {

void clear_peak_list() {}
void clear_calc_list() {}
void fill_peak_list() {}
void fill_calc_list() {}
void draw_pattern() {}
void clear_selection_list() {}
void fill_selection_list() {}
void diagram_pick(Qt::MouseButton, int, int) {}
void reset_peak_grid() {}
void fill_peak_grid() {}
void write_dif_out() {}
void write_indx_out() {}
void write_raw_out() {}
bool text_reports_available() { return false; }

}  // namespace torvan
