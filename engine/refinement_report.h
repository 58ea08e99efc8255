// The refinement report "torvan.out", written into the process's current directory on every
// call; afterwards the file holds only this call's report. Lines end with CR LF. The report
// is written whole or not at all: one that cannot be created or written leaves no report of
// an earlier call where it can be removed, and the refinement and its status do not depend
// on it (the program sees from the file whether this call wrote it).
#pragma once
#include <string>
#include <string_view>

#include "refine_state.h"

namespace torvan::engine {

struct ReportRow {
    int h, k, l;
    double obs_2theta, obs_2theta_less_zero, calc_2theta, diff_2theta;  // degrees
};

class RefinementReport {
public:
    RefinementReport() = default;
    RefinementReport(const RefinementReport&) = delete;
    RefinementReport& operator=(const RefinementReport&) = delete;
    ~RefinementReport() { close(); }

    // Creates a temporary file beside the report. The text is built in memory; when the
    // file cannot be created, nothing is built.
    void open();
    // Writes the text with one write into the temporary file, which then takes the report's
    // name; a write or rename that fails removes both the temporary file and the old report.
    void close();

    // Title, reflection count, passes and constraint text.
    void heading(const RefineState& s);
    // `values` in the caller's units: zero term as given, wavelength, a, b, c, angles in degrees.
    void initial_values(int32_t shift_model, const Params1& values, const Params1& flags);
    // Reciprocal lengths (1/angstrom) and angles (degrees), and the direct-cell volume.
    void reciprocal_lattice(const Params1& reciprocal_deg, double volume);
    void parameter_count(int count);
    void refusal();
    // Why a call ended without a result.
    void failure(std::string_view reason);
    void final_values(int32_t shift_model, const Params1& values, const Params1& sigmas);
    void table_head();
    void table_row(const ReportRow& row);
    void fit_lines(double theta_figure, double two_theta_figure);

private:
    bool building() const { return fd_ >= 0; }
    void line(std::string_view text);
    void end_line() { text_ += "\r\n"; }
    static void drop_old_report();
    int fd_ = -1;
    std::string temp_name_;
    std::string text_;
};

// "Fin normale" and the failure texts, in the library's own language.
namespace status {
inline constexpr std::string_view kSuccess = torvan_api::kSuccessStatus;
inline constexpr std::string_view kCholesky = "erreur dans matinv CHOLESKI";
inline constexpr std::string_view kAllParams = "erreur : on ne peut affiner tous les parametres en meme temps";
inline constexpr std::string_view kTooFewReflections = "erreur : nombre de reflexions <= nombre de parametres";
inline constexpr std::string_view kZeroQ = "erreur dans le modele : 1/d**2 nul ou negatif (hkl = 0 0 0 ?)";
inline constexpr std::string_view kSinAboveOne = "erreur dans le modele : sin(theta) >= 1";
inline constexpr std::string_view kNotFinite = "erreur : valeur non finie (NaN ou infini)";
inline constexpr std::string_view kBadIndex = "erreur : indice hkl non fini ou hors limites";
inline constexpr std::string_view kDegenerateCell = "erreur dans invcell : maille degeneree";
inline constexpr std::string_view kInternal = "erreur interne de la bibliotheque";
}  // namespace status

}  // namespace torvan::engine
