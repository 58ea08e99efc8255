// Reading text the way the line-oriented formats expect: one trim, one line reader (a line
// ends at CR LF, LF or CR) and free-format numbers that run across line ends.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "file_input.h"

namespace torvan {

// Blanks here are every character of code 32 or below: blanks, tabs, control characters.
std::string_view trim_blanks(std::string_view s);
std::string_view trim_leading_blanks(std::string_view s);
std::string_view trim_trailing_blanks(std::string_view s);

// Where a file's text ends: the instrument text formats and the cell files end at their first
// Ctrl-Z, the end-of-file mark of DOS text files; the space-group data files are read whole.
enum class TextEnd { at_ctrl_z, at_file_end };
std::string_view text_of(Bytes bytes, TextEnd end);

// Reads a text (not owned) line by line or number by number.
class TextReader {
public:
    explicit TextReader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }
    // True when nothing but blanks and line ends remains.
    bool only_blanks_left() const;
    // The rest of the current line without its line end, which is consumed; empty at the end
    // of the text. A final line end adds no empty line.
    std::string_view line();
    void skip_line() { line(); }
    // The next run of characters above code 32, skipping blanks and line ends before it; the
    // line it ends on stays current. Empty at the end of the text.
    std::string_view token();
    // A free-format number (a token); 0 at the end of the text. A token that is not a number
    // refuses the file.
    double number();

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The lines of a text.
std::vector<std::string> split_lines(std::string_view text);
// The lines of a text file, read whole; IoError when it cannot be read.
std::vector<std::string> read_text_lines(const std::filesystem::path& path);

}  // namespace torvan
