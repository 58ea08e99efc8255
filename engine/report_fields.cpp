#include "report_fields.h"

#include <cmath>
#include <cstdio>

namespace torvan::engine {

std::string real_field(double value, int width, int decimals) {
    const std::string stars(static_cast<std::size_t>(width), '*');
    if (!std::isfinite(value)) return stars;
    char buf[64];
    const int n = decimals == 0 ? std::snprintf(buf, sizeof buf, "%#.0f", value)
                                : std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    if (n < 0 || n >= static_cast<int>(sizeof buf)) return stars;
    std::string text(buf, static_cast<std::size_t>(n));
    if (static_cast<int>(text.size()) > width) {
        if (text.rfind("0.", 0) == 0) text.erase(0, 1);
        else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
    }
    if (static_cast<int>(text.size()) > width) return stars;
    return blanks(width - static_cast<int>(text.size())) + text;
}

std::string int_field(long long value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return blanks(width - static_cast<int>(text.size())) + text;
}

}  // namespace torvan::engine
