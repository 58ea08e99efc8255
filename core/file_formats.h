// The file formats the program reads and writes, one row each. The dialogs, the menus, the
// rule that picks a file's reader, the fuzz harnesses and the format tests all take them
// from here, so a format is added in one place: its file under formats/ (reader and writer
// side by side, named for the format) and its row.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "cell_files.h"
#include "peak_files.h"
#include "profile_files.h"

namespace torvan {

enum class FileKind { peak_list, profile, cell };

using PeakReader = ReadResult<PeakFileData> (*)(Bytes);
using ProfileReader = ReadResult<ProfileData> (*)(Bytes);
using CellReader = ReadResult<CellFileData> (*)(Bytes);
// The reader of a row; std::monostate for a format the program only writes.
using AnyReader = std::variant<std::monostate, PeakReader, ProfileReader, CellReader>;
// Writes the working data of the row's kind to a file.
using Writer = void (*)(const std::filesystem::path&);

struct FileFormat {
    std::string_view name;         // short name; its fuzz harness is "fuzz_" + name
    FileKind kind;
    std::string_view extension;    // with its dot
    std::string_view open_title;   // its entry in its kind's open dialog; empty when not read
    std::string_view save_title;   // its entry in the save dialogs; empty when not saved
    std::string_view peak_window_save_title;  // the peak window's own spelling, where it differs
    std::string_view menu_item;    // its item in the main window's menus
    bool gives_wavelength;         // false: the user gives it before the file is read
    AnyReader read;
    Writer write;                  // nullptr where the program writes no such file
};

// Every format. The rows of a kind stand in the order of their dialogs' filter lists, so a
// row's place among them is its filter index.
std::span<const FileFormat> file_formats();
// The row of that name, or nullptr.
const FileFormat* find_format(std::string_view name);

// The final extension of a file's name with its dot ("a.dat.raw" gives ".raw"); empty when
// the name has none. A folder's name is no part of it, nor is a leading dot (".raw").
std::string_view final_extension(std::string_view path);
// The kind's row with a reader whose extension is the final extension of `path`, compared
// without case (ASCII); nullptr when no reader takes it.
const FileFormat* format_for_name(FileKind kind, std::string_view path);

// A kind's rows that have a reader stand in its open dialog in table order; their place
// there, from 1, is their menu kind (the filter index of the open command).
// The row of menu kind `n`, or nullptr.
const FileFormat* open_format(FileKind kind, int n);
// The row of menu kind `n`; RangeError when there is none.
const FileFormat& menu_format(FileKind kind, int n);
// The menu kind of a row; 0 for a row that is not read.
int open_kind(const FileFormat& format);
// The one rule for opening and re-reading a file: the final extension of its name chooses
// the reader; a name without a known extension keeps `command_kind`, the menu kind of the
// command that opened (or last named) the file.
int reading_kind(FileKind kind, std::string_view path, int command_kind);

// The filter of a kind's open dialog, as the dialog takes it: each readable row's title with
// its pattern ("Bruker Format (*.dif *.DIF)"), joined by ";;". Peak lists and profiles come
// from instruments, which write upper-case names: their patterns take both cases.
std::string open_dialog_filter(FileKind kind);
// Which save dialog: the peak-measuring window spells some titles its own way.
enum class SaveDialog { main_window, peak_window };
// The filter of a save dialog that offers the given kinds: their rows' save titles in table
// order, joined by ";;".
std::string save_dialog_filter(std::initializer_list<FileKind> kinds, SaveDialog dialog = SaveDialog::main_window);

// The row a file is read with: its menu kind by reading_kind. RangeError when none.
const FileFormat& reading_format(FileKind kind, std::string_view path, int command_kind);

// Reads `path` with the row's reader and puts what it read into the working data; false,
// with the refusal shown and nothing changed, when the file was refused. RangeError for a
// row that has no reader.
bool load_file(const FileFormat& format, const std::filesystem::path& path);

}  // namespace torvan
