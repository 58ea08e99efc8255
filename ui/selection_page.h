// What the selection page shares with the Diagram's picks.
#pragma once
#include <string>

namespace torvan {

// True unless the Diagram's switch shows 2-theta: the mode of the page's lists.
bool selection_theta();
// The tolerance the box stands for, in the unit of the lists; read again by every pairing.
std::string tolerance_text();
// Shows the pairs after they were remade or changed: the list, the Diagram and the
// highlighted rows of the measured and calculated lists.
void show_new_pairs();
// Forgets every pair: the list, both refinement grids and the marks on the Diagram go.
void forget_pairs();

}  // namespace torvan
