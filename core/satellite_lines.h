// Satellite lines of a searched peak list: which peaks are K-alpha1/K-alpha2 doublets and
// which are lines of other wavelengths in the beam (K-beta and a second contamination line).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "working_data.h"

namespace torvan {

inline constexpr std::string_view kBadContaminationData = "bad contamination data";

// The texts of the " Source contamination" boxes, edited by the user between the preset
// and the search.
struct ContaminationBoxes {
    std::string l1_lambda;   // Edit5: wavelength of the first line (K-beta), angstrom
    std::string l1_percent;  // Edit6: its intensity, percent of the parent line
    std::string l2_lambda;   // Edit8: wavelength of the second line
    std::string l2_percent;  // Edit9
    bool operator==(const ContaminationBoxes&) const = default;
};

struct ContaminationPreset {
    ContaminationBoxes boxes;     // all empty when the wavelength is no known anode's
    int32_t satellite_state = 0;  // 2 when the boxes were filled
};

// The boxes proposed for a profile: the K-beta of the anode whose mean K-alpha lies within
// 0.006 angstrom of `lambda`, for any non-empty anode code (the wavelength decides).
ContaminationPreset contamination_preset(std::string_view anode, double lambda);

struct SatelliteClassification {
    std::vector<int32_t> types;   // one per peak: 1 K-alpha, 2 K-alpha1, 3 K-alpha2, 4 L1, 5 L2
    int32_t satellite_state = 0;  // 1 when an L1 wavelength was read
    double ratio = 0;             // the doublet ratio used, to be kept with the profile
    bool bad_boxes = false;       // a box held no number or no wavelength: every type is 1
    std::string bad_why;          // for a number that is no wavelength, why
};

// Classifies peaks given in increasing angle (2-theta degrees) with their intensities.
// Passes run in order L1, L2, K-alpha pairs; a later mark replaces an earlier one. A peak
// whose satellite would lie beyond 2-theta 180 degrees, or whose intensity is 0, is not
// taken as a parent line. Of the profile's radiation, the mean K-alpha finds the d-spacing
// for the contamination lines; no doublet is looked for when K-alpha1 or K-alpha2 is 0; a
// ratio that is not positive means 0.5.
SatelliteClassification classify_satellites(std::span<const double> angle, std::span<const double> intensity,
                                            const ContaminationBoxes& boxes, const Radiation& radiation);

}  // namespace torvan
