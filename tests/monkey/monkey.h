// Random command sequences through the real windows: steps, the table of actions that draws
// and plays them, the checks after every step, and the sequences' text form.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "crystal_model.h"
#include "plot_canvas.h"
#include "working_data.h"

class QLineEdit;
class QTableWidget;

namespace torvan::monkey {

// A small generator whose draws are the same on every platform and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ^ 0x9E3779B97F4A7C15ULL) {}
    uint64_t next();
    int below(int n);                 // 0 .. n-1; n > 0
    int between(int lo, int hi);      // lo .. hi
    bool chance(int percent);
    template <typename C>
    const auto& pick(const C& c) { return c[static_cast<std::size_t>(below(static_cast<int>(c.size())))]; }

private:
    uint64_t s_;
};

// One user action. `file` answers every file dialog the step opens ("" cancels it; "any:N"
// chooses by the dialog's filter and is replaced by what it chose); `ask` answers the
// Yes/No/Cancel questions ("yes", "no", anything else cancels).
struct Step {
    std::string action;
    std::vector<std::string> args;
    std::string file;
    std::string ask;
    bool operator==(const Step&) const = default;
};

// One line: the action and its arguments, then "file=" and "ask=" when set, each token
// percent-encoded ("" is the empty text).
std::string format_step(const Step& s);
// nullopt for blank and comment (#) lines; throws std::runtime_error on a malformed line.
std::optional<Step> parse_step(std::string_view line);
std::vector<Step> read_case(const std::filesystem::path& file);
void write_case(const std::filesystem::path& file, const std::vector<std::string>& comments,
                const std::vector<Step>& steps);

// What broke: `signature` names the check (the same signature is what shortening keeps).
struct Failure {
    std::string signature;
    std::string detail;
};

// The checks of the working data after a step, one failure per broken rule.
std::vector<Failure> check_working_data();
// The pairs before a step, and the peaks and reflections they could be made of then.
struct PairSources {
    TSelection pairs;
    std::vector<float> peak_angles, calc_angles;
};
PairSources pair_sources();
// The sides of pairs the step made or changed (angles no pair had before) against the peaks and the
// calculated reflections there were before or after it: a step may make a pair and then
// drop the reflections (a grid cell's edit is committed when the focus moves on to the
// wavelength box, whose entry drops the reflections). A list the step left empty is not
// asked: pairs outlive their lists.
std::vector<Failure> check_new_pairs(const PairSources& before);

// What a step did that the data alone do not say: whether it ran a command that pairs (the
// automatic pairing, a pick on the Diagram, indices typed for a pair).
struct CommandWatch {
    bool paired = false;
};
// Follows those commands into `watch` (the windows must exist; `watch` must outlive them).
void watch_pairing(CommandWatch& watch);
// Pairs the step kept hold the measured angle and the indices they had (the calculated angle
// may follow a new list), unless the step paired.
std::vector<Failure> check_pair_indices(const TSelection& before, bool paired);

// The request a refinement answered, as it stood after the "Compute" that made it: the system's
// letter (its ties), the parameters refined (zero, wavelength, a*, b*, c*, alpha*, beta*,
// gamma*), the zero model and the start (the zero in degrees of 2-theta, or e/R).
struct RefineRequest {
    char system = 0;
    std::array<bool, 8> refined{};
    int zero_model = 1;
    double start_zero = 0, start_lambda = 0;
    CellParams start_cell;
};
RefineRequest refine_request_now(const RefinementResult& result);
// The result held against the pairs held: the list after refinement from the refined values,
// and the values the least-squares fit where the fit converged (`judged`; else why not: the
// normal equations too ill-conditioned for a float solver, the updates not settled, or no fit to
// judge: no more pairs than unknowns, a start or a path without a model).
enum class Unjudged { no, ill_conditioned, unsettled, no_fit };
struct FitVerdict {
    std::optional<Failure> failure;
    bool judged = false;
    Unjudged why_not = Unjudged::no;
    std::string why;  // in words
};
FitVerdict check_refinement(const RefinementResult& result, const TSelection& pairs, const RefineRequest& request);

// What the grids and boxes may show besides the working data, as the steps leave it: the
// cells the user committed a text into (grid, row, column), which show the typed text until
// the program takes it or refills them; the text the user last typed into a wavelength or range box,
// shown until the program takes it or shows the working wavelength there; and whether the a
// box or the wavelength box got the focus during the step (entering one empties the lists of
// reflections and the "Before" list while the data stays).
struct ScreenWatch {
    std::set<std::tuple<const QTableWidget*, int, int>> cells;
    std::map<const QLineEdit*, QString> typed_boxes;
    bool box_entered = false;
    std::vector<PlotCanvas::Stroke> diagram;  // the Diagram's picture as last drawn
};
// Follows the grids' editors, the focus and the Diagram's redraws into `watch` (the windows
// must exist; `watch` must outlive them).
void watch_screen(ScreenWatch& watch);
// The calculated reflections and the pairs as a step found them: a grid may stand empty
// while the step that emptied it on purpose has changed neither, and must show them again
// once a step has changed them (unless it then entered a box that empties them).
struct ListsBefore {
    std::vector<std::array<double, 4>> reflections;  // 2-theta, h, k, l
    std::vector<std::array<double, 5>> pairs;        // measured and calculated 2-theta, h, k, l
};
ListsBefore lists_now();
// The grids, wavelength and range boxes that show working data against it, one failure per broken
// rule (the first only).
// Ends the step for `watch`: box_entered is cleared.
std::vector<Failure> check_screen(ScreenWatch& watch, const ListsBefore& before);
// The panels and captions that name loaded data (the Diagram's captions, "Measured peaks", "Raw
// diagram", the peak window's profile panel and bottom line) against the working data: each
// shows its data while they are loaded, and nothing once they are gone.
std::vector<Failure> check_loaded_data_shown();

