/*
 * Checks typed values and returns nothing for an acceptable value, or else the words of its
 * refusal. Range limits accept the end points 0 and 180, but peak angles do not.
 * typed_range_refusal checks the low limit, then the high limit, then their order, and reports
 * only the first fault. cell_fault works the same way, checking the lengths, then each angle, then
 * the three angles together.
 */
#include "typed_values.h"

#include "angle_range.h"
#include "cell_math.h"

namespace torvan {
namespace {

constexpr const char* kLengthFault = "A cell length must be greater than 0.";
constexpr const char* kAngleFault = "A cell angle must lie between 0 and 180 degrees.";

// Stored 2-theta limits as the box shows them.
std::string degrees_of_mode(bool theta) { return theta ? "90 degrees theta" : "180 degrees 2-theta"; }

}  // namespace

std::string refusal_naming_box(std::string_view box_message, std::string_view why) {
    std::string s(box_message);
    s += '\n';
    s += why;
    return s;
}

std::optional<std::string> wavelength_fault(double lambda) {
    // The comparison is false for NaN, so a NaN wavelength is refused as well.
    if (lambda > 0) return std::nullopt;
    return "The wavelength must be greater than 0.";
}

std::optional<std::string> peak_angle_fault(double two_theta, bool theta) {
    // Both ends are exclusive, and both comparisons fail for NaN, so 0, 180 and NaN are all
    // refused.
    if (two_theta > 0 && two_theta < 180) return std::nullopt;
    return "A peak angle must lie between 0 and " + degrees_of_mode(theta) + ".";
}

std::optional<std::string> range_limit_fault(double two_theta, bool theta) {
    // Here both limits are inclusive, so 0 and 180 pass.
    if (two_theta >= 0 && two_theta <= 180) return std::nullopt;
    return "An angle limit must lie from 0 to " + degrees_of_mode(theta) + ".";
}

std::optional<std::string> typed_range_refusal(double min, double max, bool theta, std::string_view low_message,
                                               std::string_view high_message) {
    if (const auto why = range_limit_fault(min, theta)) return refusal_naming_box(low_message, *why);
    if (const auto why = range_limit_fault(max, theta)) return refusal_naming_box(high_message, *why);
    // Equal limits fail too: a range from 20 to 20 gets the not-increasing message.
    if (!(min < max)) return std::string(range_msg::kNotIncreasing);
    return std::nullopt;
}

std::optional<std::string> cell_length_fault(double length) {
    if (length > 0) return std::nullopt;
    return kLengthFault;
}

std::optional<std::string> cell_angle_fault(double angle) {
    if (angle > 0 && angle < 180) return std::nullopt;
    return kAngleFault;
}

std::optional<std::string> cell_angles_fault(double alpha, double beta, double gamma) {
    // Only a positive cell_angle_factor passes, so a factor of exactly zero also counts as no
    // cell.
    if (cell_angle_factor(alpha, beta, gamma) > 0) return std::nullopt;
    return "The angles alpha, beta and gamma make no cell: each must be smaller than the sum of the other two, "
           "and the three together smaller than 360 degrees.";
}

std::optional<std::string> cell_fault(const TCell& c) {
    // The lengths and the single angles are checked before the combined test, so cell_angles_fault
    // only sees angles that already lie within 0 to 180.
    for (double length : {c.a, c.b, c.c})
        if (auto why = cell_length_fault(length)) return why;
    for (double angle : {c.alpha, c.beta, c.gamma})
        if (auto why = cell_angle_fault(angle)) return why;
    return cell_angles_fault(c.alpha, c.beta, c.gamma);
}

}  // namespace torvan
