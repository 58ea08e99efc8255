// Cell files: the system's own ".cry" and the ICSD cell record ".ics".
// Both take the file name from crystal.cell_file_name; the variants taking a path are for
// tests. Errors are shown through show_error; the result says whether the file was read.
#pragma once
#include <filesystem>

namespace torvan {

// Four lines: title, crystal-system code, space-group symbol, then a, b, c, alpha, beta,
// gamma in free format. Sets work_title, system_code, space_group, cell and cell_initial
// together, or nothing when a number does not convert.
bool read_cell_file();
bool read_cell_file(const std::filesystem::path& path);

// Takes the "TITL", "CELL" and "SGR" records (the last ends the reading); fields whose
// record is missing keep their values. A "CELL" record that does not give six numbers
// shows "Cell parameters not found!" and leaves the cell and the system code as they were.
bool read_icsd_cell();
bool read_icsd_cell(const std::filesystem::path& path);

}  // namespace torvan
