#include "loading.h"

#include <QLabel>
#include <memory>
#include <optional>
#include <variant>

#include "diagram_window.h"
#include "file_name_text.h"
#include "label_text.h"
#include "lambda_window.h"
#include "main_window.h"
#include "peak_search.h"
#include "peak_window.h"
#include "routines.h"
#include "services.h"
#include "user_hooks.h"
#include "windows.h"

namespace torvan {
namespace {

// What each open dialog proposes: the file chosen in it last.
QString open_dialog1_name;  // peak files
QString open_dialog3_name;  // profiles

// The file chosen in an open dialog opened on the filter of `kind`; none when cancelled.
std::optional<std::string> choose_file(const QString& title, FileKind of, int kind, QString& last) {
    FileDialog d;
    d.title = title;
    d.filter = QString::fromStdString(open_dialog_filter(of));  // a format's filter index is its menu kind
    d.filter_index = kind;
    d.file_name = last;
    if (!services().open_file(d)) return std::nullopt;
    last = d.file_name;
    if (d.file_name.isEmpty()) return std::nullopt;
    return d.file_name.toStdString();
}

// The title of the page-1 grid names the file, a quarter of the free width from the left.
void name_peak_file(const std::string& path) {
    QLabel* title = form1->page1.Label6;
    const QString name = file_part_text(path);
    const QString before = "Observed reflections (";
    show_fitted(title, before, name, ")");  // elided once placed when the name is longer than the panel
    const int panel = form1->page1.panel6->width();
    const int left = std::max(0, (panel - title->fontMetrics().horizontalAdvance(before + name + ")")) / 4);
    title->setGeometry(left, title->y(), panel - left, title->height());  // to the panel's edge
}

void open_from_peak_window(TForm7& window, int kind) {
    window.ui.Panel2->hide();
    window.ui.PeakSearch1->setChecked(false);
    close_peak_search();
    open_profile(kind, kind != 1);
    draw_pattern();  // without the search's derivative
}

}  // namespace

void open_peak_file(int kind) {
    const std::optional<std::string> path = choose_file("Open a peak file", FileKind::peak_list, kind, open_dialog1_name);
    if (!path) return;
    kind = peak_kind_from_name(*path, kind);
    // The newest file is the one loaded: it replaces a load that waits for its wavelength once
    // it is taken. A refused one leaves that load waiting.
    if (peak_kind_needs_radiation(kind))
        flilambda->ask_for_peaks(*path, kind);
    else if (load_peak_file(*path, kind, nullptr))
        flilambda->drop_pending();
}

bool load_peak_file(const std::string& path, int kind, const RadiationRecord* given) {
    const auto reader = std::get<PeakReader>(peak_file_format(kind).read);
    const GenerationInputs before = generation_inputs();
    if (take_peak_file(read_file(path, reader), path, kind, given) == Taken::nothing) return false;
    clear_selection_list();  // the pairs went with the old list
    clear_result_grid();
    clear_start_grid();
    follow_generation_inputs(before);
    name_peak_file(path);
    fill_search_grid();  // the peak window's grid, page 1's grid and the selection page's list
    show_peak_info();
    show_current_values();
    draw_diagram();
    draw_pattern();
    return true;
}

void open_profile(int kind, bool replaces_peaks) {
    const std::optional<std::string> path = choose_file("Open a profile", FileKind::profile, kind, open_dialog3_name);
    if (!path) return;
    kind = profile_kind_from_name(*path, kind);
    const auto reader = std::get<ProfileReader>(profile_file_format(kind).read);
    auto read = std::make_unique<ReadResult<ProfileData>>(read_file(*path, reader));
    if (!*read) {
        show_error(read->refusal());
        return;
    }
    read->value().kind = kind;
    if (read->value().radiation.lambda == 0) {
        flilambda->ask_for_profile(std::make_unique<ProfileData>(std::move(read->value())), *path, replaces_peaks);
        return;
    }
    if (finish_profile(read->value(), *path, nullptr, replaces_peaks)) flilambda->drop_pending();
}

bool finish_profile(ProfileData& read, const std::string& path, const RadiationRecord* given, bool replaces_peaks) {
    const GenerationInputs before = generation_inputs();
    const Taken taken = take_profile(read, path, given, replaces_peaks);
    if (taken == Taken::nothing) return false;
    follow_generation_inputs(before);
    if (replaces_peaks) {
        show_peak_info();
        clear_search_grid();  // and the page-1 grid
        fill_peak_list();
    }
    if (taken == Taken::adopted) {
        show_current_values();
        if (!replaces_peaks && peaks.peak_count > 0) fill_search_grid();  // d-spacings of the new wavelength
    }
    show_profile_info();
    draw_diagram();
    draw_pattern();
    return true;
}

// Main window: File > Open > Peaks File, and PopupMenu1 of page 1's "File".
void Tform1::Charger_mesures_brucker() { open_peak_file(1); }
void Tform1::charger_mesures_xfit() { open_peak_file(2); }
void Tform1::charger_mesures_winfit() { open_peak_file(3); }
void Tform1::Charger_mesures_philips() { open_peak_file(4); }

// Main window: File > Open > Profile File.
void Tform1::charger_profil_bruker() { open_profile(1); }
void Tform1::charger_profil_rietveld() { open_profile(2); }
void Tform1::charger_profil_cpi() { open_profile(3); }
void Tform1::charger_profil_philips() { open_profile(4); }

void Tform1::load_fichier_raie() {
    page1.panel6->show();
    page1.Color95Button3->show();
    page1.Color95Button4->show();
    popup_menu(PopupMenu1);
}

// The Diagram window's profile menu.
void Tform6::lit_fichier_brucker() { open_profile(1); }
void Tform6::lit_fichier_rietfeld() { open_profile(2); }
void Tform6::lit_fichier_cpi() { open_profile(3); }
void Tform6::lit_fichier_philips() { open_profile(4); }

// The peak window's File > Open and its profile menu: the search panel closes first; a .raw
// joins the measured peaks, the other formats replace them.
void TForm7::Lit_fichier_raw() { open_from_peak_window(*this, 1); }
void TForm7::lit_fichier_rietveld() { open_from_peak_window(*this, 2); }
void TForm7::lit_fichier_cpi() { open_from_peak_window(*this, 3); }
void TForm7::lit_fichier_philips() { open_from_peak_window(*this, 4); }

}  // namespace torvan
