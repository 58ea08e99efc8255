#include "file_formats.h"

#include <algorithm>
#include <array>

#include "ascii_case.h"
#include "errors.h"

namespace torvan {
namespace {

using K = FileKind;

const std::array<FileFormat, 11> kFormats{{
    {"dif", K::peak_list, ".dif", "Bruker Format (*.dif)|*.dif", "Bruker Format (*.dif)|*.dif", read_bruker_peaks,
     write_bruker_peaks},
    {"xfit", K::peak_list, ".txt", "XFIT Format (*.txt)|*.txt", "", read_xfit_peaks, nullptr},
    {"winfit", K::peak_list, ".dat", "WINFIT Format (*.dat)|*.dat", "", read_winfit_peaks, nullptr},
    {"di", K::peak_list, ".di", "Philips format (*.di)|*.di", "", read_philips_peaks, nullptr},
    {"prn", K::peak_list, ".prn", "", "Column Format (*.prn)|*.prn", std::monostate{}, write_column_peaks},
    {"raw", K::profile, ".raw", "Brucker Format (*.raw)|*.raw", "Brucker Format (*.raw)|*.raw", read_bruker_profile,
     write_bruker_profile},
    {"rietveld", K::profile, ".dat", "Rietveld Format (*.dat)|*.dat", "", read_rietveld_profile, nullptr},
    {"cpi", K::profile, ".cpi", "CPI Format (*.cpi)|*.cpi", "CPI Format (*.cpi)|*.cpi", read_cpi_profile,
     write_cpi_profile},
    {"rd", K::profile, ".rd", "Philips Format (*.rd)|*.rd", "", read_philips_profile, nullptr},
    // The cell page writes ".cry" itself.
    {"cry", K::cell, ".cry", "Torvan Format (*.cry)|*.cry", "TORVAN Format (*.cry)|*.cry", read_cell_file, nullptr},
    {"ics", K::cell, ".ics", "ICSD Format|*.ics", "", read_icsd_cell, nullptr},
}};

void append_filter(std::string& to, std::string_view filter) {
    if (filter.empty()) return;
    if (!to.empty()) to += '|';
    to += filter;
}

}  // namespace

std::span<const FileFormat> file_formats() { return kFormats; }

const FileFormat* find_format(std::string_view name) {
    const auto it = std::find_if(kFormats.begin(), kFormats.end(), [&](const FileFormat& f) { return f.name == name; });
    return it == kFormats.end() ? nullptr : &*it;
}

std::string_view final_extension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

const FileFormat* format_for_name(FileKind kind, std::string_view path) {
    const std::string_view ext = final_extension(path);
    if (ext.empty()) return nullptr;
    for (const FileFormat& f : kFormats)
        if (f.kind == kind && !f.open_filter.empty() && equal_ignoring_ascii_case(f.extension, ext)) return &f;
    return nullptr;
}

const FileFormat* open_format(FileKind kind, int n) {
    int index = 0;
    for (const FileFormat& f : kFormats)
        if (f.kind == kind && !f.open_filter.empty() && ++index == n) return &f;
    return nullptr;
}

int open_kind(const FileFormat& format) {
    int index = 0;
    for (const FileFormat& f : kFormats) {
        if (f.kind != format.kind || f.open_filter.empty()) continue;
        ++index;
        if (&f == &format) return index;
    }
    return 0;
}

int reading_kind(FileKind kind, std::string_view path, int command_kind) {
    const FileFormat* f = format_for_name(kind, path);
    return f ? open_kind(*f) : command_kind;
}

std::string open_dialog_filter(FileKind kind) {
    std::string filter;
    for (const FileFormat& f : kFormats)
        if (f.kind == kind) append_filter(filter, f.open_filter);
    return filter;
}

std::string save_dialog_filter(std::initializer_list<FileKind> kinds) {
    std::string filter;
    for (const FileFormat& f : kFormats)
        if (std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end()) append_filter(filter, f.save_filter);
    return filter;
}

bool load_file(const FileFormat& format, const std::filesystem::path& path) {
    struct Load {
        const std::filesystem::path& path;
        bool operator()(std::monostate) const { throw RangeError("No reader for this file format"); }
        bool operator()(PeakReader r) const { return commit_peak_file(read_file(path, r)); }
        bool operator()(ProfileReader r) const { return commit_profile_file(read_file(path, r)); }
        bool operator()(CellReader r) const { return commit_cell_file(read_file(path, r)); }
    };
    return std::visit(Load{path}, format.read);
}

}  // namespace torvan
