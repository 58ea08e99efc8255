// Values the user types that no measurement can have: a wavelength, a peak angle, the limits
// of an angle range, a cell. Each check says in words what is wrong; the command refuses the
// value with the message of its box followed by that reason, and changes nothing.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "working_data.h"

namespace torvan {

// The refusal of a value: the box's own message (the one a text that is no number gets),
// then on its own line why the value is refused.
std::string refusal_naming_box(std::string_view box_message, std::string_view why);

// Each is nothing for a value a measurement can have, else why it is refused. Angles are
// stored 2-theta; `theta` says the box shows theta, so the reason speaks of theta.
std::optional<std::string> wavelength_fault(double lambda);              // greater than 0
std::optional<std::string> peak_angle_fault(double two_theta, bool theta);  // 0 < 2-theta < 180
std::optional<std::string> range_limit_fault(double two_theta, bool theta); // 0 <= 2-theta <= 180

// The one rule for a typed angle range (2-theta): each limit within 0 to 180 degrees, the low
// one below the high one. The refusal names the box at fault (its message given), or is the
// message of a reversed range.
std::optional<std::string> typed_range_refusal(double min, double max, bool theta, std::string_view low_message,
                                               std::string_view high_message);

// A cell length must be positive and a cell angle lie strictly between 0 and 180 degrees.
std::optional<std::string> cell_length_fault(double length);
std::optional<std::string> cell_angle_fault(double angle);
// Three angles, each between 0 and 180 degrees, that make no cell: the metric tensor is not
// positive definite.
std::optional<std::string> cell_angles_fault(double alpha, double beta, double gamma);
// The first fault of a whole cell: what a computation from it needs.
std::optional<std::string> cell_fault(const TCell& cell);

}  // namespace torvan
