/*
 * Reads a space group's condition lines from its crystal system's .pos file and decodes each line
 * into condition words, which set where it applies, and one rule word. The decoded words and rules
 * are stored in the 1-based sg_conditions tables. test_lattice first applies the centring of
 * crystal.lattice_letter and then, through test_conditions, the decoded lines. Both read the
 * shared crystal and sg_conditions, so read_space_group and set_lattice_letter must run before the
 * tests.
 */
#include "space_groups.h"

#include <algorithm>

#include "errors.h"
#include "file_input.h"
#include "number_text.h"
#include "text_scan.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

// Callers pass 64-bit values so that sums such as 2h+l cannot overflow. A negative multiple still
// leaves remainder 0: -4 % 2 is 0.
bool divisible(int64_t x, int n) { return x % n == 0; }

// An integer at the start of a line: blanks and blank lines before it are passed over, it
// ends at a blank or control character, the rest of its line is dropped. 0 at the end of
// the file.
int32_t line_integer(TextReader& in, std::string_view file_name) {
    const std::string_view token = in.token();
    in.skip_line();
    int32_t v = 0;
    // An empty token at the end of the file leaves 0.
    if (!token.empty() && convert_int(token, v) != 0)
        refuse("Invalid numeric format in " + std::string(file_name) + ": \"" + std::string(token) + "\"");
    return v;
}

SpaceGroupEntry read_entry(Bytes bytes, std::string_view symbol, std::string_view file_name) {
    TextReader in(text_of(bytes, TextEnd::at_file_end));
    const std::string sg(symbol);
    const std::string file(file_name);
    bool found = false;
    SpaceGroupEntry entry;
    // Every entry of the symbol is read: the last one counts.
    while (!in.at_end()) {
        // An empty symbol never matches any line.
        if (trim_blanks(in.line()) != symbol || symbol.empty()) continue;
        found = true;
        in.skip_line();
        // After the symbol, an integer gives the number of lines to pass over, and the next
        // integer gives the number of condition lines.
        const int32_t skip = line_integer(in, file_name);
        for (int32_t i = 0; i < skip && !in.at_end(); ++i) in.skip_line();
        const int32_t count = line_integer(in, file_name);
        if (count < 0) refuse("Space group " + sg + ": " + std::to_string(count) + " condition lines in " + file);
        // The limit is the size of the decode tables.
        if (count > kMaxCondLines)
            refuse("Space group " + sg + ": " + std::to_string(count) + " condition lines in " + file + ", at most " +
                   std::to_string(kMaxCondLines) + " can be used");
        // Clearing here means a later entry of the same symbol replaces an earlier one.
        entry.lines.clear();
        for (int32_t m = 0; m < count; ++m) entry.lines.emplace_back(in.line().substr(0, kMaxCondLineChars));
    }
    if (!found) refuse("Space group not found!");
    return entry;
}

}  // namespace

std::string undecoded_message(const std::string& word) {
    return "Condition d'extinction " + word + " non d\xC3\xA9" "cod\xC3\xA9" "e";
}

bool condition_holds(int word, int32_t h, int32_t k, int32_t l) {
    switch (word) {
        case 1: return h == 0;
        case 2: return h <= 0;
        case 3: return h >= k;
        case 4: return h >= l;
        case 5: return k == 0;
        case 6: return k <= 0;
        case 7: return k >= l;
        case 8: return k >= h;
        case 9: return l == 0;
        case 10: return l < 0;
        case 11: return l > h;
        case 12: return l > k;
        case 13: return h == k;
        case 14: return k == l;
        case 15: return l == h;
        case 16: return h == -k;
        case 17: return k == -l;
        case 18: return l == -h;
        default: return false;
    }
}

bool rule_holds(int rule, int32_t h32, int32_t k32, int32_t l32) {
    const int64_t h = h32, k = k32, l = l32;
    auto abs64 = [](int64_t x) { return x < 0 ? -x : x; };
    switch (rule) {
        case 1: return divisible(h, 2);
        case 2: return divisible(h, 4);
        case 3: return divisible(h, 3);
        case 4: return abs64(h) <= abs64(k);
        case 5: return abs64(h) <= abs64(l);
        case 6: return divisible(h + k, 2);
        case 7: return divisible(-h + k + l, 3);
        case 8: return divisible(k, 2);
        case 9: return divisible(k, 4);
        case 10: return divisible(k, 3);
        case 11: return abs64(k) <= abs64(l);
        case 12: return abs64(k) <= abs64(h);
        case 13: return divisible(k + l, 2);
        case 14: return divisible(h - k + l, 3);
        case 15: return divisible(l, 2);
        case 16: return divisible(l, 4);
        case 17: return divisible(l, 3);
        case 18: return abs64(l) <= abs64(h);
        case 19: return abs64(l) <= abs64(k);
        case 20: return divisible(l + h, 2);
        case 21: return divisible(h + k - l, 3);
        case 22: return divisible(h + k + l, 2);
        case 23: return divisible(h + k, 4);
        case 24: return divisible(k + l, 4);
        case 25: return divisible(l + h, 4);
        case 26: return divisible(2 * h + l, 4);
        case 27: return divisible(2 * k + h, 4);
        case 28: return divisible(2 * l + k, 4);
        default: return true;
    }
}

