#include "cell_entry.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "angles.h"
#include "ascii_case.h"
#include "cell_files.h"
#include "errors.h"
#include "file_formats.h"
#include "file_input.h"
#include "number_text.h"
#include "reflections.h"
#include "space_groups.h"
#include "text_scan.h"
#include "typed_values.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

std::string upper_without_blanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += ascii_upper(c);
    return out;
}

std::string int_text(int v, int width) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

constexpr std::string_view kBoxMessages[9] = {
    "Error on a",     "Error on b",      "Error on c",         "Error on alpha",    "Error on beta",
    "Error on gamma", "Error on lambda", "Error on theta_min", "Error on theta_max"};

constexpr std::string_view kTypeError = "Type error!";

// Why the value of cell box or wavelength box `i` (0..6) is none a measurement can have. A 0
// stands for a value not given yet: the commands that need one say so in their own words.
std::optional<std::string> box_fault(std::size_t i, double v) {
    if (v == 0) return std::nullopt;
    if (i < 3) return cell_length_fault(v);
    if (i < 6) return cell_angle_fault(v);
    return wavelength_fault(v);
}

}  // namespace

std::string system_code_of_item(std::string_view item) {
    std::string code;
    for (char c : item.substr(0, 4)) code += ascii_upper(c);
    return code == "TETR" ? "QUAD" : code;
}

int find_system_item(std::string_view code) {
    for (std::size_t i = 0; i < system_items.size(); ++i)
        if (system_code_of_item(system_items[i]) == code) return static_cast<int>(i);
    return -1;
}

std::string space_group_of_item(std::string_view item) {
    if (item == "No ext.") return std::string(item);
    std::string s;
    for (char c : trim_blanks(item)) s += ascii_upper(c);
    return s;
}

int find_space_group_item(const std::vector<std::string>& items, std::string_view symbol) {
    const std::string wanted = upper_without_blanks(symbol);
    if (wanted.empty()) return -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (upper_without_blanks(items[i]) == wanted) return static_cast<int>(i);
    return -1;
}

CellConstraints cell_constraints(std::string_view code) {
    struct Row {
        std::string_view code;
        CellConstraints c;
    };
    //                 a      b      c      alpha  beta   gamma
    static const Row rows[] = {
        {"CUBI", {{false, true, true, true, true, true}, {"", "", "", "90", "90", "90"}, {true, false, false, false, false, false}}},
        {"QUAD", {{false, true, false, true, true, true}, {"", "", "", "90", "90", "90"}, {true, false, true, false, false, false}}},
        {"ORTH", {{false, false, false, true, true, true}, {"", "", "", "90", "90", "90"}, {true, true, true, false, false, false}}},
        {"HEXA", {{false, true, false, true, true, true}, {"", "", "", "90", "90", "120"}, {true, false, true, false, false, false}}},
        {"RHOM", {{false, true, true, false, true, true}, {}, {true, false, false, true, false, false}}},
        {"MONO", {{false, false, false, true, false, true}, {"", "", "", "90", "", "90"}, {true, true, true, false, true, false}}},
        {"TRIC", {{}, {}, {true, true, true, true, true, true}}},
    };
    for (const Row& r : rows)
        if (r.code == code) return r.c;
    return {};
}

namespace {

// The box (1..6) whose text tied box `n` takes: a for a tied length, alpha for a tied angle
// without a fixed text (rhombohedral); 0 for a box that is free or fixed.
int leader_of(const CellConstraints& c, int n) {
    const auto i = static_cast<std::size_t>(n - 1);
    if (n < 2 || n > 6 || !c.tied[i] || !c.fixed_text[i].empty()) return 0;
    return n <= 3 ? 1 : 4;
}

}  // namespace

CellPageEntries with_system_ties(CellPageEntries page) {
    if (!page.system_item) return page;
    const CellConstraints c = cell_constraints(system_code_of_item(*page.system_item));
    auto value_of = [](std::string text, double& v) {
        fix_number_text(text);
        return convert_real(text, v) == 0;
    };
    for (int n = 2; n <= 6; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        const int leader = leader_of(c, n);
        const std::string tied = leader ? page.boxes[static_cast<std::size_t>(leader - 1)] : std::string(c.fixed_text[i]);
        if (tied.empty()) continue;
        double shown = 0, wanted = 0;
        if (value_of(page.boxes[i], shown) && value_of(tied, wanted) && shown == wanted) continue;
        page.boxes[i] = tied;
    }
    return page;
}

