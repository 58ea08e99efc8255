// The reflection conditions of the current space group as readable text: the lines of the
// existence-conditions dialog and of the condition section of "indx.out".
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

// A condition line of the data files as shown: rule words preceded by a blank become their
// display text, then the line is lower-cased and every blank and ";" becomes ",  ".
// "H=0 L=0 KN2" gives "h=0,  l=0,  k=2n".
std::string translate_condition(std::string_view line);

// The texts of centring_conditions for the lattice letter of a space group starting with
// `letter` ("R" on hexagonal axes only; a rhombohedral system counts as primitive).
std::vector<std::string> centring_lines(char letter, const std::string& system_code);

enum class ConditionStyle {
    dialog,  // "Bravais lattice:", a blank line, "General position:", "No condition"
    report,  // "Existence conditions:", then the bare lines
};

struct ConditionListing {
    std::vector<std::string> lines;
    std::string message;  // why the listing stopped early; empty when it is complete
};

// Lists the conditions of crystal.space_group (centring from its first character) and of the
// condition lines of the last generation (sg_conditions). Sets crystal.lattice_letter and
// decodes each line again with all 29 rule words into sg_conditions. A word outside the
// vocabulary, more than 5 condition words on a line or more than 6 lines ends the listing
// after the line it concerns, with the message for the caller to show. An empty space
// group lists no condition.
ConditionListing list_condition_lines(ConditionStyle style);

}  // namespace torvan
