// What every file reader shares: its answer (the value it read, or why it refused the file),
// a file's bytes, and checked little-endian reads at explicit offsets.
//
// A reader is a pure function: it turns a file's bytes into a value and touches nothing
// else. Inside, it calls refuse() (or lets a checked read fail) wherever the file cannot be
// taken; reader_answer() turns that into the refusal the caller gets.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "errors.h"
#include "file_names.h"

namespace torvan {

// The bytes a reader is given.
using Bytes = std::span<const uint8_t>;

// Why a file was not taken, or a command refused: the text of the error box.
struct Refusal {
    std::string message;
    // Where the refused file's name belongs in the message, for a reader that names the file:
    // a reader sees only the bytes, so read_file() puts the name there (see refuse_naming_file).
    std::size_t file_name_at = std::string::npos;
    // Puts `name` where the message names the file; nothing for a message that does not.
    void name_file(std::string_view name) {
        if (file_name_at > message.size()) return;
        message.insert(file_name_at, name);
        file_name_at = std::string::npos;
    }
};

// A command's answer: what it did, and its refusal when it refused (nothing changed then);
// the command layer shows the refusal.
template <typename Done>
struct CommandResult {
    Done done{};
    std::optional<Refusal> refusal;
};

// The answer of a reader: the value it read, or its refusal.
template <typename T>
class ReadResult {
public:
    ReadResult(T value) : v_(std::move(value)) {}         // NOLINT: a reader returns its value
    ReadResult(Refusal refusal) : v_(std::move(refusal)) {}  // NOLINT: ...or its refusal
    bool accepted() const { return v_.index() == 0; }
    explicit operator bool() const { return accepted(); }
    // The value of an accepted file (std::bad_variant_access on a refusal).
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    // The message of a refused file (std::bad_variant_access on an accepted one).
    const std::string& refusal() const { return std::get<1>(v_).message; }
    Refusal& refused() { return std::get<1>(v_); }

private:
    std::variant<T, Refusal> v_;
};

// Thrown inside a reader to refuse the file; never leaves the reader.
struct FileRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
    std::size_t file_name_at = std::string::npos;
};
[[noreturn]] inline void refuse(const std::string& message) { throw FileRefused(message); }
// Refuses with a message that names the file between `before` and `after`
// ("No cell in " + name + ": ..."); read_file() puts the name in.
[[noreturn]] inline void refuse_naming_file(const std::string& before, const std::string& after) {
    FileRefused refused(before + after);
    refused.file_name_at = before.size();
    throw refused;
}

// Runs `read` (which returns the value or calls refuse()) and gives its answer.
template <typename Read>
auto reader_answer(Read&& read) -> ReadResult<decltype(read())> {
    try {
        return read();
    } catch (const FileRefused& e) {
        return Refusal{e.what(), e.file_name_at};
    }
}

// Largest file any reader takes in (the biggest valid one is a few megabytes).
constexpr std::uintmax_t kMaxInputFileBytes = 64u * 1024u * 1024u;

// The whole content of a file, read into memory once.
class FileBytes {
public:
    // IoError when the file cannot be opened or read, is no regular file, or is larger
    // than `max_bytes`.
    static FileBytes load(const std::filesystem::path& path, std::uintmax_t max_bytes = kMaxInputFileBytes);
    Bytes bytes() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    std::size_t size_ = 0;
};

// The file at `path` read by `reader`; a file that cannot be read is refused with the reason.
// A refusal that names the file gets the name of `path` (without its folder).
template <typename T>
ReadResult<T> read_file(const std::filesystem::path& path, ReadResult<T> (*reader)(Bytes));

// Checked little-endian reads of a reader's bytes: a read past the end refuses the file,
// so a short file fails cleanly wherever it is cut.
class ByteView {
public:
    explicit ByteView(Bytes bytes) : b_(bytes) {}

    std::size_t size() const { return b_.size(); }
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= b_.size() && count <= b_.size() - offset;
    }
    // `count` bytes from `offset`, refused when the file ends before them.
    Bytes span(std::size_t offset, std::size_t count) const;

    // `count` raw bytes as a text (NUL bytes kept; callers strip what their format needs).
    std::string text(std::size_t off, std::size_t count) const;

private:
    Bytes b_;
};

// The text of a reader's bytes, unchanged.
inline std::string_view as_text(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Little-endian loads without a check, for inner loops over a range checked before.
template <typename T>
T load_le(const uint8_t* p) {
    static_assert(std::endian::native == std::endian::little, "readers assume a little-endian host");
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
ReadResult<T> read_file(const std::filesystem::path& path, ReadResult<T> (*reader)(Bytes)) {
    FileBytes file;
    try {
        file = FileBytes::load(path);
    } catch (const IoError& e) {
        return Refusal{e.what()};
    }
    ReadResult<T> read = reader(file.bytes());
    if (!read) read.refused().name_file(file_part(path.string()));
    return read;
}

}  // namespace torvan
