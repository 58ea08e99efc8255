// Routines the windows call on each other after they change the working data: a change
// becomes visible because its handler calls these.
#pragma once
#include <QtCore/qnamespace.h>
#include <string>

#include "working_data.h"

namespace torvan {

// True while the main window shows theta (its switch on item 0).
bool display_theta();

// Main window panels.
void show_current_values();
// The working range in the range boxes of "Current values" and of the peak window's copy.
void show_range_boxes();
// The working wavelength in every box that shows it: the main window's, the refinement page's
// start wavelength and the peak window's copy.
void show_wavelength();
// The "Measured peaks" and "Raw diagram" panels (and the peak window's profile panel) show the
// peaks, or the profile, loaded with a known wavelength, and are hidden without them.
void show_peak_info();
void show_profile_info();
// Both panels and the Diagram's captions from the working data: run after every command.
void show_loaded_data();
// Page 1's grid title without a file: the display mode's words.
void show_measured_title();

// Cell page.
void clear_calc_grid();
void fill_calc_grid();
void show_cell_params();
// Checks the inputs and regenerates the calculated reflections, on the cell page, and
// refills both lists of them (cell page and selection page).
void calc_reflections();
// The same with the page shown left in front: a turn to the cell page would move the focus in
// the middle of the user's own focus change (a Tab out of the refinement page's wavelength box
// would land in the "Current values" box and drop the list). A refusal leaves no list.
void regenerate_reflections();
// What the calculated reflections are generated for: the working wavelength, the full range,
// the cell, the system and the space group.
struct GenerationInputs {
    double lambda = 0, angle_min = 0, angle_max = 0;
    TCell cell;
    std::string system_code, space_group;
    bool operator==(const GenerationInputs&) const = default;
};
GenerationInputs generation_inputs();
// After a command that may have given an input of the generation a new value (`before` is
// what it found; "Save" reads the whole cell page): when it did, a result refined at another
// wavelength goes, and calculated reflections, where there are any, are generated again, the
// pairs take the angles of their own indices, and both pages' lists and the start list follow
// (the command redraws the Diagram). The page shown stays. `always`: the reflections are
// generated again even when no input changed.
void follow_generation_inputs(const GenerationInputs& before, bool always = false);
// Selection page.
void clear_peak_list();
void clear_calc_list();
void fill_peak_list();
void fill_calc_list();
// Refinement page.
void clear_start_grid();
void fill_start_grid();
void clear_result_grid();
void fill_result_grid();
void show_start_deviation();
void show_final_deviation();
void show_refined_values();
void show_start_values();
// The cell that Compute starts from, in the start boxes (part of show_start_values).
void show_start_cell();
// The working wavelength in the start wavelength box, which Compute reads back; a text the user
// typed there and has not yet left stays while the working wavelength is the one it replaced.
void show_start_wavelength();
void clear_refined_values();
// Diagram window.
void draw_diagram();
// Peak-measuring window.
void draw_pattern();
void clear_search_grid();
// Sorts the peak list by angle (types with their peaks), lists it in the peak window and
// refills the main window's peak grid and the selection page's measured list.
void fill_search_grid();
// After a command that may have taken a new working wavelength (`before` is the one it found):
// when it did, every wavelength box shows it and every list of the peaks is refilled, their
// d-spacings following it.
void follow_wavelength(double before);
// Pairs of measured and calculated reflections.
void clear_selection_list();
void fill_selection_list();
// A release on the Diagram's picture at (x, y) that is no zoom, while the picture has a frame:
// picks or unpicks a pair. form6->diag is the frame of the picture shown (axis row,
// conversions, the display mode it was drawn in).
void diagram_pick(Qt::MouseButton button, int x, int y);
// Measured-reflections page.
void reset_peak_grid();
void fill_peak_grid();
// Replaces the peak list with the peaks typed into the page's grid (run on a cell selection).
void read_keyed_peaks();
// Text reports: each written into the start directory and shown.
void write_dif_out();
void write_indx_out();
void write_raw_out();

}  // namespace torvan
