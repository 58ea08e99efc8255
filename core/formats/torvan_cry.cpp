// The system's own cell file ".cry": the reader and the writer. Four lines: the title, the
// crystal-system code, the space-group symbol, then a, b, c, alpha, beta and gamma.
#include <string>

#include "cell_entry.h"
#include "cell_files.h"
#include "file_output.h"
#include "number_text.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan {
namespace {

CellFileData read_cry(Bytes bytes) {
    TextReader in(text_of(bytes, TextEnd::at_ctrl_z));
    CellFileData c;
    c.work_title = std::string(in.line());
    c.system_code = std::string(in.line());
    c.space_group = std::string(trim_blanks(in.line()));
    TCell cell;
    for (double* v : {&cell.a, &cell.b, &cell.c, &cell.alpha, &cell.beta, &cell.gamma}) *v = in.number();
    // A short or empty file reads its missing numbers as 0: a cell nobody wrote.
    if (has_zero_parameter(cell))
        refuse_naming_file("No cell in ", ": its fourth line must hold a, b, c, alpha, beta and gamma, none of them 0.");
    c.cell = cell;
    return c;
}

}  // namespace

ReadResult<CellFileData> read_cell_file(Bytes file) { return reader_answer([&] { return read_cry(file); }); }

std::string cell_file_text(const TCrystal& crystal) {
    std::string numbers;
    const TCell& c = crystal.cell;
    for (double v : {c.a, c.b, c.c, c.alpha, c.beta, c.gamma}) {
        const std::string field = format_fixed(v, 10, 4);
        if (field.front() != ' ') numbers += ' ';
        numbers += field;
    }
    return crystal.work_title + "\r\n" + crystal.system_code + "\r\n" + crystal.space_group + "\r\n" + numbers + "\r\n";
}

void write_cell_file(const std::filesystem::path& path) {
    const std::string text = cell_file_text(crystal);
    PendingFile file(path);
    file.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    file.commit();
}

}  // namespace torvan
