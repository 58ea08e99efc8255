// The three text reports of the Edit menu, built from the working data: "raw.out" (the
// profile), "indx.out" (cell, space group, existence conditions, calculated reflections) and
// "dif.out" (the measured peaks). Each builder needs a non-empty list; the callers check.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

inline constexpr std::string_view kRawReport = "raw.out";
inline constexpr std::string_view kIndxReport = "indx.out";
inline constexpr std::string_view kDifReport = "dif.out";

// The lines of each report, without line ends. Counts and intensities are given back in the
// raw units of the files they came from.
std::vector<std::string> raw_out_lines();
// Shows the message of a condition line that cannot be decoded; the report then goes on
// without the rest of the condition section.
std::vector<std::string> indx_out_lines();
std::vector<std::string> dif_out_lines();

// Writes `lines` anew into `dir`/`name`, each ended by CR LF, and returns the path. A
// symbolic link of that name is replaced by the report; the file it named stays as it was.
// IoError when the file cannot be written.
std::filesystem::path write_report(const std::string& dir, std::string_view name,
                                   const std::vector<std::string>& lines);

}  // namespace torvan