// What the tolerance box and the start zero term box stand for: the 2-theta that the pairing
// and "Compute" take from their texts (none for a text they refuse), and the display mode it
// was read in. A text written into either before the step's theta/2-theta switch is what the
// box stood for before it.
struct TypedAngles {
    bool theta = false;
    std::optional<double> tolerance, zero;
};
// Follows the two boxes into `watch` (the windows must exist; `watch` must outlive them).
void watch_typed_angles(TypedAngles& watch);
// After a step that switched the display mode, each box stands for what it did before the
// switch. Renews `watch` for the next step.
std::vector<Failure> check_typed_angles(TypedAngles& watch);

// The crystal of the "xtal-" recipes of a seed: its system's code, the row of its anode in
// anode_table (Mo, Cu, Co, Fe: 1 to 4), and whether its profiles name the wavelength.
struct CrystalInfo {
    std::string system;
    int anode = 0;
    bool profile_names_wavelength = false;
};
CrystalInfo crystal_info(uint64_t seed);

// Makes the file a recipe names (in `dir` for generated ones) and returns its path.
std::filesystem::path materialise(const std::string& recipe, const std::filesystem::path& dir);
// Draws a concrete recipe for a dialog showing `filter` (Qt form, ";;"-separated) opened on
// entry `filter_index` (1-based), the format of the command.
std::string draw_dialog_file(Rng& rng, const QString& filter, int filter_index, bool save);

// How often the paths the checks watch were taken: a load that changed the wavelength while a
// list was held, a generation refused while a list was held, pairs kept through a new list (a
// re-pairing), and the refinements that ended normally and those whose fit was judged, by
// crystal system (system_names order, then any other), and why the others were not.
inline constexpr std::array<const char*, 8> system_names{"CUBI", "QUAD", "ORTH", "HEXA", "RHOM", "MONO", "TRIC", "other"};
struct PathCounts {
    long wavelength_loads = 0, refused_generations = 0, repairings = 0;
    std::array<long, 8> refined{}, judged{};
    long ill_conditioned = 0, unsettled = 0, no_fit = 0;  // refinements whose fit was not judged, why
    PathCounts& operator+=(const PathCounts& o);
};

// One run of the program: fresh working data, the six windows, scripted services, the
// space-group files in a temporary start directory.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A random step among the actions enabled now; nullopt once the program has ended.
    std::optional<Step> draw(Rng& rng);
    // Plays `step`, filling in the answers it used. False when it no longer applies (its
    // control is gone, hidden or disabled): nothing was done.
    bool play(Step& step);
    // The checks after a step: working data, what the grids show of it, no modal loop, no
    // unexpected error box.
    std::optional<Failure> check();
    // The paths the checked steps took so far.
    const PathCounts& paths() const;

    struct Impl;

private:
    Impl* d_;
};

struct PlayResult {
    std::optional<Failure> failure;
    int played = 0;              // steps that applied
    std::vector<Step> steps;     // every step up to the failure, answers resolved
    // How deep the sequence went: steps after which peaks, calculated reflections, pairs
    // and a refined cell were there.
    int with_peaks = 0, with_reflections = 0, with_pairs = 0, with_refined_cell = 0;
    // Steps that began while pairs were in memory: the steps played with pairs.
    int on_pairs = 0;
    PathCounts paths;
};

using StepLog = std::function<void(const Step&)>;

// Peaks and the cell they pair with (both sound, made from `crystal_seed`), the automatic
// pairing and a refinement: an opening of the seeds.
std::vector<Step> sound_opening(uint64_t crystal_seed = 1);

// The same for a crystal of any system and wavelength (the "xtal-" recipes of `crystal_seed`):
// sometimes its profile first, its peaks (XFIT, the Lambda dialog answered with its anode, or
// Bruker .dif), its cell, the automatic pairing and a refinement.
std::vector<Step> crystal_opening(uint64_t crystal_seed);

// A recorded sequence, step by step, in a fresh session.
PlayResult replay(std::vector<Step> steps, const StepLog& before_each = {});
// `count` random steps of `seed` in a fresh session.
PlayResult play_seed(uint64_t seed, int count, const StepLog& before_each = {});
// How many steps a seed plays.
int steps_of_seed(uint64_t seed);

// Where the regression cases live, and the shared test data (TORVAN_MONKEY_TESTDATA names
// another folder).
std::filesystem::path cases_dir();
std::filesystem::path shared_testdata();
// What of the shared test data the runs read is missing, if anything.
std::optional<std::string> missing_testdata();
// A run that cannot be made as asked (the shared test data are missing): a fault of the set-up,
// never of the program; the programs exit with kSetupExit.
struct SetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
inline constexpr int kSetupExit = 4;

// Drops steps while `still_fails` holds: halves first, then ever smaller runs, down to single
// steps, until no step can go. `still_fails` is never asked about an empty sequence.
std::vector<Step> shrink(std::vector<Step> steps, const std::function<bool(const std::vector<Step>&)>& still_fails);

// The command-line modes (runner.cpp).
int run_child_play(uint64_t seed, const QString& journal);
int run_child_replay(const QString& file, const QString& resolved_out);
int run_for(double seconds, uint64_t first_seed, const std::filesystem::path& out_dir, bool verbose);

}  // namespace torvan::monkey
