// Direct cell to reciprocal cell and back (one set of formulas serves both ways), with
// first-order propagation of the standard errors.
#pragma once
#include <array>

#include "refine_state.h"

namespace torvan::engine {

// Sum over m = 1..6 of (errors[m + 2] x g[m])^2, accumulated in a 32-bit float.
float variance_sum(const std::array<float, 7>& g, const Params1& errors);

// Replaces p[3..8] (three lengths, three angles in radians) by the reciprocal cell and
// gives the volume of the cell it was given. With `errors`, also replaces errors[3..8]
// (independent errors of the given cell, angles in radians) by those of the new cell.
// Returns false, changing nothing, for a cell without a volume or with a length, sine or
// angle that leaves no reciprocal cell (W <= 0, a length <= 0, an angle outside 0..180).
bool invert_cell(Params1& p, Params1* errors, float& volume);

}  // namespace torvan::engine
