// Cell files: the system's own ".cry" (formats/torvan_cry.cpp) and the ICSD cell record
// ".ics" (formats/icsd_ics.cpp).
//
// Each reader turns a file's bytes into a CellFileData or a refusal and touches nothing
// else; commit_cell_file() puts an accepted cell into the crystal:
//
//     if (!commit_cell_file(read_file(crystal.cell_file_name, read_cell_file))) return;
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "file_input.h"
#include "working_data.h"

namespace torvan {

// What a cell file gives; an absent field keeps the crystal's value.
struct CellFileData {
    std::optional<std::string> work_title;
    std::optional<std::string> system_code;
    std::optional<std::string> space_group;
    std::optional<TCell> cell;  // also the start cell that "Restore" returns to
};

// Four lines: title, crystal-system code, space-group symbol, then a, b, c, alpha, beta,
// gamma in free format. Gives all four fields. A file whose cell has a 0 (a missing number
// reads as 0: a short or empty file) is refused with "No cell in <name>: ...".
ReadResult<CellFileData> read_cell_file(Bytes file);

// Takes the "TITL", "CELL" and "SGR" records (the last ends the reading); a missing "TITL"
// or "SGR" record gives nothing. A "CELL" record that does not give six numbers, none of
// them 0, refuses the file with "Cell parameters not found!", a cell that is none (see
// cell_fault) with "No cell in <name>: <why>", a file without a "CELL" record before its
// "SGR" record with "No cell found in <name>: ...". The system code follows from the cell.
ReadResult<CellFileData> read_icsd_cell(Bytes file);

// The ".cry" text of a crystal: four lines ended by CR LF; the six numbers right-aligned in
// fields of 10 characters with 4 decimals, a value that fills its whole field set off by a
// blank, so the line reads back.
std::string cell_file_text(const TCrystal& crystal);
// Writes the working crystal to `path` as a ".cry" file, which replaces a file of that name
// only once complete. IoError when it cannot be written.
void write_cell_file(const std::filesystem::path& path);

// Sets what an accepted file gives (a cell without a system code takes the system that
// the cell shows) and returns true; shows a refusal and returns false, with nothing changed.
bool commit_cell_file(ReadResult<CellFileData> read);

}  // namespace torvan
