/*
 * Puts the crystal's title, system code and space group, then the six cell numbers as fixed-width
 * fields, into one text whose four lines each end in CR LF.
 */
#include "cell_file_writer.h"

#include "number_text.h"

namespace torvan {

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

}  // namespace torvan
