#include "refinement_report.h"

#include "report_fields.h"

namespace torvan::engine {

namespace {
const std::string kDashes(52, '-');
const char* model_header(int32_t shift_model) {
    return shift_model == kEccentricity ? "   e/R   Lambda     a       b       c     alpha   beta  gamma"
                                        : "   Zero  Lambda     a       b       c     alpha   beta  gamma";
}
// F7.5, F9.5, 3F8.4, 3F7.2: zero term, wavelength, three lengths, three angles.
std::string value_line(const Params1& v) {
    return real_field(v[1], 7, 5) + real_field(v[2], 9, 5) + real_field(v[3], 8, 4) + real_field(v[4], 8, 4) +
           real_field(v[5], 8, 4) + real_field(v[6], 7, 2) + real_field(v[7], 7, 2) + real_field(v[8], 7, 2);
}
}  // namespace

void RefinementReport::open() {
    close();
    file_ = std::fopen("torvan.out", "wb");
}

void RefinementReport::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void RefinementReport::line(const std::string& text) {
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
}

void RefinementReport::heading(const RefineState& s) {
    line(kDashes);
    line(std::string(s.report_title.data(), static_cast<std::size_t>(s.report_title_length)));
    line(kDashes);
    line(" Number of reflections     : " + int_field(s.refl_count, 5));
    line(" Max. number of refinement cycles" + int_field(s.pass_count, 5));
    const char* constraint = s.constraint_code == kAllLengthsEqual ? "A=B=C" : s.constraint_code == kAEqualsB ? "A=B  " : "NO   ";
    line(std::string(" Refinement constraints    : ") + constraint);
}

void RefinementReport::initial_values(int32_t shift_model, const Params1& values, const Params1& flags) {
    line("");
    line("Initial values    :");
    line(model_header(shift_model));
    line(value_line(values));
    line(real_field(flags[1], 5, 0) + real_field(flags[2], 6, 0) + real_field(flags[3], 9, 0) +
         real_field(flags[4], 8, 0) + real_field(flags[5], 8, 0) + real_field(flags[6], 9, 0) +
         real_field(flags[7], 7, 0) + real_field(flags[8], 7, 0));
}

void RefinementReport::reciprocal_lattice(const Params1& r, double volume) {
    line("");
    line("Recipr.lattice :" + real_field(r[3], 8, 4) + real_field(r[4], 8, 4) + real_field(r[5], 8, 4) +
         real_field(r[6], 7, 2) + real_field(r[7], 7, 2) + real_field(r[8], 7, 2));
    line("Volume (a**3)  : " + real_field(volume, 9, 3));
    line("");
}

void RefinementReport::parameter_count(int count) {
    line(" Number of refinement cycles       : " + int_field(count, 5));
    line("");
}

void RefinementReport::refusal() {
    line("");
    line("##### On ne peut affiner tous les parametres en meme temps");
}

void RefinementReport::failure(std::string_view reason) {
    line("");
    line("##### " + std::string(reason));
}

void RefinementReport::final_values(int32_t shift_model, const Params1& values, const Params1& sigmas) {
    line("");
    line("Final values      : (Standard errors on 2nd line)");
    line(model_header(shift_model));
    line(value_line(values));
    line(value_line(sigmas));
}

void RefinementReport::table_head() {
    // 1X, 3X, "H", 4X, "K", 4X, "L", 3X, "2Th(obs)", 3X, "2Th-Zero", 4X, "2Th(Calc)", 5X, "diff."
    line("    H    K    L   2Th(obs)   2Th-Zero    2Th(Calc)     diff.");
    line("");
}

void RefinementReport::table_row(const ReportRow& row) {
    // 2X, 3(I3, 2X), 4(F7.3, 5X)
    std::string text = blanks(2);
    for (int index : {row.h, row.k, row.l}) text += int_field(index, 3) + blanks(2);
    for (double v : {row.obs_2theta, row.obs_2theta_less_zero, row.calc_2theta, row.diff_2theta})
        text += real_field(v, 7, 3) + blanks(5);
    line(text);
}

void RefinementReport::fit_lines(double theta_figure, double two_theta_figure) {
    line("");
    line("Sqrt(Sum(Th O-C)**2)/(Nref-Npar)) = " + real_field(theta_figure, 10, 6));
    line("");
    line("Sqrt(Sum(2Th O-C)**2)/(Nref-Npar)) = " + real_field(two_theta_figure, 10, 6));
}

}  // namespace torvan::engine
