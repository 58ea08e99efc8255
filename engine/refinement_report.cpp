#include "refinement_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "report_fields.h"

namespace torvan::engine {

namespace {
constexpr std::string_view kDashes = "----------------------------------------------------";  // 52
static_assert(kDashes.size() == 52);
constexpr std::size_t kFixedLinesSize = 1900;  // every line but the table rows, with room to spare
constexpr std::size_t kTableRowSize = 67;      // 65 characters and CR LF

std::string_view model_header(int32_t shift_model) {
    return shift_model == kEccentricity ? "   e/R   Lambda     a       b       c     alpha   beta  gamma"
                                        : "   Zero  Lambda     a       b       c     alpha   beta  gamma";
}

struct Field {
    int width, decimals;
};
// F7.5, F9.5, 3F8.4, 3F7.2: zero term, wavelength, three lengths, three angles.
constexpr Field kValueFields[8] = {{7, 5}, {9, 5}, {8, 4}, {8, 4}, {8, 4}, {7, 2}, {7, 2}, {7, 2}};
// F5.0, F6.0, F9.0, 2F8.0, F9.0, 2F7.0: the eight flags.
constexpr Field kFlagFields[8] = {{5, 0}, {6, 0}, {9, 0}, {8, 0}, {8, 0}, {9, 0}, {7, 0}, {7, 0}};

void append_fields(std::string& out, const Params1& v, const Field (&fields)[8]) {
    for (int i = 0; i < 8; ++i) append_real(out, v[static_cast<std::size_t>(i + 1)], fields[i].width, fields[i].decimals);
}
}  // namespace

void RefinementReport::open() {
    close();
    text_.clear();
    // A folder of the report's name leaves no room for it: nothing is built.
    struct stat st {};
    if (::lstat(torvan_api::kReportName, &st) == 0 && S_ISDIR(st.st_mode)) return;
    // The report goes to a file of its own beside the old one and takes its name once whole.
    // The core's PendingFile does the same, but the library is built without the core.
    temp_name_ = std::string(".") + torvan_api::kReportName + ".XXXXXX";
    fd_ = ::mkostemp(temp_name_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        drop_old_report();
        return;
    }
    // mkostemp makes the file private; a report gets the usual mode of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    static_cast<void>(::fchmod(fd_, 0666 & ~mask));
}

void RefinementReport::close() {
    if (fd_ < 0) return;
    std::size_t done = 0;
    while (done < text_.size()) {
        const ssize_t n = ::write(fd_, text_.data() + done, text_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    // rename replaces the old report, or a link of its name, never what a link names.
    if (done == text_.size() && closed && ::rename(temp_name_.c_str(), torvan_api::kReportName) == 0) return;
    ::unlink(temp_name_.c_str());
    drop_old_report();
}

void RefinementReport::drop_old_report() {
    // A report of an earlier call must not stand for this one.
    struct stat st {};
    if (::lstat(torvan_api::kReportName, &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(torvan_api::kReportName);
}

void RefinementReport::line(std::string_view text) {
    if (!building()) return;
    text_ += text;
    end_line();
}

void RefinementReport::heading(const RefineState& s) {
    if (!building()) return;
    text_.reserve(kFixedLinesSize + kTableRowSize * static_cast<std::size_t>(s.refl_count));
    line(kDashes);
    line(std::string_view(s.report_title.data(), static_cast<std::size_t>(s.report_title_length)));
    line(kDashes);
    text_ += " Number of reflections     : ";
    append_int(text_, s.refl_count, 5);
    end_line();
    text_ += " Max. number of refinement cycles";
    append_int(text_, s.pass_count, 5);
    end_line();
    text_ += " Refinement constraints    : ";
    text_ += s.constraint_code == kAllLengthsEqual ? "A=B=C" : s.constraint_code == kAEqualsB ? "A=B  " : "NO   ";
    end_line();
}

void RefinementReport::initial_values(int32_t shift_model, const Params1& values, const Params1& flags) {
    if (!building()) return;
    line("");
    line("Initial values    :");
    line(model_header(shift_model));
    append_fields(text_, values, kValueFields);
    end_line();
    append_fields(text_, flags, kFlagFields);
    end_line();
}

void RefinementReport::reciprocal_lattice(const Params1& r, double volume) {
    if (!building()) return;
    line("");
    text_ += "Recipr.lattice :";
    for (int i = 3; i <= 5; ++i) append_real(text_, r[static_cast<std::size_t>(i)], 8, 4);
    for (int i = 6; i <= 8; ++i) append_real(text_, r[static_cast<std::size_t>(i)], 7, 2);
    end_line();
    text_ += "Volume (a**3)  : ";
    append_real(text_, volume, 9, 3);
    end_line();
    line("");
}

void RefinementReport::parameter_count(int count) {
    if (!building()) return;
    text_ += " Number of refinement cycles       : ";
    append_int(text_, count, 5);
    end_line();
    line("");
}

void RefinementReport::refusal() {
    line("");
    line("##### On ne peut affiner tous les parametres en meme temps");
}

void RefinementReport::failure(std::string_view reason) {
    if (!building()) return;
    line("");
    text_ += "##### ";
    line(reason);
}

void RefinementReport::final_values(int32_t shift_model, const Params1& values, const Params1& sigmas) {
    if (!building()) return;
    line("");
    line("Final values      : (Standard errors on 2nd line)");
    line(model_header(shift_model));
    append_fields(text_, values, kValueFields);
    end_line();
    append_fields(text_, sigmas, kValueFields);
    end_line();
}

void RefinementReport::table_head() {
    // 1X, 3X, "H", 4X, "K", 4X, "L", 3X, "2Th(obs)", 3X, "2Th-Zero", 4X, "2Th(Calc)", 5X, "diff."
    line("    H    K    L   2Th(obs)   2Th-Zero    2Th(Calc)     diff.");
    line("");
}

void RefinementReport::table_row(const ReportRow& row) {
    if (!building()) return;
    // 2X, 3(I3, 2X), 4(F7.3, 5X)
    text_.append(2, ' ');
    for (int index : {row.h, row.k, row.l}) {
        append_int(text_, index, 3);
        text_.append(2, ' ');
    }
    for (double v : {row.obs_2theta, row.obs_2theta_less_zero, row.calc_2theta, row.diff_2theta}) {
        append_real(text_, v, 7, 3);
        text_.append(5, ' ');
    }
    end_line();
}

void RefinementReport::fit_lines(double theta_figure, double two_theta_figure) {
    if (!building()) return;
    line("");
    text_ += "Sqrt(Sum(Th O-C)**2)/(Nref-Npar)) = ";
    append_real(text_, theta_figure, 10, 6);
    end_line();
    line("");
    text_ += "Sqrt(Sum(2Th O-C)**2)/(Nref-Npar)) = ";
    append_real(text_, two_theta_figure, 10, 6);
    end_line();
}

}  // namespace torvan::engine
