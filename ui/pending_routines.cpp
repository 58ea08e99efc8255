// Routines whose pages and windows are not built yet. Each does nothing until its page
// lands and moves it to its own file; nothing that the user can reach depends on them
// doing more (the commands that would need them are disabled).
#include "routines.h"

namespace torvan {

void reset_peak_grid() {}
void fill_peak_grid() {}

}  // namespace torvan
