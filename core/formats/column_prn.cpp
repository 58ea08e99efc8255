// The ".prn" column file of peak positions: written only, one 2-theta per line.
#include <string>

#include "errors.h"
#include "file_output.h"
#include "number_text.h"
#include "peak_files.h"
#include "working_data.h"

namespace torvan {

void write_column_peaks(const std::filesystem::path& path) {
    const int n = peaks.peak_count;
    if (n < 0 || n > kMaxPeaks) throw RangeError("Range check error: peak count " + std::to_string(n));
    TextFileWriter out(path);
    for (int i = 1; i <= n; ++i) out.line(format_fixed(peaks.peak_angle[i], 8, 3));
    out.close();
}

}  // namespace torvan
