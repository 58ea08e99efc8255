// The system's own cell file ".cry", as the cell page saves it.
#pragma once
#include <string>

#include "working_data.h"

namespace torvan {

// Four lines ended by CR LF: the title, the crystal-system code, the space-group symbol,
// then a, b, c, alpha, beta, gamma right-aligned in fields of 10 characters with 4
// decimals. A value that fills its whole field is set off by a blank, so the line reads back.
std::string cell_file_text(const TCrystal& crystal);

}  // namespace torvan
