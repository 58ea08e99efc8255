#include "report_fields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace torvan::engine {

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int kMaxFastDecimals = 6;
constexpr double kMaxFastValue = 1e12;  // 1e12 x 10^6 stays below 2^63

// round(a x 10^d) of a finite a >= 0, halves to even, from the exact binary value of a.
// False when the result could leave 64 bits.
bool scaled_integer(double a, int decimals, uint64_t& n) {
    if (!(a < kMaxFastValue) || decimals < 0 || decimals > kMaxFastDecimals) return false;
    uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (biased != 0) mantissa |= uint64_t{1} << 52;
    const int exponent = (biased == 0 ? 1 : biased) - 1075;  // a = mantissa x 2^exponent
    const Uint128 product = Uint128{mantissa} * kPow10[decimals];
    if (exponent >= 0) {
        n = static_cast<uint64_t>(product << exponent);
        return true;
    }
    const int shift = -exponent;
    if (shift >= 128) {  // below 2^-75: rounds to 0
        n = 0;
        return true;
    }
    Uint128 q = product >> shift;
    const Uint128 rest = product - (q << shift);
    const Uint128 half = Uint128{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    n = static_cast<uint64_t>(q);
    return true;
}

// The number as "%.*f" writes it in the C locale ("%#.0f" for d = 0); the length, or 0
// when it needs more than the buffer.
int fixed_text(double value, int decimals, char (&buf)[64]) {
    uint64_t n = 0;
    if (!scaled_integer(std::fabs(value), decimals, n)) {
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
        if (res.ec != std::errc()) return 0;
        int len = static_cast<int>(res.ptr - buf);
        if (decimals == 0) {
            if (len + 1 > static_cast<int>(sizeof buf)) return 0;
            buf[len++] = '.';
        }
        return len;
    }
    // Digits from the right: d decimals, the point, then at least one digit.
    char digits[32];
    int pos = sizeof digits;
    for (int i = 0; i < decimals; ++i, n /= 10) digits[--pos] = static_cast<char>('0' + n % 10);
    digits[--pos] = '.';
    do {
        digits[--pos] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (std::signbit(value)) digits[--pos] = '-';
    const int len = static_cast<int>(sizeof digits) - pos;
    std::memcpy(buf, digits + pos, static_cast<std::size_t>(len));
    return len;
}

}  // namespace

void append_real(std::string& out, double value, int width, int decimals) {
    const std::size_t w = static_cast<std::size_t>(width);
    char buf[64];
    const int len = std::isfinite(value) ? fixed_text(value, decimals, buf) : 0;
    if (len == 0) {
        out.append(w, '*');
        return;
    }
    const char* text = buf;
    std::size_t size = static_cast<std::size_t>(len);
    if (size > w) {
        if (size >= 2 && text[0] == '0' && text[1] == '.') {
            ++text, --size;
        } else if (size >= 3 && text[0] == '-' && text[1] == '0' && text[2] == '.') {
            buf[1] = '-';
            ++text, --size;
        }
    }
    if (size > w) {
        out.append(w, '*');
        return;
    }
    out.append(w - size, ' ');
    out.append(text, size);
}

void append_int(std::string& out, long long value, int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    const std::size_t size = static_cast<std::size_t>(res.ptr - buf);
    if (size > w) {
        out.append(w, '*');
        return;
    }
    out.append(w - size, ' ');
    out.append(buf, size);
}

}  // namespace torvan::engine
