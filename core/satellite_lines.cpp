/*
 * Proposes contamination boxes from the wavelength's anode and marks each peak of a searched list
 * as a K-alpha line, a doublet member or a contamination line. contamination_preset finds the
 * anode row by mean wavelength and reads the K-beta wavelength at the same row index.
 * classify_satellites reads the boxes first and stops on any unreadable one with every type still
 * 1. It then runs the L1, L2 and doublet passes over one shared type vector, so a later pass
 * overwrites an earlier mark. line_angle turns a peak's angle into its d-spacing and back under
 * another wavelength.
 */
#include "satellite_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "angles.h"
#include "cell_math.h"
#include "number_text.h"
#include "typed_values.h"
#include "working_data.h"

namespace torvan {

ContaminationPreset contamination_preset(std::string_view anode, double lambda) {
    ContaminationPreset preset;
    if (anode.empty()) return preset;
    const TAnodeRow* row = find_anode_by_mean(lambda, 0.006);
    if (!row) return preset;
    // The anode's index in anode_table is used directly as the index into kbeta_table.
    const auto r = static_cast<std::size_t>(row - anode_table.data());
    preset.boxes = {format_fixed(kbeta_table[r], 8, 5), " 1", " 1.025", " 0.5"};
    preset.satellite_state = 2;
    return preset;
}

namespace {

// Where the line of wavelength `to` of the reflection seen at `two_theta` with wavelength
// `from` lies (2-theta degrees); none when its sine of theta would exceed 1.
std::optional<double> line_angle(double two_theta, double from, double to) {
    // With `to` equal to `from`, x is the sine of the original theta and the result is `two_theta`
    // again.
    const double d = bragg_d(two_theta, from, kTwoThetaPerRadPeaks);
    const double x = to / (2 * d);
    if (!(std::fabs(x) <= 1)) return std::nullopt;  // NaN too
    return kTwoThetaPerRadPeaks * std::atan2(x, std::sqrt(1 - x * x));
}

bool read_box(const std::string& text, double& value) { return convert_real(text, value) == 0; }

}  // namespace

SatelliteClassification classify_satellites(std::span<const double> angle, std::span<const double> intensity,
                                            const ContaminationBoxes& boxes, const Radiation& radiation) {
    // Extra entries of the longer span are ignored.
    const std::size_t n = std::min(angle.size(), intensity.size());
    SatelliteClassification c;
    c.types.assign(n, 1);
    c.ratio = radiation.ratio;

    double lambda1 = 0, p1 = 0, lambda2 = 0, p2 = 0;
    // A wavelength box that is not empty holds a wavelength, with its percentage beside it.
    const auto read_line = [&c](const std::string& lambda_text, const std::string& percent_text, double& lambda,
                                double& percent) {
        // A box that is not a number ends the classification with every type still 1, and with
        // satellite_state 1 if L1 had already been read.
        if (!read_box(lambda_text, lambda) || !read_box(percent_text, percent)) {
            c.bad_boxes = true;
        } else if (const std::optional<std::string> why = wavelength_fault(lambda)) {
            c.bad_boxes = true;
            c.bad_why = *why;
        }
        return !c.bad_boxes;
    };
    if (!boxes.l1_lambda.empty()) {
        if (!read_line(boxes.l1_lambda, boxes.l1_percent, lambda1, p1)) return c;
        c.satellite_state += 1;
    }
    if (!boxes.l2_lambda.empty()) {
        if (!read_line(boxes.l2_lambda, boxes.l2_percent, lambda2, p2)) return c;
    }

    // Contamination lines: a weak earlier peak where the line of `lambda` of a stronger
    // later peak falls.
    const auto mark_lines = [&](double lambda, double percent, int32_t type) {
        // A percentage of zero, a negative one, NaN or an empty L2 box skips the pass.
        if (!(percent > 0)) return;
        const double f = percent * 0.01;
        // Only peaks before the parent, which lie at lower angle, can be marked, so index 0 is
        // never a parent. Example: 50 percent gives f 0.5, so a peak is marked when it is weaker
        // than 1.5 times the parent.
        for (std::size_t i = 1; i < n; ++i) {
            // A zero parent intensity would make the ratio below divide by zero.
            if (intensity[i] == 0) continue;
            const auto t = line_angle(angle[i], radiation.lambda, lambda);
            if (!t) continue;
            for (std::size_t j = 0; j < i; ++j)
                if (std::fabs(angle[j] - *t) <= 0.05 && intensity[j] / intensity[i] < 3 * f) c.types[j] = type;
        }
    };
    mark_lines(lambda1, p1, 4);
    mark_lines(lambda2, p2, 5);

    if (radiation.lambda1 != 0 && radiation.lambda2 != 0) {
        if (!(c.ratio > 0)) c.ratio = 0.5;  // none, or not a ratio at all
        const double r = c.ratio;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (intensity[i] == 0) continue;
            const auto t = line_angle(angle[i], radiation.lambda1, radiation.lambda2);
            if (!t) continue;
            for (std::size_t j = i + 1; j < n; ++j) {
                // The partner must lie within 0.07 degrees and have an intensity ratio within half
                // of r. With r 0.5, ratios strictly between 0.25 and 0.75 pass. A peak marked 3
                // here can later become a parent and be set to 2.
                if (std::fabs(angle[j] - *t) <= 0.07 && std::fabs(intensity[j] / intensity[i] - r) / r < 0.5) {
                    c.types[j] = 3;
                    c.types[i] = 2;
                }
            }
        }
    }
    return c;
}

}  // namespace torvan
