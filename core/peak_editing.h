// Editing the measured peak list by hand, as the peak-measuring window does it: adding a
// peak where the user clicks, deleting the one under the pointer, keeping chosen types, and
// the sort by angle. Every change moves a peak's type with its angle and intensity.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "working_data.h"

namespace torvan {

class PlotFrame;

inline constexpr const char* kTooManyPeaks = "Too many peaks (>500)";

// Two peaks closer than this (degrees 2-theta) are one: a second click adds nothing.
inline constexpr double kSamePeak = 0.001;

// The profile point whose intensity a peak added at `two_theta` takes: the last point at or
// below the angle, the first point for an angle below the profile and the last point for
// one above it. 0 for an empty profile.
int point_at_or_below(std::span<const float> angle, double two_theta);

enum class AddPeak { added, too_many, already_there, refused };

// Appends a peak at `two_theta` with type 1 and the intensity of the profile point at or
// below it. Nothing changes for a full list, a peak within kSamePeak of an existing one, or
// an angle that is not finite or lies where there is no profile.
AddPeak add_peak(double two_theta);

// Copies peak `from`'s angle, intensity and type to place `to` (1-based), as every
// reordering or removal of peaks must.
void move_peak_entry(long to, long from);

// Removes entry i (1..peak_count); the entries after it move down with their types.
// False, nothing changed, for any other i.
bool delete_peak(int i);

// The first peak, in list order, whose marker column lies less than 4 pixels from `column`
// in `frame`; 0 when none does.
int peak_at_column(const PlotFrame& frame, int column);

// Sorts the list by increasing angle with the exchange sort: for i < j, entries i and j are
// exchanged (angle, intensity and type) whenever angle i > angle j; equal angles stay put.
void sort_peaks_by_angle();

// Keeps the peaks whose type t (1..5) has keep[t - 1] set, in their order, with their types;
// every other peak, type 0 included, goes. Returns the number kept (the new peak_count).
int keep_peak_types(const std::array<bool, 5>& keep);

// A peak list that no classification has typed (loaded, typed, or found where the anode is
// unknown): every peak becomes type 1 and Peak Kill closes until the next classification.
void mark_peaks_unclassified();

// d-spacing of a measured peak's 2-theta angle in degrees (bragg_d with kTwoThetaPerRadPeaks);
// false where the sine is 0 or the result is not finite.
bool d_spacing(double two_theta, double lambda, double& d);

}  // namespace torvan
