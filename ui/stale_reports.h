// Reports left in the start directory by an earlier run are deleted at start. Only regular
// files of exactly those names go; a link of such a name is left alone, and so is its target.
#pragma once
#include <array>
#include <filesystem>
#include <string_view>

namespace torvan {

inline constexpr std::array<std::string_view, 4> kStaleReports{"torvan.out", "raw.out", "indx.out", "dif.out"};

void delete_stale_reports(const std::filesystem::path& dir);

}  // namespace torvan
