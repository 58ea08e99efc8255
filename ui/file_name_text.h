// A file's name as the windows show it in captions and panels.
#pragma once
#include <QString>
#include <string>

#include "file_names.h"

namespace torvan {

// The name without its folder ("/d/x.raw" gives "x.raw").
inline QString file_part_text(const std::string& path) { return QString::fromStdString(file_part(path)); }

}  // namespace torvan
