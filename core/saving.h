// The save commands' rules, shared by the main window and the peak-measuring window: the
// four save formats by number, what must be there to save, the name's extension, and what
// a written file changes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "file_formats.h"

namespace torvan {

// Save format 1 .dif and 2 .prn (peaks), 3 .raw and 4 .cpi (profile): the order of the save
// dialogs' filters. RangeError outside 1..4.
const FileFormat& save_format(int number);

// The refusal "No measured reflection angles!" or "No pattern!" while there is nothing of
// the kind to save; nothing when there is.
std::optional<Refusal> nothing_to_save(FileKind kind);

// The chosen name, with the extension appended unless the file's name (its folder's aside)
// holds it anywhere (case-sensitive): x.DIF becomes x.DIF.dif, x.dif.bak stays.
std::string with_save_extension(std::string name, std::string_view extension);

// Writes the working data of the format's kind to `name` with its writer; once the file is
// written, and only then, the name becomes the peak list's file name (the list is then what
// the file holds) or the profile's last save name. IoError when it cannot be written.
void save_data(const FileFormat& format, const std::string& name);

}  // namespace torvan
