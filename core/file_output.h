// What the file writers share: the file replaced only once complete, text lines ended by
// CR LF, and little-endian encoders for the binary layouts. Every failure to create or write
// a file is an IoError.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace torvan {

// What a write does with a symbolic link of the target's name.
enum class Links {
    write_through,  // the file the link names is replaced; the link stays (the user's own files)
    replace,        // the link itself is replaced by the new file; its target is never touched
};

// A file being written. The bytes go to a temporary file beside the target, which takes the
// target's name (and an existing file's permissions) only once it is complete: a failed or
// abandoned write leaves an existing file of that name whole.
class PendingFile {
public:
    // IoError when it cannot be made
    explicit PendingFile(const std::filesystem::path& target, Links links = Links::write_through);
    ~PendingFile();  // removes the temporary file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    std::ofstream& stream() { return out_; }
    const std::filesystem::path& target() const { return target_; }
    // Closes the temporary file and puts it in the target's place; IoError when that fails.
    void commit();

private:
    std::filesystem::path target_;  // with write_through, a symbolic link's own target
    std::filesystem::path temp_;
    std::ofstream out_;
    bool committed_ = false;
};

// Writes a text file line by line with CR LF.
class TextFileWriter {
public:
    explicit TextFileWriter(const std::filesystem::path& path, Links links = Links::write_through);
    void line(std::string_view text);
    void close();  // flushes, reports a failed write, and puts the file in place

private:
    std::filesystem::path path_;
    PendingFile file_;
};

// Writes the bytes to a file (through a PendingFile).
void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace torvan
