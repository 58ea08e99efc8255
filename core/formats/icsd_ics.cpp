// ICSD cell records ".ics": read only. The "TITL", "CELL" and "SGR" records give the title,
// the cell and the space group; a file that gives no cell, or one that is none, is refused.
#include <string>

#include "cell_entry.h"
#include "cell_files.h"
#include "list1.h"
#include "number_text.h"
#include "text_scan.h"
#include "typed_values.h"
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

CellFileData read_ics(Bytes bytes) {
    const std::string_view text = text_of(bytes, TextEnd::at_ctrl_z);
    TextReader in(text);
    CellFileData c;
    while (!in.at_end()) {
        const std::string_view line = in.line();
        const std::string_view raw_key = line.substr(0, 4);
        const std::string_view rest = line.size() > 4 ? line.substr(4) : std::string_view();
        if (raw_key == "TITL") {
            c.work_title = std::string(rest);
            continue;
        }
        const std::string_view key = trim_blanks(raw_key);
        const std::string_view text = trim_blanks(rest);
        if (key == "CELL") {
            TCell cell;
            if (!parse_icsd_cell(std::string(text), cell) || has_zero_parameter(cell))
                refuse("Cell parameters not found!");
            if (const auto why = cell_fault(cell)) refuse_naming_file("No cell in ", ": " + *why);
            c.cell = cell;
        } else if (key == "SGR") {
            const auto open = text.find('(');
            std::string symbol(trim_blanks(open == std::string_view::npos ? std::string_view() : text.substr(0, open)));
            std::erase(symbol, ' ');
            if (!symbol.empty() && symbol.back() == 'H') symbol.pop_back();
            // A record without a symbol leaves the current one.
            if (!symbol.empty()) c.space_group = symbol;
            break;
        }
    }
    // The title and the symbol of one file with the cell of another would look read.
    if (!c.cell) refuse_naming_file("No cell found in ", ": it needs a CELL record before its SGR record.");
    return c;
}

}  // namespace

ReadResult<CellFileData> read_icsd_cell(Bytes file) { return reader_answer([&] { return read_ics(file); }); }

}  // namespace torvan
