// Input layer shared by every file reader: whole-file bytes with checked little-endian
// reads at explicit offsets, and text lines whatever their line ends. Writers of text
// files end lines with CR LF.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

// Largest file any reader takes in (the biggest valid one is a few megabytes).
constexpr std::uintmax_t kMaxInputFileBytes = 64u * 1024u * 1024u;

// The bytes of a file. Every read checks its range and throws IoError past the end,
// so a short file fails cleanly wherever it is cut.
class ByteFile {
public:
    // Throws IoError when the file cannot be opened or read, or is larger than `max_bytes`.
    static ByteFile load(const std::filesystem::path& path, std::uintmax_t max_bytes = kMaxInputFileBytes);
    explicit ByteFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::size_t size() const { return bytes_.size(); }
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    uint8_t u8(std::size_t off) const;
    int16_t i16(std::size_t off) const;
    uint16_t u16(std::size_t off) const;
    int32_t i32(std::size_t off) const;
    uint32_t u32(std::size_t off) const;
    float f32(std::size_t off) const;
    double f64(std::size_t off) const;
    // `count` raw bytes as a text (NUL bytes kept; callers strip what their format needs).
    std::string text(std::size_t off, std::size_t count) const;

private:
    void require(std::size_t off, std::size_t count) const;
    std::vector<uint8_t> bytes_;
};

// Splits text into lines at CR LF, LF or CR; a final line end adds no empty line.
std::vector<std::string> split_lines(std::string_view text);
// The lines of a text file; IoError when it cannot be opened or is too large.
std::vector<std::string> read_text_lines(const std::filesystem::path& path,
                                         std::uintmax_t max_bytes = kMaxInputFileBytes);

// Writes a text file line by line with CR LF; IoError when it cannot be written.
class TextFileWriter {
public:
    explicit TextFileWriter(const std::filesystem::path& path);
    void line(std::string_view text);
    void close();  // flushes and reports a failed write

private:
    std::filesystem::path path_;
    std::ofstream out_;
};

// Little-endian encoders for the binary writers.
void put_i16(std::vector<uint8_t>& out, int16_t v);
void put_u16(std::vector<uint8_t>& out, uint16_t v);
void put_i32(std::vector<uint8_t>& out, int32_t v);
void put_u32(std::vector<uint8_t>& out, uint32_t v);
void put_f32(std::vector<uint8_t>& out, float v);
void put_f64(std::vector<uint8_t>& out, double v);
void put_text(std::vector<uint8_t>& out, std::string_view text);
// Writes the bytes to a file; IoError when it cannot be written.
void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace torvan
