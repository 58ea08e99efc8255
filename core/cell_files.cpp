#include "cell_files.h"

#include <optional>
#include <string>

#include "cell_math.h"
#include "errors.h"
#include "file_input.h"
#include "list1.h"
#include "number_text.h"
#include "text_scan.h"
#include "ui_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

// "a=5.4309(1) b=..." to the six bare numbers: each "=" goes with the one-character label
// before it, each uncertainty in brackets goes entirely.
bool parse_icsd_cell(std::string text, TCell& cell) {
    for (int i = 0; i < 6; ++i) {
        const auto eq = text.find('=');
        if (eq == std::string::npos) break;
        if (eq == 0)
            text.erase(0, 1);
        else
            text.erase(eq - 1, 2);
    }
    // The ")" is searched after its "(", so a stray ")" cannot stop the removal.
    for (auto open = text.find('('); open != std::string::npos; open = text.find('(')) {
        const auto close = text.find(')', open);
        text.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    }
    List1<double, 10> values;
    int32_t count = 0, error = 0;
    split_reals(text, values, count, error);
    if (error > 0 || count < 6) return false;
    cell = {values[1], values[2], values[3], values[4], values[5], values[6]};
    return true;
}

}  // namespace

bool read_cell_file() { return read_cell_file(crystal.cell_file_name); }
bool read_cell_file(const std::filesystem::path& path) {
    try {
        TextCursor in = TextCursor::load(path);
        const std::string title = in.read_line();
        const std::string system = in.read_line();
        const std::string group(trim_blanks(in.read_line()));
        TCell cell;
        double* params[] = {&cell.a, &cell.b, &cell.c, &cell.alpha, &cell.beta, &cell.gamma};
        for (double* v : params) *v = in.read_number();  // a missing number reads as 0
        crystal.work_title = title;
        crystal.system_code = system;
        crystal.space_group = group;
        crystal.cell = cell;
        crystal.cell_initial = cell;
        return true;
    } catch (const IoError& e) {
        show_error(e.what());
        return false;
    }
}

bool read_icsd_cell() { return read_icsd_cell(crystal.cell_file_name); }
bool read_icsd_cell(const std::filesystem::path& path) {
    try {
        // Records are gathered first: a refused file changes nothing, its title included.
        std::optional<std::string> title;
        std::optional<TCell> cell;
        std::optional<std::string> group;
        TextCursor in = TextCursor::load(path);
        while (!in.at_end()) {
            const std::string line = in.read_line();
            const std::string raw_key = line.substr(0, 4);
            std::string text = line.size() > 4 ? line.substr(4) : std::string();
            if (raw_key == "TITL") {
                title = text;
                continue;
            }
            const std::string_view key = trim_blanks(raw_key);
            text = std::string(trim_blanks(text));
            if (key == "CELL") {
                TCell c;
                if (!parse_icsd_cell(text, c)) {
                    show_error("Cell parameters not found!");
                    return false;
                }
                cell = c;
            } else if (key == "SGR") {
                const auto open = text.find('(');
                std::string symbol(trim_blanks(open == std::string::npos ? std::string_view() : std::string_view(text).substr(0, open)));
                std::erase(symbol, ' ');
                if (!symbol.empty() && symbol.back() == 'H') symbol.pop_back();
                // A record without a symbol leaves the current one.
                if (!symbol.empty()) group = symbol;
                break;
            }
        }
        if (title) crystal.work_title = *title;
        if (cell) {
            crystal.cell = *cell;
            crystal.cell_initial = *cell;
            find_crystal_system();
        }
        if (group) crystal.space_group = *group;
        return true;
    } catch (const IoError& e) {
        show_error(e.what());
        return false;
    }
}

}  // namespace torvan
