// Fixed-width fields of the refinement report. A number that does not fit its field is
// written as a row of asterisks of the field's width, never widened.
#pragma once
#include <string>

namespace torvan::engine {

// Fw.d: rounded to d decimals, right-aligned in w characters. The zero before the decimal
// point is left out when the field has no room for it; d = 0 still writes the point.
// NaN and infinity do not fit any field.
std::string real_field(double value, int width, int decimals);

// Iw: an integer right-aligned in w characters.
std::string int_field(long long value, int width);

// nX: n blanks.
inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace torvan::engine
