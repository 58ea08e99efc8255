/*
 * Turns the grid's wavelength text and rows into a KeyedPeaks value or a Refusal, and then lets
 * take_keyed_peaks copy an accepted value into the working peak list and angle ranges. Parsing
 * writes no working data, so a refused grid leaves the current list untouched; only the second
 * call changes state. The rows arrive as a 0-based span and vectors, but the working peak lists
 * are indexed from 1.
 */
#include "keyed_peaks.h"

#include <cmath>

#include "angles.h"
#include "file_loading.h"
#include "number_text.h"
#include "peak_editing.h"
#include "text_scan.h"
#include "typed_values.h"
#include "working_data.h"

namespace torvan {
namespace {

// A text such as "inf" or "nan" that converts is still refused here, so no infinite or undefined
// value reaches the peak list.
bool read_number(std::string_view text, double& value) { return convert_real(text, value) == 0 && std::isfinite(value); }

Refusal row_error(std::size_t row) { return Refusal{"Error at  row," + std::to_string(row)}; }

}  // namespace

ReadResult<KeyedPeaks> parse_keyed_peaks(std::string_view lambda_text, std::span<const KeyedRow> rows, bool theta) {
    KeyedPeaks typed;
    // The checks run in this order: no number first, then exactly 0, then any other wavelength
    // fault, so a 0 gets its own message.
    if (!read_number(lambda_text, typed.lambda)) return Refusal{"Error on Lambda"};
    if (typed.lambda == 0) return Refusal{"Type first the wavelength"};
    if (const auto why = wavelength_fault(typed.lambda)) return Refusal{refusal_naming_box("Error on Lambda", *why)};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const KeyedRow& row = rows[i];
        // Rows are reported 1-based and counted even when skipped, so the message names the grid
        // row the user sees.
        const std::size_t r = i + 1;
        double two_theta = 0;
        // A kept value is taken as it stands and does not pass through peak_angle_fault.
        if (row.kept_two_theta) {
            two_theta = *row.kept_two_theta;
        } else {
            const std::string_view text = trim_blanks(row.angle_text);
            // A row with no angle text is skipped even if its area box holds text.
            if (text.empty()) continue;
            double x = 0;
            if (!read_number(text, x)) return row_error(r);
            two_theta = stored_angle(x, theta);
            // Also no peak at 0 degrees, which has no d-spacing.
            if (const auto why = peak_angle_fault(two_theta, theta))
                return Refusal{refusal_naming_box(row_error(r).message, *why)};
        }
        // Checked before the push: with a limit of 500, the 500th peak is kept and the 501st
        // refuses the whole grid.
        if (typed.two_theta.size() >= static_cast<std::size_t>(kMaxPeaks)) return Refusal{kTooManyPeaks};
        double area = 100;
        if (row.kept_area) {
            area = *row.kept_area;
        } else if (const std::string_view text = trim_blanks(row.area_text); !text.empty()) {
            if (!read_number(text, area)) return row_error(r);
        }
        typed.two_theta.push_back(two_theta);
        typed.area.push_back(area);
    }
    return typed;
}

void take_keyed_peaks(const KeyedPeaks& typed) {
    const int n = static_cast<int>(typed.two_theta.size());
    // Both vectors are read with the same index below, so differing lengths are refused before
    // anything is written.
    if (n > kMaxPeaks || typed.area.size() != typed.two_theta.size())
        throw RangeError("Range check error: " + std::to_string(n) + " peaks");
    // The wavelength is taken even when no peak is, before the empty-list branch returns.
    work_values.work_lambda = typed.lambda;
    if (n == 0) {
        forget_peak_list();
        return;
    }
    // With n at least 1, both start values are always replaced; for angles 20.5 and 45.0 the
    // ranges become 18.5 to 47.0.
    double lo = 190, hi = 0;
    for (int i = 1; i <= n; ++i) {
        // Vector index i - 1 feeds list index i, because the peak lists start at 1.
        const double a = typed.two_theta[static_cast<std::size_t>(i - 1)];
        peaks.peak_angle[i] = a;
        peaks.peak_intensity[i] = typed.area[static_cast<std::size_t>(i - 1)];
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    peaks.peak_count = n;
    peaks.peak_int_scale = 1;
    mark_peaks_unclassified();
    work_values.angle_min = work_values.full_angle_min = lo - 2.0;
    work_values.angle_max = work_values.full_angle_max = hi + 2.0;
}

}  // namespace torvan
