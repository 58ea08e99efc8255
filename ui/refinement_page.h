// The refinement page's side of the driver: which library function "Compute" calls
// (tests put a fake in its place) and what the page hands over.
#pragma once
#include "refinement_driver.h"

namespace torvan {

extern CalculFunction refinement_library;

// The zero term as the page shows it: degrees of the angle shown, or e/R as it is.
double shown_zero(double stored);

// The start values and "To refine" boxes as the page shows them.
RefineEntries refinement_entries();

// Exchange: the refined values become the start values, and the pairs take the new lines.
void accept_refined_values();
// Restore: the saved start cell with a zero term of 0, and the pairs take the new lines.
void restore_start_values();

}  // namespace torvan
