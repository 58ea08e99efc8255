// The Edit menu's text reports: written into the start directory, checked for, then shown.
#include <QString>
#include <filesystem>

#include "routines.h"
#include "services.h"
#include "text_reports.h"
#include "working_data.h"

namespace torvan {
namespace {

void write_and_show(std::string_view name, const std::vector<std::string>& lines) {
    const std::filesystem::path path = std::filesystem::absolute(write_report(work_values.start_dir, name, lines));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        services().error("No results");
        return;
    }
    services().open_report(QString::fromStdString(path.string()));
}

}  // namespace

void write_raw_out() { write_and_show(kRawReport, raw_out_lines()); }
void write_indx_out() { write_and_show(kIndxReport, indx_out_lines()); }
void write_dif_out() { write_and_show(kDifReport, dif_out_lines()); }

}  // namespace torvan
