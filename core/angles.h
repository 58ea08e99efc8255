// Degree/radian constants. They are truncated decimals on purpose: results,
// stored files and reports depend on these exact values, so never derive them from pi.
// The library's own, 57.29578, is torvan_api::kDegPerRad.
#pragma once

namespace torvan {

constexpr double kDegPerRad = 57.2957;            // cell mathematics, program side
constexpr double kTwoThetaPerRadGen = 114.5914;   // reflection generation, cubic start value
constexpr double kTwoThetaPerRadPeaks = 114.5916; // measured-peak lists, satellite lines
constexpr double kTwoThetaPerRadCursor = 114.592; // cursor read-outs of the plot windows

// An angle as the windows and lists show it: 2-theta, or exactly half of it when they show theta.
constexpr double shown_angle(double two_theta, bool theta) { return theta ? two_theta * 0.5 : two_theta; }
// An angle the user typed as it is shown, back to the stored 2-theta.
constexpr double stored_angle(double shown, bool theta) { return theta ? 2 * shown : shown; }

}  // namespace torvan
