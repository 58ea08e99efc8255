// Steps as text, and the generator.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "monkey.h"

namespace torvan::monkey {
namespace {

// Converts test steps to and from one-line text form, reads and writes case files made of those
// lines, and provides a splitmix64 random generator. format_step encodes each field with encode,
// and parse_step splits a line on spaces and decodes each token. Because space, '%', '=', '"' and
// '#' are always escaped, no token holds a space, and no argument can be taken for a file= or ask=
// field. read_case and write_case apply this to whole files, with '#' lines as comments.
bool plain(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%' && c != '=' && c != '"' && c != '#'; }

std::string encode(std::string_view s) {
    // An empty value becomes "" so it still occupies a token. No other output can equal "" because
    // quotes are always escaped.
    if (s.empty()) return "\"\"";
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (plain(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decode(std::string_view t) {
    if (t == "\"\"") return {};
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%') {
            out += t[i];
            continue;
        }
        // Two characters must follow the '%'. A trailing "%4" gives -1 here and throws.
        const int hi = i + 2 < t.size() ? hex_value(t[i + 1]) : -1;
        const int lo = i + 2 < t.size() ? hex_value(t[i + 2]) : -1;
        if (hi < 0 || lo < 0) throw std::runtime_error("bad escape in step token: " + std::string(t));
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two hex digits just consumed.
        i += 2;
    }
    return out;
}

}  // namespace

uint64_t Rng::next() {
    // splitmix64
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// For n of 1 or less this returns 0 without advancing the state.
int Rng::below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
// The range is inclusive: between(3,5) is 3 + below(3), giving 3, 4 or 5.
int Rng::between(int lo, int hi) { return lo + below(hi - lo + 1); }
// A percent of 0 never succeeds and 100 always does.
bool Rng::chance(int percent) { return below(100) < percent; }

std::string format_step(const Step& s) {
    std::string line = encode(s.action);
    for (const std::string& a : s.args) line += ' ' + encode(a);
    // Empty file and ask values are left out and parse back as empty.
    if (!s.file.empty()) line += " file=" + encode(s.file);
    if (!s.ask.empty()) line += " ask=" + encode(s.ask);
    return line;
}

std::optional<Step> parse_step(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos || line[start] == '#') return std::nullopt;
    Step s;
    bool first = true;
    while (start != std::string_view::npos) {
        const std::size_t end = line.find(' ', start);
        const std::string_view token = line.substr(start, end == std::string_view::npos ? end : end - start);
        if (first) {
            s.action = decode(token);
            first = false;
        } else if (token.starts_with("file=")) {
            s.file = decode(token.substr(5));
        } else if (token.starts_with("ask=")) {
            s.ask = decode(token.substr(4));
        } else {
            s.args.push_back(decode(token));
        }
        // Skips runs of spaces between tokens. This yields npos after the last token, which ends
        // the loop.
        start = end == std::string_view::npos ? end : line.find_first_not_of(' ', end);
    }
    return s;
}

std::vector<Step> read_case(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::vector<Step> steps;
    std::string line;
    while (std::getline(in, line))
        if (auto s = parse_step(line)) steps.push_back(std::move(*s));
    return steps;
}

void write_case(const std::filesystem::path& file, const std::vector<std::string>& comments,
                const std::vector<Step>& steps) {
    // Builds the whole text first, then writes it in one pass and checks the stream afterwards.
    std::ostringstream text;
    for (const std::string& c : comments) text << "# " << c << '\n';
    for (const Step& s : steps) text << format_step(s) << '\n';
    std::ofstream out(file, std::ios::binary);
    out << text.str();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace torvan::monkey