// Words are taken from the front while the rest still holds a comparison sign and a blank, and
// whatever remains is the rule word. Example "H=0 K=0 LN2": H=0 gives word 1, leaving "K=0 LN2".
// K=0 gives word 5, leaving "LN2". LN2 has no sign, so it is decoded as rule 15.
DecodeResult decode_condition_line(std::string_view line, int rule_count, DecodedCondLine& out,
                                   std::string& bad_word) {
    out = {};
    std::string_view s = trim_blanks(line);
    // The extra pass lets a line with one word too many reach the count check.
    for (int pass = 0; pass < kMaxCondWords + 1; ++pass) {
        if (s.find_first_of("><=") == std::string_view::npos) break;
        const std::size_t p = s.find(' ');
        if (p == std::string_view::npos) break;
        const std::string_view w = trim_blanks(s.substr(0, p));
        s = trim_blanks(s.substr(p + 1));
        int found = 0;
        for (std::size_t i = 0; i < condition_names.size(); ++i)
            if (condition_names[i] == w) found = static_cast<int>(i) + 1;
        if (found == 0) {
            bad_word = std::string(w);
            return DecodeResult::undecoded;
        }
        if (out.word_count == kMaxCondWords) return DecodeResult::too_many_words;
        out.words[static_cast<std::size_t>(out.word_count++)] = found;
    }
    // With rule_count 28, LN6 cannot match and is reported as undecoded.
    for (int r = 1; r <= rule_count && r <= kDisplayRules; ++r)
        if (rule_names[static_cast<std::size_t>(r - 1)] == s) {
            out.rule = r;
            return DecodeResult::ok;
        }
    bad_word = std::string(s);
    return DecodeResult::undecoded;
}

// Only the first letter counts: a code "HEXA" gives start_dir/H.pos.
std::string space_group_file_path(const std::string& start_dir, const std::string& system_code) {
    static constexpr std::string_view letters = "CQOHRMT";
    if (system_code.empty() || letters.find(system_code[0]) == std::string_view::npos)
        throw IoError("No space-group file for the crystal system \"" + system_code + "\"");
    return start_dir + "/" + system_code[0] + ".pos";
}

ReadResult<SpaceGroupEntry> read_space_group_entry(Bytes file, std::string_view symbol, std::string_view file_name) {
    return reader_answer([&] { return read_entry(file, symbol, file_name); });
}

bool read_space_group() {
    std::string& sg = crystal.space_group;
    sg.resize(trim_trailing_blanks(sg).size());
    // "No ext." means no condition lines, and no file is read.
    if (sg == "No ext.") {
        sg_conditions.cond_line_count = 0;
        return true;
    }
    std::string path;
    ReadResult<SpaceGroupEntry> read = Refusal{};
    try {
        path = space_group_file_path(work_values.start_dir, crystal.system_code);
        const FileBytes file = FileBytes::load(path);
        read = read_space_group_entry(file.bytes(), sg, path);
    } catch (const IoError& e) {
        read = Refusal{e.what()};
    }
    if (!read) {
        show_error(read.refusal());
        return false;
    }
    const std::vector<std::string>& lines = read.value().lines;
    const int32_t count = static_cast<int32_t>(lines.size());

    // Decoded into locals: the tables change only once the entry is known to fit them.
    std::array<DecodedCondLine, kMaxCondLines> decoded{};
    int32_t decoded_count = 0;
    std::string bad;
    DecodeResult result = DecodeResult::ok;
    // Decoding stops at the first line that is not ok.
    for (int32_t m = 0; m < count && result == DecodeResult::ok; ++m) {
        result = decode_condition_line(lines[static_cast<std::size_t>(m)], kGenerationRules,
                                       decoded[static_cast<std::size_t>(m)], bad);
        // An undecoded line still counts, so the words read before its bad word reach the tables.
        // A line with too many words leaves the tables unchanged.
        if (result != DecodeResult::too_many_words) decoded_count = m + 1;
    }
    if (result == DecodeResult::too_many_words) {
        show_error("Space group " + sg + ": more than " + std::to_string(kMaxCondWords) +
                   " condition words on a line in " + path);
        return false;
    }

    TSpaceGroupConditions& t = sg_conditions;
    // The count and the text of every line are stored even when a line was undecoded.
    t.cond_line_count = count;
    for (int32_t m = 1; m <= count; ++m) t.cond_lines[m] = lines[static_cast<std::size_t>(m - 1)];
    for (int32_t m = 1; m <= decoded_count; ++m) {
        const DecodedCondLine& d = decoded[static_cast<std::size_t>(m - 1)];
        t.cond_word_count[m] = d.word_count;
        for (int32_t j = 1; j <= d.word_count; ++j) t.cond_words[m][j] = d.words[static_cast<std::size_t>(j - 1)];
        t.cond_rule[m] = d.rule;
    }
    if (result == DecodeResult::undecoded) {
        show_error(undecoded_message(bad));
        return false;
    }
    return true;
}

