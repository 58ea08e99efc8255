// Fixed-width fields of the refinement report, appended to the report's text. A number
// that does not fit its field is written as a row of asterisks of the field's width, never
// widened. No locale is consulted: the decimal point is always ".".
#pragma once
#include <string>

namespace torvan::engine {

// Fw.d: rounded to d decimals (the exact binary value, halves to even), right-aligned in
// w characters. The zero before the decimal point is left out when the field has no room
// for it; d = 0 still writes the point. NaN and infinity do not fit any field.
void append_real(std::string& out, double value, int width, int decimals);

// Iw: an integer right-aligned in w characters.
void append_int(std::string& out, long long value, int width);

}  // namespace torvan::engine
