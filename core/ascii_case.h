// Case of text the program reads or compares: file extensions, anode codes, crystal systems,
// space-group symbols, condition lines. ASCII letters only, whatever the locale: the C
// library's case functions follow it (under a Turkish locale the lower case of 'I' is not
// 'i'), and Qt sets the locale from the environment.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

namespace torvan {

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

inline std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

}  // namespace torvan
