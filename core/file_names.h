// The parts of a file's name that messages and captions show.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace torvan {

// The name of the file without its folder ("/d/x.raw" gives "x.raw").
inline std::string file_part(std::string_view path) { return std::filesystem::path(path).filename().string(); }

}  // namespace torvan
