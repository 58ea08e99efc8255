#include "text_scan.h"

#include "errors.h"
#include "file_input.h"
#include "number_text.h"

namespace torvan {
namespace {

bool is_blank_or_ctl(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank_or_ctl(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank_or_ctl(s.back())) s.remove_suffix(1);
    return s;
}

TextCursor::TextCursor(std::string_view text) : text_(text.substr(0, text.find('\x1a'))) {}

TextCursor TextCursor::load(const std::filesystem::path& path) {
    const ByteFile file = ByteFile::load(path);
    const auto& b = file.bytes();
    return TextCursor(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

bool TextCursor::only_blanks_left() const {
    for (std::size_t i = pos_; i < text_.size(); ++i)
        if (!is_blank_or_ctl(text_[i])) return false;
    return true;
}

std::string TextCursor::read_line() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    std::string line = text_.substr(start, pos_ - start);
    if (pos_ < text_.size()) {
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
    }
    return line;
}

double TextCursor::read_number() {
    while (pos_ < text_.size() && is_blank_or_ctl(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_blank_or_ctl(text_[pos_])) ++pos_;
    if (start == pos_) return 0;
    const std::string_view token = std::string_view(text_).substr(start, pos_ - start);
    double v = 0;
    if (convert_real(token, v) != 0) throw IoError("Invalid numeric input: \"" + std::string(token) + "\"");
    return v;
}

void split_all_reals(std::string_view line, std::vector<double>& values, int& error) {
    std::string rest(trim_blanks(line));
    for (char& c : rest)
        if (c == ',') c = ' ';
    std::string_view r = trim_blanks(rest);
    values.clear();
    while (!r.empty()) {
        auto p = r.find(' ');
        if (p == std::string_view::npos) p = r.size();
        double v = 0;
        error = convert_real(trim_blanks(r.substr(0, p)), v);
        values.push_back(v);
        r = trim_blanks(r.substr(p));
    }
}

}  // namespace torvan
