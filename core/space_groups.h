// Reflection conditions of a space group: the words of the data files, the decoded
// tables of the group last read, and the tests that decide whether h k l is kept.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_input.h"
#include "list1.h"
#include "working_data.h"

namespace torvan {

constexpr int kGenerationRules = 28;    // rule words the generation knows
constexpr int kDisplayRules = 29;       // ... and the dialog and report ("LN6")

// Condition words (indices 1..18): the domain of a condition line.
inline constexpr std::array<std::string_view, 18> condition_names{
    "H=0", "H<0", "H>K", "H>L", "K=0", "K<0", "K>L", "K>H", "L=0",
    "L<0", "L>H", "L>K", "H=K", "K=L", "L=H", "H=-K", "K=-L", "L=-H"};

// Rule words (indices 1..29) and their display texts.
inline constexpr std::array<std::string_view, 29> rule_names{
    "HN2",   "HN4",   "HN3",   "AH>AK",  "AH>AL",  "H+KN2",  "-HKLN3", "KN2",    "KN4",    "KN3",
    "AK>AL", "AK>AH", "K+LN2", "H-KLN3", "LN2",    "LN4",    "LN3",    "AL>AH",  "AL>AK",  "L+HN2",
    "HK-LN3", "HKLN2", "H+KN4", "K+LN4", "L+HN4", "2H+LN4", "2K+HN4", "2L+KN4", "LN6"};

inline constexpr std::array<std::string_view, 29> rule_texts{
    "H=2n",   "H=4n",     "H=3n",     "H>K",      "H>L",     "H+K=2n",  "-H+K+L=3n", "K=2n",
    "K=4n",   "K=3n",     "K>L",      "K>H",      "K+L=2n",  "H-K+L=3n", "L=2n",     "L=4n",
    "L=3n",   "L>H",      "L>K",      "L+H=2n",   "H+K-L=3n", "H+K+L=2n", "H+K=4n",  "K+L=4n",
    "L+H=4n", "2H+L=4n",  "2K+H=4n",  "2L+K=4n",  "L=6n"};

// Whether condition word `word` (1..18) holds for h k l; false for any other index.
bool condition_holds(int word, int32_t h, int32_t k, int32_t l);
// Whether rule `rule` (1..28) holds; any other index imposes nothing.
bool rule_holds(int rule, int32_t h, int32_t k, int32_t l);

// One condition line decoded: condition words, then the rule word.
struct DecodedCondLine {
    int32_t word_count = 0;
    std::array<int32_t, kMaxCondWords> words{};
    int32_t rule = 0;
};
enum class DecodeResult { ok, undecoded, too_many_words };
// Decodes `line` with the rule words 1..rule_count. On `undecoded`, `bad_word` holds the
// word that is not in the vocabulary (empty for a missing rule word).
DecodeResult decode_condition_line(std::string_view line, int rule_count, DecodedCondLine& out,
                                   std::string& bad_word);

// "Condition d'extinction <word> non décodée" (UTF-8).
std::string undecoded_message(const std::string& word);

// The condition lines of a space group's entry in its data file, each cut to 40 characters.
struct SpaceGroupEntry {
    std::vector<std::string> lines;
};

// The last entry of `symbol` (compared exactly) in a space-group data file. Refused when the
// symbol is not in the file, when a count is not a number, or when the entry has more
// condition lines than the tables decode; `file_name` names the file in the messages.
ReadResult<SpaceGroupEntry> read_space_group_entry(Bytes file, std::string_view symbol,
                                                   std::string_view file_name);

// Reads and decodes the conditions of crystal.space_group (trimmed on the right and stored
// back) from the data file of crystal.system_code in work_values.start_dir, and returns
// whether the tables are ready. Otherwise a message has been shown: the tables are as they
// were, except after a word that is not decoded, where they hold the entry's lines and
// count and the lines decoded before it.
bool read_space_group();

// The lattice letter whose centring test_lattice applies: the space group's first letter
// (none without a group), but P for a rhombohedral cell, whose R lattice is primitive on
// its own axes. A view into `space_group` or a literal.
std::string_view lattice_letter_of(std::string_view space_group, std::string_view system_code);
// Sets crystal.lattice_letter to that of crystal.space_group and crystal.system_code.
void set_lattice_letter();

// One centring condition: h k l is kept when h_factor h + k_factor k + l_factor l is a
// multiple of `modulus`; `text` is the condition as the lists show it.
struct CentringCondition {
    std::string_view text;
    int h_factor, k_factor, l_factor, modulus;
};

// The centring conditions of a lattice letter on a crystal system, which test_lattice applies
// and the condition lists show: none for P and for R on rhombohedral axes, the obverse
// condition for R on hexagonal axes. nullopt where the letter keeps no reflection at all
// (R on other axes, a letter that names no lattice).
std::optional<std::span<const CentringCondition>> centring_conditions(char letter, std::string_view system_code);

// absent = 1 when the lattice centring (crystal.lattice_letter) or a decoded condition
// forbids h k l, else 0. The origin is always absent.
void test_lattice(int32_t h, int32_t k, int32_t l, int32_t& absent);
// absent = 1 when a decoded condition line forbids h k l.
void test_conditions(int32_t h, int32_t k, int32_t l, int32_t& absent);

// The data file of a crystal system: start_dir/<first letter of the code>.pos, for the
// seven system codes only (IoError otherwise).
std::string space_group_file_path(const std::string& start_dir, const std::string& system_code);

}  // namespace torvan
