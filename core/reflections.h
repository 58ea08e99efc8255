// The list of calculated reflections of the current cell, space group and wavelength.
#pragma once
#include <cstdint>
#include <vector>

namespace torvan {

constexpr int kMaxCandidates = 9998;  // the next one aborts the generation

// One reflection kept by the enumeration.
struct TRawReflection {
    int32_t h = 0, k = 0, l = 0;
    double d = 0;
};

// Rebuilds calc_refl from crystal.cell, crystal.space_group, work_values.work_lambda and
// the full angle range: every allowed reflection in the range, sorted by decreasing d,
// those within 0.001 angstrom of a group's first member merged into one entry, which
// shows the d-spacing, the angle and the indices of that first member (or of an equivalent
// of it with non-negative indices).
// False, with its message shown and no list left, when the space group is refused or the
// range holds too many candidates: a list of another cell, wavelength or range would pass
// for this one's. ArithmeticError, with no list left, for a cell or wavelength that gives
// no finite index bound.
bool generate_reflections();

// The sort of the generation: an exchange sort by decreasing d whose order among
// equal d values is part of the result.
void sort_candidates(std::vector<TRawReflection>& c);
// Merges sorted candidates into calc_refl (at most 999 entries).
void merge_candidates(const std::vector<TRawReflection>& c, double lambda);

}  // namespace torvan