// A line applies when all of its words hold, so a line with no words applies to every h k l.
// Example "H=0 KN2": for 0 3 1 the word holds and rule 8 fails, so the reflection is absent. The
// first failing rule ends the test.
void test_conditions(int32_t h, int32_t k, int32_t l, int32_t& absent) {
    absent = 0;
    const TSpaceGroupConditions& t = sg_conditions;
    // The count is capped at the table size.
    const int32_t n = std::min<int32_t>(t.cond_line_count, kMaxCondLines);
    for (int32_t m = 1; m <= n; ++m) {
        bool applies = true;
        for (int32_t j = 1; j <= t.cond_word_count[m] && applies; ++j)
            applies = condition_holds(t.cond_words[m][j], h, k, l);
        if (!applies) continue;
        // A rule index outside 1..28 imposes nothing.
        if (t.cond_rule[m] >= 1 && t.cond_rule[m] <= kGenerationRules && !rule_holds(t.cond_rule[m], h, k, l)) {
            absent = 1;
            return;
        }
    }
}

std::string_view lattice_letter_of(std::string_view space_group, std::string_view system_code) {
    if (system_code == "RHOM") return "P";
    // An empty group gives an empty letter.
    return space_group.substr(0, 1);
}

void set_lattice_letter() { crystal.lattice_letter = lattice_letter_of(crystal.space_group, crystal.system_code); }

std::optional<std::span<const CentringCondition>> centring_conditions(char letter, std::string_view system_code) {
    static constexpr CentringCondition body[] = {{"h+k+l=2n", 1, 1, 1, 2}};
    static constexpr CentringCondition faces[] = {
        {"h+k=2n", 1, 1, 0, 2}, {"k+l=2n", 0, 1, 1, 2}, {"l+h=2n", 1, 0, 1, 2}};
    static constexpr CentringCondition face_a[] = {{"k+l=2n", 0, 1, 1, 2}};
    static constexpr CentringCondition face_b[] = {{"l+h=2n", 1, 0, 1, 2}};
    static constexpr CentringCondition face_c[] = {{"h+k=2n", 1, 1, 0, 2}};
    // Example: 1 0 1 gives -1+0+1 = 0, a multiple of 3, so it is kept. 1 0 0 gives -1, so it is
    // absent.
    static constexpr CentringCondition obverse[] = {{"-h+k+l=3n", -1, 1, 1, 3}};
    using Conditions = std::span<const CentringCondition>;
    switch (letter) {
        case 'P': return Conditions{};
        case 'I': return Conditions{body};
        case 'F': return Conditions{faces};
        case 'A': return Conditions{face_a};
        case 'B': return Conditions{face_b};
        case 'C': return Conditions{face_c};
        case 'R':
            if (system_code == "HEXA") return Conditions{obverse};
            if (system_code == "RHOM") return Conditions{};
            return std::nullopt;
        default: return std::nullopt;
    }
}

void test_lattice(int32_t h, int32_t k, int32_t l, int32_t& absent) {
    if (h == 0 && k == 0 && l == 0) {
        absent = 1;
        return;
    }
    // Widening to 64 bits keeps the factor sums from overflowing.
    const int64_t h6 = h, k6 = k, l6 = l;
    const std::string& letter = crystal.lattice_letter.str();
    // An empty letter becomes '\0', which gives nullopt, so every h k l is absent.
    const auto centring = centring_conditions(letter.empty() ? '\0' : letter[0], crystal.system_code);
    bool kept = centring.has_value();
    if (kept)
        for (const CentringCondition& c : *centring)
            kept = kept && divisible(c.h_factor * h6 + c.k_factor * k6 + c.l_factor * l6, c.modulus);
    if (!kept) {
        absent = 1;
        return;
    }
    // Once the centring passes, the decoded lines decide. test_conditions resets absent to 0
    // before testing.
    test_conditions(h, k, l, absent);
}

}  // namespace torvan
