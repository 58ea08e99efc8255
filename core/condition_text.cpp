/*
 * Turns the current space group and its stored condition lines into display text, and while
 * listing each line decodes it again into the word and rule tables of sg_conditions.
 * translate_condition rewrites a single line and centring_lines gives the lattice-centring texts.
 * list_condition_lines joins both and stops with a message at the first line that cannot be stored
 * or decoded.
 */
#include "condition_text.h"

#include "ascii_case.h"
#include "space_groups.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan {

std::string translate_condition(std::string_view line) {
    std::string r(line);
    // Only the first occurrence of each rule word counts, and only after a blank: a rule
    // word alone ("LN2") or glued to another word stays as it is.
    for (std::size_t i = 0; i < rule_names.size(); ++i) {
        const std::size_t at = r.find(rule_names[i]);
        // at > 0 keeps r[at - 1] inside the string, so a rule word at the very start is left as it
        // is.
        if (at != std::string::npos && at > 0 && r[at - 1] == ' ')
            r.replace(at, rule_names[i].size(), rule_texts[i]);
    }
    std::string out;
    // Each blank or ';' grows to three characters, so the output is longer than the input; this is
    // only a starting capacity.
    out.reserve(r.size() * 2);
    for (char c : r) {
        if (c == ' ' || c == ';')
            out += ",  ";
        else
            out += ascii_lower(c);
    }
    return out;
}

std::vector<std::string> centring_lines(char letter, const std::string& system_code) {
    std::vector<std::string> out;
    const std::string_view lattice = lattice_letter_of(std::string_view(&letter, 1), system_code);
    if (const auto conditions = centring_conditions(lattice[0], system_code))
        for (const CentringCondition& c : *conditions) out.emplace_back(c.text);
    return out;
}

ConditionListing list_condition_lines(ConditionStyle style) {
    ConditionListing out;
    const bool dialog = style == ConditionStyle::dialog;
    if (!dialog) out.lines.push_back("Existence conditions:");
    const std::string& sg = crystal.space_group;
    // Set before the empty check, so an empty group clears the letter (substr of an empty string
    // is empty).
    crystal.lattice_letter = sg.substr(0, 1);
    if (sg.empty()) return out;  // no group chosen: nothing to list, not even a stale line

    const char letter = sg[0];
    if (dialog && letter != 'P') out.lines.push_back("Bravais lattice:");
    for (std::string& c : centring_lines(letter, crystal.system_code)) out.lines.push_back(std::move(c));
    if (dialog && lattice_letter_of(sg, crystal.system_code) != "P") out.lines.push_back("  ");

    TSpaceGroupConditions& t = sg_conditions;
    if (t.cond_line_count <= 0) {
        if (dialog) out.lines.push_back("No condition");
        return out;
    }
    if (dialog) out.lines.push_back("General position:");
    // The condition tables are indexed from 1.
    for (int32_t m = 1; m <= t.cond_line_count; ++m) {
        if (m > kMaxCondLines) {
            out.message = "Space group " + sg + ": " + std::to_string(t.cond_line_count) +
                          " condition lines, at most " + std::to_string(kMaxCondLines) + " can be used";
            return out;
        }
        // Reset first, so a line refused for too many words keeps a count of 0.
        t.cond_word_count[m] = 0;
        const std::string& line = t.cond_lines[m];
        out.lines.push_back(translate_condition(trim_blanks(line)));
        DecodedCondLine d;
        std::string bad;
        const DecodeResult result = decode_condition_line(line, kDisplayRules, d, bad);
        if (result == DecodeResult::too_many_words) {
            out.message = "Space group " + sg + ": more than " + std::to_string(kMaxCondWords) +
                          " condition words on a line";
            return out;
        }
        t.cond_word_count[m] = d.word_count;
        // d.words counts from 0 and the table from 1; the words are stored even when the line then
        // proves undecoded.
        for (int32_t j = 1; j <= d.word_count; ++j) t.cond_words[m][j] = d.words[static_cast<std::size_t>(j - 1)];
        if (result == DecodeResult::undecoded) {
            out.message = undecoded_message(bad);
            return out;
        }
        t.cond_rule[m] = d.rule;
    }
    return out;
}

}  // namespace torvan
