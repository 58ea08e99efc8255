// The refinement page's side of the driver: which library function "Compute" calls
// (tests put a fake in its place) and what the page hands over.
#pragma once
#include "refinement_driver.h"

namespace torvan {

extern CalculFunction refinement_library;

// The start values and "To refine" boxes as the page shows them.
RefineEntries refinement_entries();

}  // namespace torvan
