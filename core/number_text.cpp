#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "errors.h"
#include "text_scan.h"

namespace torvan {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where a number's digits start: after leading blanks (not other control characters) and
// an optional sign.
std::size_t skip_blanks_and_sign(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    return i;
}

// Converts the tokens of a line split at blanks and commas, in order, while `take(value,
// error)` asks for more.
template <typename Take>
void for_each_real(std::string_view line, Take take) {
    std::string rest(trim_blanks(line));
    for (char& c : rest)
        if (c == ',') c = ' ';
    std::string_view r = trim_blanks(rest);
    while (!r.empty()) {
        auto p = r.find(' ');
        if (p == std::string_view::npos) p = r.size();
        double v = 0;
        const int error = convert_real(trim_blanks(r.substr(0, p)), v);
        if (!take(v, error)) return;
        r = trim_blanks(r.substr(p));
    }
}

// Value of sign, integer digits, fraction digits and exponent; false on overflow.
bool assemble_real(bool negative, std::string_view int_digits, std::string_view frac_digits,
                   std::string_view exponent, double& out) {
    std::string norm;
    norm.reserve(int_digits.size() + frac_digits.size() + exponent.size() + 4);
    norm += int_digits.empty() ? std::string_view("0") : int_digits;
    norm += '.';
    norm += frac_digits.empty() ? std::string_view("0") : frac_digits;
    if (!exponent.empty()) {
        norm += 'e';
        norm += exponent;
    }
    double v = 0;
    auto res = std::from_chars(norm.data(), norm.data() + norm.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero; too large is not a number we can hold.
        if (!exponent.empty() && exponent.front() == '-') {
            out = negative ? -0.0 : 0.0;
            return true;
        }
        return false;
    }
    if (res.ec != std::errc() || !std::isfinite(v)) return false;
    out = negative ? -v : v;
    return true;
}

// `s` with blanks before it to fill `width` characters; a longer text is kept whole.
std::string right_aligned(std::string s, int width) {
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

}  // namespace

int convert_real(std::string_view text, double& value) {
    value = 0;
    const std::size_t n = text.size();
    bool negative = false;
    std::size_t i = skip_blanks_and_sign(text, negative);
    const std::size_t mantissa_start = i;
    const std::size_t int_start = i;
    while (i < n && is_digit(text[i])) ++i;
    const std::string_view int_digits = text.substr(int_start, i - int_start);
    std::string_view frac_digits;
    if (i < n && text[i] == '.') {
        const std::size_t frac_start = ++i;
        while (i < n && is_digit(text[i])) ++i;
        frac_digits = text.substr(frac_start, i - frac_start);
    }
    if (int_digits.empty() && frac_digits.empty())
        return static_cast<int>(mantissa_start) + 1;  // no digit where the number should be
    if (!assemble_real(negative, int_digits, frac_digits, {}, value)) {
        value = 0;
        return static_cast<int>(mantissa_start) + 1;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        const std::size_t exp_start = j;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exp_digits = j;
        while (j < n && is_digit(text[j])) ++j;
        if (j == exp_digits) return static_cast<int>(exp_digits) + 1;  // exponent without digits
        double v = 0;
        if (!assemble_real(negative, int_digits, frac_digits, text.substr(exp_start, j - exp_start), v)) {
            value = 0;
            return static_cast<int>(mantissa_start) + 1;  // overflow: not a representable number
        }
        value = v;
        i = j;
    }
    return i == n ? 0 : static_cast<int>(i) + 1;
}

int convert_int(std::string_view text, int32_t& value) {
    value = 0;
    const std::size_t n = text.size();
    bool negative = false;
    std::size_t i = skip_blanks_and_sign(text, negative);
    const std::size_t digits_start = i;
    int64_t acc = 0;
    while (i < n && is_digit(text[i])) {
        const int64_t next = acc * 10 + (text[i] - '0');
        const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                       : std::numeric_limits<int32_t>::max();
        if (next > limit) return static_cast<int>(i) + 1;
        acc = next;
        value = static_cast<int32_t>(negative ? -acc : acc);
        ++i;
    }
    if (i == digits_start) return static_cast<int>(i) + 1;
    return i == n ? 0 : static_cast<int>(i) + 1;
}

void fix_number_text(std::string& text) {
    if (text.empty()) {
        text = "0";
        return;
    }
    if (auto p = text.find(" ."); p != std::string::npos) text[p] = '0';
    if (auto p = text.find(". "); p != std::string::npos) text[p + 1] = '0';
    if (auto p = text.find("-."); p != std::string::npos) text.insert(p + 1, "0");
    if (text.back() == '.') text += '0';
}

void read_hkl_text(std::string_view text, int32_t& h, int32_t& k, int32_t& l) {
    std::string_view t = text;
    auto next_token = [&t]() {
        t = trim_leading_blanks(t);
        const auto p = t.find(' ');
        if (p == std::string_view::npos) return std::string_view{};  // t keeps every character
        std::string_view token = t.substr(0, p);
        t.remove_prefix(p + 1);
        return token;
    };
    convert_int(next_token(), h);
    convert_int(next_token(), k);
    convert_int(trim_leading_blanks(t), l);
}

void split_reals(std::string_view line, List1<double, 10>& values, int32_t& count, int32_t& error) {
    count = 0;
    for_each_real(line, [&](double v, int e) {
        values[++count] = v;
        error = e;
        return count < 10;
    });
}

void split_all_reals(std::string_view line, std::vector<double>& values, int32_t& error) {
    values.clear();
    for_each_real(line, [&](double v, int e) {
        values.push_back(v);
        error = e;
        return true;
    });
}

namespace {

__extension__ typedef unsigned __int128 Wide;

// The fixed text of a value below 2^63 with at most 9 decimals, worked out from its exact
// binary value in integers and rounded half to even as to_chars rounds: the same text for a
// fraction of the general conversion's cost, which every number of a list pays. Null where it
// does not apply.
char* small_fixed(double value, int decimals, char* out) {
    constexpr uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    if (decimals > 9 || !(std::fabs(value) < 0x1p63)) return nullptr;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1), or 0
    // |value| = mantissa * 2^shift exactly, the mantissa below 2^53.
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int shift = exponent - 53;
    const Wide scaled = static_cast<Wide>(mantissa) * kTens[decimals];  // below 2^83
    Wide units = 0;  // |value| * 10^decimals, rounded
    if (shift >= 0) {
        units = scaled << shift;  // exact: at most 10 places below 2^63
    } else if (shift > -100) {  // further down, `scaled` is below half a unit: 0
        const int down = -shift;
        units = scaled >> down;
        const Wide rest = scaled - (units << down), half = static_cast<Wide>(1) << (down - 1);
        if (rest > half || (rest == half && (units & 1) != 0)) ++units;
    }
    if (std::signbit(value)) *out++ = '-';
    const Wide ten_power = kTens[decimals];
    out = std::to_chars(out, out + 24, static_cast<uint64_t>(units / ten_power)).ptr;
    if (decimals > 0) {
        *out++ = '.';
        auto rest = static_cast<uint64_t>(units % ten_power);
        for (int i = decimals - 1; i >= 0; --i, rest /= 10) out[i] = static_cast<char>('0' + rest % 10);
        out += decimals;
    }
    return out;
}

}  // namespace