PageRead read_cell_page(const CellPageEntries& page, bool theta) {
    std::string system_code = page.system_item ? system_code_of_item(*page.system_item) : std::string();
    std::string space_group = page.group_item ? space_group_of_item(*page.group_item) : std::string();

    // Every box is read and checked before any value is taken: a refused box changes nothing.
    // An empty box ends the reading silently, and the boxes before it are taken.
    double values[9] = {};
    std::size_t read = 0;
    for (; read < 9; ++read) {
        std::string text = page.boxes[read];
        if (text.empty()) break;
        fix_number_text(text);
        double& v = values[read];
        if (convert_real(text, v) != 0) {
            show_error(std::string(kBoxMessages[read]));
            return PageRead::bad_number;
        }
        if (read < 7) {
            if (const auto why = box_fault(read, v)) {
                show_error(refusal_naming_box(kBoxMessages[read], *why));
                return PageRead::bad_number;
            }
        }
    }
    // The three angles are judged together once all are typed.
    if (read >= 6 && values[3] != 0 && values[4] != 0 && values[5] != 0) {
        if (const auto why = cell_angles_fault(values[3], values[4], values[5])) {
            show_error(*why);
            return PageRead::bad_number;
        }
    }
    // The range is taken only as a pair, once both boxes are read: a reading that stops at
    // the high box keeps the range as it was, never half of it (nor a theta value undoubled).
    const double angle_min = stored_angle(values[7], theta), angle_max = stored_angle(values[8], theta);
    // A range the data hold already (0 to 0 before any is given) changes nothing: an empty
    // one is for the generation to speak of.
    const bool same_range = angle_min == work_values.angle_min && angle_max == work_values.angle_max;
    if (read == 9 && !same_range) {
        if (const auto refused = typed_range_refusal(angle_min, angle_max, theta, kBoxMessages[7], kBoxMessages[8])) {
            show_error(*refused);
            return PageRead::bad_number;
        }
    }
    crystal.system_code = std::move(system_code);
    crystal.space_group = std::move(space_group);
    TCell& c = crystal.cell;
    double* cell_values[6] = {&c.a, &c.b, &c.c, &c.alpha, &c.beta, &c.gamma};
    for (std::size_t i = 0; i < std::min<std::size_t>(read, 6); ++i) *cell_values[i] = values[i];
    if (read < 7) return PageRead::stopped_at_empty;
    work_values.work_lambda = values[6];
    if (read < 9) return PageRead::stopped_at_empty;
    work_values.angle_min = angle_min;
    work_values.angle_max = angle_max;
    work_values.full_angle_min = std::min(work_values.full_angle_min, work_values.angle_min);
    work_values.full_angle_max = std::max(work_values.full_angle_max, work_values.angle_max);
    return PageRead::complete;
}

CellEditCheck check_cell_edit(int box, std::string text) {
    CellEditCheck r;
    if (box < 1 || box > 6) return r;
    fix_number_text(text);
    double v = 0;
    if (convert_real(text, v) != 0) {
        r.refusal = kTypeError;
        return r;
    }
    if (const auto why = box_fault(static_cast<std::size_t>(box - 1), v)) {
        r.refusal = refusal_naming_box(kTypeError, *why);
        return r;
    }
    r.converted = true;
    r.text = text;
    const CellConstraints ties = cell_constraints(crystal.system_code);
    for (int n = 2; n <= 6; ++n)
        if (leader_of(ties, n) == box) r.tied_to.push_back(n);
    TCell& c = crystal.cell;
    switch (box) {
    case 1:  // the lengths tied to a take its text; their values come with the page
        c.a = v;
        break;
    case 2:
        c.b = v;
        break;
    case 3:
        c.c = v;
        break;
    case 4:
        c.alpha = v;
        if (!r.tied_to.empty()) c.beta = c.gamma = v;  // rhombohedral
        break;
    default:
        break;  // beta and gamma are taken when the page is read
    }
    return r;
}

bool has_zero_parameter(const TCell& c) {
    return c.a == 0 || c.b == 0 || c.c == 0 || c.alpha == 0 || c.beta == 0 || c.gamma == 0;
}

bool check_and_generate_reflections() {
    // Whatever is refused, no list of other inputs stays to stand for these.
    calc_refl.calc_count = 0;
    const char* refusal = nullptr;
    if (work_values.work_lambda == 0)
        refusal = "The wavelength =0";
    else if (has_zero_parameter(crystal.cell))
        refusal = "Cell parameters error!";
    else if (crystal.system_code.empty())
        refusal = "No system!";
    else if (crystal.space_group.empty())
        refusal = "No space group!";
    else if (!(work_values.full_angle_max > work_values.full_angle_min))
        refusal = "Theta range error";
    if (refusal) {
        show_error(refusal);
        return false;
    }
    try {
        return generate_reflections();
    } catch (const ArithmeticError& e) {
        // A cell or wavelength that gives no reflections is refused as the others are: the
        // command that asked goes on with no list.
        show_error(e.what());
        return false;
    }
}

std::array<std::string, 3> calc_grid_header(bool theta) { return {"  h   k   l", "   Dhkl", theta ? "Theta" : "2Theta"}; }

std::array<std::string, 3> calc_grid_row(int i, bool theta) {
    const double angle = calc_refl.calc_2theta.at(i);
    return {int_text(calc_refl.calc_h.at(i), 3) + int_text(calc_refl.calc_k.at(i), 3) + int_text(calc_refl.calc_l.at(i), 3),
            format_fixed(calc_refl.calc_d.at(i), 7, 4), format_fixed(shown_angle(angle, theta), 7, 3)};
}

std::vector<std::string> space_group_symbols(const std::vector<std::string>& lines) {
    std::vector<std::string> symbols;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!trim_blanks(lines[i]).empty()) continue;
        // The line after an empty one names a group; an empty last line still adds one.
        ++i;
        symbols.emplace_back(i < lines.size() ? trim_blanks(lines[i]) : std::string_view());
    }
    return symbols;
}

std::vector<std::string> read_space_group_symbols(const std::string& start_dir, const std::string& system_code) {
    return space_group_symbols(read_text_lines(space_group_file_path(start_dir, system_code)));
}

std::optional<CellFileKind> import_cell_file(const std::string& path, CellFileKind command) {
    // Menu kinds 1 ".cry" and 2 ".ics", the order of the open dialog's filters.
    const FileFormat& format = reading_format(FileKind::cell, path, command == CellFileKind::ics ? 2 : 1);
    if (!load_file(format, path)) return std::nullopt;
    crystal.cell_file_name = path;
    return format.name == "ics" ? CellFileKind::ics : CellFileKind::cry;
}

}  // namespace torvan
