/*
 * Trims blanks, cuts a file's text at its end mark, and reads text through TextReader, a position
 * over a string_view that the caller's text must outlive. line, token and number all advance the
 * same position, so lines and free-format numbers can be read in turn from one text. split_lines
 * and read_text_lines call line() until the end.
 */
#include "text_scan.h"

#include "number_text.h"

namespace torvan {
namespace {

// Comparing as unsigned char keeps bytes above 127 from counting as blanks where char is signed.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string_view trim_leading_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim_trailing_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim_blanks(std::string_view s) { return trim_trailing_blanks(trim_leading_blanks(s)); }

std::string_view text_of(Bytes bytes, TextEnd end) {
    const std::string_view text = as_text(bytes);
    // find gives npos when there is no Ctrl-Z, and substr(0, npos) keeps the whole text.
    return end == TextEnd::at_ctrl_z ? text.substr(0, text.find('\x1A')) : text;
}

bool TextReader::only_blanks_left() const { return trim_leading_blanks(text_.substr(pos_)).empty(); }

std::string_view TextReader::line() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    const std::string_view line = text_.substr(start, pos_ - start);
    if (pos_ < text_.size()) {
        // CR LF is consumed as one line end, and a lone CR or LF also ends a line, so "a\r\nb"
        // gives "a" and "b" with no empty line between them.
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
    }
    return line;
}

std::string_view TextReader::token() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
}

double TextReader::number() {
    const std::string_view t = token();
    double v = 0;
    // An empty token at the end of the text leaves v at 0 without calling the converter; any
    // non-zero result of convert_real refuses the file.
    if (!t.empty() && convert_real(t, v) != 0) refuse("Invalid numeric input: \"" + std::string(t) + "\"");
    return v;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    TextReader in(text);
    while (!in.at_end()) lines.emplace_back(in.line());
    return lines;
}

std::vector<std::string> read_text_lines(const std::filesystem::path& path) {
    const FileBytes file = FileBytes::load(path);
    return split_lines(text_of(file.bytes(), TextEnd::at_file_end));
}

}  // namespace torvan
