#include "stale_reports.h"

#include <system_error>

namespace torvan {

void delete_stale_reports(const std::filesystem::path& dir) {
    for (std::string_view name : kStaleReports) {
        const std::filesystem::path p = dir / std::filesystem::path(name);
        std::error_code ec;
        // symlink_status does not follow a link, and remove() unlinks the entry itself: a link
        // goes, the file or folder it names stays. A folder of that name stays.
        const auto st = std::filesystem::symlink_status(p, ec);
        if (!std::filesystem::is_regular_file(st) && !std::filesystem::is_symlink(st)) continue;
        std::filesystem::remove(p, ec);  // a file that cannot be deleted is left
    }
}

}  // namespace torvan
