// WINFIT ".dat" peak lists: read only.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "list1.h"
#include "number_text.h"
#include "peak_file_finish.h"
#include "peak_files.h"
#include "text_scan.h"

namespace torvan {
namespace {

constexpr int kMaxWinfitLines = 50;

PeakFileData read_winfit(Bytes bytes) {
    TextReader in(text_of(bytes, TextEnd::at_ctrl_z));
    const std::string_view header = in.line();
    if (header.find("Sample") == std::string_view::npos || header.find("Position") == std::string_view::npos)
        refuse("It seems not a WINFIT file!");
    // Blank lines (a final empty line, say) hold no peak.
    std::vector<std::string> data;
    while (!in.at_end()) {
        std::string t(trim_blanks(in.line()));
        if (t.empty()) continue;
        if (static_cast<int>(data.size()) == kMaxWinfitLines)
            refuse("A WINFIT file holds at most " + std::to_string(kMaxWinfitLines) + " peaks.");
        std::replace(t.begin(), t.end(), '\t', ' ');
        data.push_back(std::move(t));
    }
    GatheredPeaks read;
    std::string title;
    for (const std::string& t : data) {
        // The sample name, then the numbers up to (not with) the line's last character.
        const auto blank = t.find(' ');
        std::string_view numbers = t;
        title.clear();
        if (blank != std::string::npos) {
            title = t.substr(0, blank);
            numbers = std::string_view(t).substr(blank, t.size() - 1 - blank);
        }
        List1<double, 10> values;
        int32_t count = 0;
        int32_t error = 0;
        split_reals(trim_blanks(numbers), values, count, error);
        if (error != 0 || count == 0) refuse("decode error");
        // A line short of its fifth number has no intensity: 0.
        read.add(values[1], count >= 5 ? values[5] : 0.0);
    }
    FinishRule rule;
    rule.cap_from = 90;
    rule.cap_to = 89;
    PeakFileData list = finish_peak_list(std::move(read), rule);
    list.title = title;  // the last line's sample name stays
    return list;
}

}  // namespace

ReadResult<PeakFileData> read_winfit_peaks(Bytes file) { return reader_answer([&] { return read_winfit(file); }); }

}  // namespace torvan
