// Number text: the one conversion of user and file numbers (locale-free, "." always),
// the fixed-point formatter, and the small helpers built on them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "list1.h"

namespace torvan {

// Converts a real: leading blanks, optional sign, digits with an optional "." (".5" and "5."
// both convert), optional exponent. Returns 0 when the whole text converted, otherwise the
// 1-based position of the first character that could not be used (1 for an empty text).
// `value` gets the value of the part that converted (0 when none). Never throws; "inf",
// "nan" and hexadecimal are not numbers.
int convert_real(std::string_view text, double& value);

// The same for a 32-bit integer: leading blanks, optional sign, digits. A text that is
// only partly a number gives the value of its leading digits and the error position.
int convert_int(std::string_view text, int32_t& value);

// Completes a number text without digits around its decimal point, in place.
void fix_number_text(std::string& text);

// Three integers separated by blanks; conversion errors are ignored.
void read_hkl_text(std::string_view text, int32_t& h, int32_t& k, int32_t& l);

// Splits a line at blanks and commas into at most 10 reals. `error` gets the conversion
// result of the last token; a blank line leaves `values` and `error` as they were.
void split_reals(std::string_view line, List1<double, 10>& values, int32_t& count, int32_t& error);
// The same without the limit of 10: every number of the line, in `values`.
void split_all_reals(std::string_view line, std::vector<double>& values, int32_t& error);

// Fixed-point text, right-aligned in `width` characters; the field grows when the number
// does not fit. Rounds the binary value correctly (exact halves to even).
std::string format_fixed(double value, int width, int decimals);
// Fixed-point text with at least `decimals` decimals, more when `value` needs them to read
// back as it is (the fewest that do): a number a box shows in another unit keeps its value.
// Right-aligned in `width` like format_fixed.
std::string format_exact(double value, int width, int decimals);
// format_fixed for the windows' lists: a value that rounds to zero has no sign ("0.000",
// never "-0.000", which reads as a negative difference). Files keep format_fixed.
std::string format_shown(double value, int width, int decimals);

// Nearest integer, halves to the even neighbour.
double round_half_even(double x);
// round_half_even as a 32-bit integer; ArithmeticError for NaN or inf, RangeError when out of range.
int32_t round_to_int(double x);

}  // namespace torvan
