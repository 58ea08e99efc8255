#include "saving.h"

#include "angle_range.h"
#include "errors.h"

namespace torvan {

const FileFormat& save_format(int number) {
    // The save dialogs list the written peak and profile formats in table order.
    int n = 0;
    for (const FileFormat& f : file_formats())
        if ((f.kind == FileKind::peak_list || f.kind == FileKind::profile) && f.write && ++n == number) return f;
    throw RangeError("Range check error: save format " + std::to_string(number));
}

std::optional<Refusal> nothing_to_save(FileKind kind) {
    if (kind == FileKind::peak_list && peaks.peak_count == 0) return Refusal{"No measured reflection angles!"};
    if (kind == FileKind::profile && profile.profile_count == 0) return Refusal{"No pattern!"};
    return std::nullopt;
}

std::string with_save_extension(std::string name, std::string_view extension) {
    // A folder's name is no part of the file's.
    const std::size_t slash = name.rfind('/');
    const std::size_t file_start = slash == std::string::npos ? 0 : slash + 1;
    if (name.find(extension, file_start) == std::string::npos) name += extension;
    return name;
}

void save_data(const FileFormat& format, const std::string& name) {
    if (!format.write) throw RangeError("No writer for this file format");
    format.write(name);
    if (format.kind == FileKind::peak_list) {
        peaks.peak_file_name = name;
        peaks.peak_file_kind = open_kind(format);  // 0 for a format that is not read back
        mark_peaks_as_file();
    }
}

}  // namespace torvan
