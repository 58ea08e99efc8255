// Pairs of measured and calculated reflections: the automatic pairing, the picks and
// unpicks on the Diagram, and the indices typed for a pair. No window is needed: the
// windows hand over the texts they hold and the Diagram's angle-to-pixel conversion, and
// refresh what the outcome says has changed.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace torvan {

inline constexpr std::string_view kToleranceError = "Error (angular tolerance)";
inline constexpr std::string_view kHklNotPossible = "Not possible: The reflection is out of range or is forbiden!";
inline constexpr std::string_view kSelectionFull =
    "Not possible: 500 reflections are selected already. Remove one first.";

// Sorts the pairs by increasing measured angle, all five lists together. Pairs with equal
// measured angles end in the order of the exchange sort (for i < j, swap when i's angle is
// larger), which users see in the pair numbers.
void sort_selection();

// Reads the tolerance box into angle_tolerance, doubled when the box holds theta degrees.
// Leading blanks, a sign and an exponent are allowed; anything else (an empty text, a comma,
// a trailing blank, a theta value too large to double) shows the error box, leaves
// angle_tolerance as it was and returns false.
bool read_tolerance(std::string_view text, bool theta);

// Drops every pair, then pairs each measured peak of the current range with its nearest
// calculated reflection when that lies within the tolerance (ties to the lower index; two
// peaks may share one reflection), and sorts. marked_peak ends on the last peak paired.
// False, with nothing changed, when the tolerance text is refused.
bool auto_select(std::string_view tolerance_text, bool theta);

enum class MouseButton { left, middle, right };

// A mouse release on the Diagram's picture that is no zoom.
struct DiagramClick {
    MouseButton button = MouseButton::left;
    int x = 0, y = 0;
    int axis_row = 0;    // pixel row of the angle axis
    bool theta = false;  // the picture shows theta: angles are halved before `column`
    std::function<int(double)> column;  // pixel column of an angle in the picture's units
};

// What a click changed, so the windows refresh accordingly.
enum class ClickResult {
    nothing,   // no pair removed, wrong page or button, no data, or a refused tolerance
    unpicked,  // a pair was removed
    picked,    // a pick ran above or below the axis: pairs and marks may have changed
    on_axis,   // a pick exactly on the axis row: nothing added
};

// Right button: removes the first pair whose measured angle lies within 3 pixels of the
// click, at any height. Left button: above the axis, tries the measured peaks under the
// click, below it the calculated reflections, in list order, and pairs the first whose
// nearest partner (over all of them) lies within the tolerance and whose partner's indices
// are not paired yet. The marks follow the last one tried; a click with nothing under it
// leaves them. Works only while the selection page is shown and both lists are filled.
ClickResult diagram_click(const DiagramClick& click, bool selection_page, std::string_view tolerance_text);

// Index of the first calculated reflection with exactly these indices (signs included), 0 when none.
int find_calc_reflection(int32_t h, int32_t k, int32_t l);

// The calculated reflection nearest to a 2-theta and its distance; 0 (distance 1000) when
// none lies within 1000 degrees. Only strictly smaller distances replace the best, so the
// lowest index wins a tie.
int nearest_reflection(double two_theta, double& distance);

// Exchange and Restore: every pair takes the calculated angle of the reflection nearest to
// its measured angle, and keeps its own h k l. With no calculated reflection a pair keeps
// its angle.
void pair_with_nearest_lines();

// A new start wavelength: every pair takes the calculated angle of the first reflection
// with its h k l; a pair whose indices are not in the list keeps its angle.
void pair_by_indices();

// Gives pair `pair` (1..sel_count) the indices read from `text` and the calculated angle of
// the first calculated reflection that has them. False, with the pair unchanged, when none has.
bool retype_pair(int pair, std::string_view text);

}  // namespace torvan
