// Reports left in the start directory by an earlier run are deleted at start. Regular files
// and symbolic links of exactly those names go (a link, never what it names); folders stay.
#pragma once
#include <array>
#include <filesystem>
#include <string_view>

#include "torvan_api.h"

namespace torvan {

inline constexpr std::array<std::string_view, 4> kStaleReports{torvan_api::kReportName, "raw.out", "indx.out", "dif.out"};

void delete_stale_reports(const std::filesystem::path& dir);

}  // namespace torvan
