/*
 * Holds the one table of file formats and answers every question about it by walking the rows in
 * order. It finds a row by name or by extension, gives a row's menu kind (its place among its
 * kind's rows with an open title) and builds the dialogs' filter strings. load_file then hands a
 * row's reader, chosen by its type, to the matching commit function.
 */
#include "file_formats.h"

#include <algorithm>
#include <array>

#include "ascii_case.h"
#include "errors.h"

namespace torvan {
namespace {

using K = FileKind;

// The titles are the dialogs' and menus' own texts, spellings included.
const std::array<FileFormat, 11> kFormats{{
    // Peak lists: formats/bruker_dif.cpp, xfit_txt.cpp, winfit_dat.cpp, philips_di.cpp, column_prn.cpp.
    {"dif", K::peak_list, ".dif", "Bruker Format (*.dif)", "Bruker Format (*.dif)", "", "&Bruker Format (*.dif)", true,
     read_bruker_peaks, write_bruker_peaks},
    {"xfit", K::peak_list, ".txt", "XFIT Format (*.txt)", "", "", "&XFIT Format (*.txt)", false, read_xfit_peaks,
     nullptr},
    {"winfit", K::peak_list, ".dat", "WINFIT Format (*.dat)", "", "", "&WINFIT Format (*.dat)", false,
     read_winfit_peaks, nullptr},
    {"di", K::peak_list, ".di", "Philips format (*.di)", "", "", "&Philips Format (*.di)", true, read_philips_peaks,
     nullptr},
    {"prn", K::peak_list, ".prn", "", "Column Format (*.prn)", "Culumn Format (*.prn)", "&Column Format (*.prn)", false,
     std::monostate{}, write_column_peaks},
    // Profiles: formats/bruker_raw.cpp, rietveld_dat.cpp, sietronics_cpi.cpp, philips_rd.cpp.
    {"raw", K::profile, ".raw", "Brucker Format (*.raw)", "Brucker Format (*.raw)", "", "&Bruker Format (*.raw)", true,
     read_bruker_profile, write_bruker_profile},
    {"rietveld", K::profile, ".dat", "Rietveld Format (*.dat)", "", "", "&Rietveld Format (*.dat)", true,
     read_rietveld_profile, nullptr},
    {"cpi", K::profile, ".cpi", "CPI Format (*.cpi)", "CPI Format (*.cpi)", "", "&CPI Format (*.cpi)", true,
     read_cpi_profile, write_cpi_profile},
    {"rd", K::profile, ".rd", "Philips Format (*.rd)", "", "", "&Philips Format (*.rd)", true, read_philips_profile,
     nullptr},
    // Cells: formats/torvan_cry.cpp, icsd_ics.cpp.
    {"cry", K::cell, ".cry", "Torvan Format (*.cry)", "TORVAN Format (*.cry)", "", "&TORVAN Format (*.cry)", false,
     read_cell_file, write_cell_file},
    {"ics", K::cell, ".ics", "ICSD Format", "", "", "&ICSD Format (*.ics)", false, read_icsd_cell, nullptr},
}};

// The rows a kind's open dialog lists, in table order: those with a reader.
bool opened(const FileFormat& f, FileKind kind) { return f.kind == kind && !f.open_title.empty(); }

// Empty entries add nothing, and ';;' goes only between entries, so no filter starts or ends with
// it or doubles it.
void append_entry(std::string& to, std::string_view entry) {
    if (entry.empty()) return;
    if (!to.empty()) to += ";;";
    to += entry;
}

// A title without the pattern it may name in its last parentheses.
std::string_view without_pattern(std::string_view title) {
    // "Bruker Format (*.dif)" gives "Bruker Format"; "ICSD Format" has no " (" and stays whole.
    const std::size_t open = title.rfind(" (");
    return open != std::string_view::npos && title.ends_with(')') ? title.substr(0, open) : title;
}

}  // namespace
std::span<const FileFormat> file_formats() { return kFormats; }

const FileFormat* find_format(std::string_view name) {
    const auto it = std::find_if(kFormats.begin(), kFormats.end(), [&](const FileFormat& f) { return f.name == name; });
    return it == kFormats.end() ? nullptr : &*it;
}

std::string_view final_extension(std::string_view path) {
    // Only '/' separates folders; in "dir.v2/data" the dot lies in the folder, so the name has no
    // extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

const FileFormat* format_for_name(FileKind kind, std::string_view path) {
    const std::string_view ext = final_extension(path);
    if (ext.empty()) return nullptr;
    for (const FileFormat& f : kFormats)
        if (opened(f, kind) && equal_ignoring_ascii_case(f.extension, ext)) return &f;
    return nullptr;
}

const FileFormat* open_format(FileKind kind, int n) {
    int index = 0;
    for (const FileFormat& f : kFormats)
        if (opened(f, kind) && ++index == n) return &f;
    return nullptr;
}

const FileFormat& menu_format(FileKind kind, int n) {
    if (const FileFormat* f = open_format(kind, n)) return *f;
    throw RangeError("Range check error: file kind " + std::to_string(n));
}

int open_kind(const FileFormat& format) {
    int index = 0;
    for (const FileFormat& f : kFormats) {
        if (!opened(f, format.kind)) continue;
        ++index;
        // Compares addresses, so only a row of the table itself is found; a copy gives 0.
        if (&f == &format) return index;
    }
    return 0;
}

int reading_kind(FileKind kind, std::string_view path, int command_kind) {
    const FileFormat* f = format_for_name(kind, path);
    // "a.cpi" as a profile gives 3 whatever the command; "a" keeps command_kind.
    return f ? open_kind(*f) : command_kind;
}

std::string open_dialog_filter(FileKind kind) {
    std::string filter;
    for (const FileFormat& f : kFormats) {
        if (!opened(f, kind)) continue;
        std::string pattern = "*" + std::string(f.extension);
        // A cell row gives "*.cry"; a peak row gives "*.dif *.DIF".
        if (kind != FileKind::cell) pattern += " " + ascii_upper(pattern);
        // The title's own pattern is dropped and rebuilt, so "ICSD Format" is listed as "ICSD
        // Format (*.ics)".
        append_entry(filter, std::string(without_pattern(f.open_title)) + " (" + pattern + ")");
    }
    return filter;
}

std::string save_dialog_filter(std::initializer_list<FileKind> kinds, SaveDialog dialog) {
    std::string filter;
    for (const FileFormat& f : kFormats) {
        if (std::find(kinds.begin(), kinds.end(), f.kind) == kinds.end()) continue;
        // The peak window takes a row's own title only where one is set; an empty title adds
        // nothing, so rows such as xfit never appear.
        const bool own = dialog == SaveDialog::peak_window && !f.peak_window_save_title.empty();
        append_entry(filter, own ? f.peak_window_save_title : f.save_title);
    }
    return filter;
}

const FileFormat& reading_format(FileKind kind, std::string_view path, int command_kind) {
    // A command_kind of 0 with no known extension throws RangeError from menu_format.
    return menu_format(kind, reading_kind(kind, path, command_kind));
}

bool load_file(const FileFormat& format, const std::filesystem::path& path) {
    struct Load {
        const std::filesystem::path& path;
        // A write-only row throws here, before the file is opened.
        bool operator()(std::monostate) const { throw RangeError("No reader for this file format"); }
        bool operator()(PeakReader r) const { return commit_peak_file(read_file(path, r)); }
        bool operator()(ProfileReader r) const { return commit_profile_file(read_file(path, r)); }
        bool operator()(CellReader r) const { return commit_cell_file(read_file(path, r)); }
    };
    // std::visit calls the overload for the reader's type, so each reader's result reaches the
    // commit for its own kind of data.
    return std::visit(Load{path}, format.read);
}

}  // namespace torvan