std::string format_fixed(double value, int width, int decimals) {
    char buf[400];
    if (decimals < 0) decimals = 0;
    if (char* end = small_fixed(value, decimals, buf)) return right_aligned(std::string(buf, end), width);
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return right_aligned(res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("*"), width);
}

std::string format_exact(double value, int width, int decimals) {
    // Without a precision, to_chars writes the shortest fixed text that reads back as `value`.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return format_fixed(value, width, decimals);
    const std::string shortest(buf, res.ptr);
    const std::size_t point = shortest.find('.');
    const std::size_t shown = point == std::string::npos ? 0 : shortest.size() - point - 1;
    if (static_cast<int>(shown) < decimals) return format_fixed(value, width, decimals);
    return right_aligned(shortest, width);
}

std::string format_shown(double value, int width, int decimals) {
    std::string s = format_fixed(value, width, decimals);
    const std::size_t minus = s.find('-');
    if (minus == std::string::npos || s.find_first_of("123456789") != std::string::npos) return s;
    s.erase(minus, 1);
    if (static_cast<int>(s.size()) < width) s.insert(0, 1, ' ');
    return s;
}

double round_half_even(double x) { return std::nearbyint(x); }

int32_t round_to_int(double x) {
    if (!std::isfinite(x)) throw ArithmeticError("Invalid floating point operation");
    const double r = std::nearbyint(x);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        throw RangeError("Range check error: " + format_fixed(x, 0, 0) + " is not a 32-bit integer");
    return static_cast<int32_t>(r);
}

}  // namespace torvan
