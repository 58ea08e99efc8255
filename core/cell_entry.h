// The cell page's logic: the crystal systems and what each ties or fixes, the reading and
// checking of the page's boxes, the checks before a generation, the rows of the
// calculated-reflection grid, the space-group list of a system, and taking a cell file.
// The page itself only moves texts in and out.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "working_data.h"

namespace torvan {

// The items of the system list, in order.
inline constexpr std::array<std::string_view, 7> system_items{"Cubic", "Tetra.", "Ortho.", "Hexa.",
                                                                "Rhombo.", "Monoc.", "Tricl."};

// First four letters upper-cased, "TETR" standing for "QUAD".
std::string system_code_of_item(std::string_view item);
// Index into system_items of the first item whose code is `code`, or -1.
int find_system_item(std::string_view code);

// A space-group item as stored: trimmed and upper-cased, "No ext." taken unchanged.
std::string space_group_of_item(std::string_view item);
// Index of the first item that names `symbol` regardless of case and blanks, or -1.
int find_space_group_item(const std::vector<std::string>& items, std::string_view symbol);

// What a crystal system does to the six cell boxes (a, b, c, alpha, beta, gamma) and to
// their "To refine" boxes.
struct CellConstraints {
    std::array<bool, 6> tied{};                     // tied to another box or fixed: shown silver
    std::array<std::string_view, 6> fixed_text{};  // written into the box when not empty
    std::array<bool, 6> refined{};                  // "To refine" offered and checked
};
CellConstraints cell_constraints(std::string_view system_code);

// The page as the user left it: the selected items of the two lists, and the texts of
// the boxes a, b, c, alpha, beta, gamma, wavelength, low angle, high angle.
struct CellPageEntries {
    std::optional<std::string> system_item;
    std::optional<std::string> group_item;
    std::array<std::string, 9> boxes;
};
// The page as its selected system ties it: a tied length takes the text of a, a tied angle
// its fixed text or, in the rhombohedral system, the text of alpha. A box that already holds
// the same value keeps its text, and a box tied to an empty one is left as it is (the reading
// stops before it).
CellPageEntries with_system_ties(CellPageEntries page);

enum class PageRead {
    complete,          // every box read; the range widened
    stopped_at_empty,  // an empty box: the boxes before it were taken, silently
    bad_number,        // a box did not convert, or holds a value no measurement can have,
                       // or the range is reversed: its message was shown and nothing was
                       // taken, neither the lists nor a box
};
// Takes the system and the space group, then the boxes in order into the cell, the
// wavelength and the range (theta boxes stored as 2-theta); a complete reading widens
// the range of generation, never narrows it. A negative length or wavelength, an angle
// outside 0 to 180 degrees, angles that make no cell, and a range that breaks the rule of
// typed ranges are refused.
PageRead read_cell_page(const CellPageEntries& page, bool theta);

// Box `box` (1..6) after the user left it with `text`.
struct CellEditCheck {
    bool converted = false;    // false: refused, nothing stored
    std::string refusal;       // the message of a refused text
    std::string text;          // the completed text
    std::vector<int> tied_to;  // the boxes that take the same text
};
// Completes and converts the text (empty reads "0") and stores the value of a, b, c or
// alpha; a rhombohedral alpha also sets beta and gamma. Beta and gamma store nothing. A
// text that is no number, a negative length and an angle outside 0 to 180 degrees are
// refused.
CellEditCheck check_cell_edit(int box, std::string text);

// True when a cell parameter is 0: no cell to generate from or to save.
bool has_zero_parameter(const TCell& cell);

// Regenerates the calculated reflections and returns true, or shows the first reason the
// inputs cannot give them (an arithmetic error of the generation among them) and returns
// false with no list left.
bool check_and_generate_reflections();

// The calculated-reflection grid: header, and the texts of entry i (1..calc_count).
std::array<std::string, 3> calc_grid_header(bool theta);
std::array<std::string, 3> calc_grid_row(int i, bool theta);

// The symbols of a space-group data file: every line that follows an empty line, trimmed.
std::vector<std::string> space_group_symbols(const std::vector<std::string>& lines);
// The same from the data file of `system_code` in `start_dir`; IoError when it cannot be read.
std::vector<std::string> read_space_group_symbols(const std::string& start_dir, const std::string& system_code);

enum class CellFileKind { cry, ics };
// Reads the cell file `path` into the crystal and makes it the cell file name. The final
// extension of its name (".cry" or ".ics", in any case) chooses the reader; without either,
// `command`, the format of the import command, does. Returns the format read; a file that
// gives no cell is refused with a message and changes nothing.
std::optional<CellFileKind> import_cell_file(const std::string& path, CellFileKind command);

}  // namespace torvan
