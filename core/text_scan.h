// Reading a text file the way its line-oriented formats expect: whole lines, or numbers in
// free format that run across line ends. A Ctrl-Z ends the text, as in the old DOS files.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

// Removes leading and trailing blanks and control characters.
std::string_view trim_blanks(std::string_view s);

class TextCursor {
public:
    explicit TextCursor(std::string_view text);
    // The file's text; IoError when it cannot be read.
    static TextCursor load(const std::filesystem::path& path);

    // True when nothing but blanks, control characters and line ends remains.
    bool only_blanks_left() const;
    bool at_end() const { return pos_ >= text_.size(); }

    // The rest of the current line (its end consumed); empty at the end of the text.
    std::string read_line();
    // Skips to the start of the next line.
    void skip_line() { read_line(); }
    // A free-format number: skips characters of code 32 or below (line ends included) and
    // converts the characters up to the next such character. At the end of the text the
    // value is 0. A text that does not convert throws IoError naming it.
    double read_number();

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// Splits a data line at blanks and commas into every number it holds, by the rules of
// split_reals but without its limit of 10; `error` gets the conversion result of the last
// token and stays as it was on a blank line.
void split_all_reals(std::string_view line, std::vector<double>& values, int& error);

}  // namespace torvan
