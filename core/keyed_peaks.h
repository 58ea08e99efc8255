// Peaks typed into the measured-reflections grid: the wavelength box and the rows' angle
// and area texts become a new peak list, or the message of the first fault.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_input.h"

namespace torvan {

// One row of the grid (row 1 is the first below the header).
struct KeyedRow {
    std::string angle_text;  // as shown: 2-theta, or theta in theta mode
    std::string area_text;
    // The exact value a cell stands for when the user has not edited it since the grid
    // showed a peak there; its text, rounded for display, is then not read.
    std::optional<double> kept_two_theta;
    std::optional<double> kept_area;
};

struct KeyedPeaks {
    double lambda = 0;
    std::vector<double> two_theta;  // in row order
    std::vector<double> area;
};

// Reads the wavelength text and then every row: a row without an angle is skipped; an empty
// area counts as 100. Refusals: "Error on Lambda" (no number, or with the reason a negative
// wavelength), "Type first the wavelength" (0), "Error at  row," + row for an angle or area
// that is no number, or with the reason an angle outside 0 < 2-theta < 180, and "Too many
// peaks (>500)".
ReadResult<KeyedPeaks> parse_keyed_peaks(std::string_view lambda_text, std::span<const KeyedRow> rows, bool theta);

// Makes the typed peaks the peak list (unscaled, every type 1) and `lambda` the working
// wavelength; the current and full angle ranges become the lowest angle - 2 to the highest
// + 2. An empty list leaves the ranges as they were and forgets the list's radiation.
void take_keyed_peaks(const KeyedPeaks& typed);

}  // namespace torvan
