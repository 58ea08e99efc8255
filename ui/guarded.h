// The one wrapper around every event handler: the faults the program checks for itself
// end the action with the error box, the cursor comes back, and the program goes on. After
// every command (the outermost handler, not those its own code sets off) the panels and
// captions that name loaded data show the working data.
#pragma once
#include <functional>

namespace torvan {

void guarded(const std::function<void()>& handler);
// The same for the pointer's moves, which read the data and change none: no panel to refresh.
void guarded_move(const std::function<void()>& handler);

}  // namespace torvan
