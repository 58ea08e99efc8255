#include "stale_reports.h"

#include <system_error>

namespace torvan {

void delete_stale_reports(const std::filesystem::path& dir) {
    for (std::string_view name : kStaleReports) {
        const std::filesystem::path p = dir / std::filesystem::path(name);
        std::error_code ec;
        // symlink_status does not follow a link; remove() on a path unlinks the entry itself.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec))) continue;
        std::filesystem::remove(p, ec);  // a file that cannot be deleted is left
    }
}

}  // namespace torvan
