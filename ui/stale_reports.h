// Reports left in the start directory by an earlier run are deleted at start. Only regular
// files of exactly those names go; a link of such a name is left alone, and so is its target.
#pragma once
#include <array>
#include <filesystem>
#include <string_view>

#include "torvan_api.h"

namespace torvan {

inline constexpr std::array<std::string_view, 4> kStaleReports{torvan_api::kReportName, "raw.out", "indx.out", "dif.out"};

void delete_stale_reports(const std::filesystem::path& dir);

}  // namespace torvan
