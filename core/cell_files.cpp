// Taking a cell file the reader accepted; the readers and the writer are in formats/.
#include "cell_files.h"

#include "cell_math.h"
#include "user_hooks.h"

namespace torvan {

bool commit_cell_file(ReadResult<CellFileData> read) {
    if (!read) {
        show_error(read.refusal());
        return false;
    }
    const CellFileData& c = read.value();
    if (c.work_title) crystal.work_title = *c.work_title;
    if (c.space_group) crystal.space_group = *c.space_group;
    if (c.system_code) crystal.system_code = *c.system_code;
    if (c.cell) {
        crystal.cell = *c.cell;
        crystal.cell_initial = *c.cell;
        if (!c.system_code) find_crystal_system();
    }
    return true;
}

}  // namespace torvan
