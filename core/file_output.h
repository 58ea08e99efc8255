// What the file writers share: text lines ended by CR LF, and little-endian encoders for the
// binary layouts. Every failure to create or write a file is an IoError.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace torvan {

// Writes a text file line by line with CR LF.
class TextFileWriter {
public:
    explicit TextFileWriter(const std::filesystem::path& path);
    void line(std::string_view text);
    void close();  // flushes and reports a failed write

private:
    std::filesystem::path path_;
    std::ofstream out_;
};

void put_i16(std::vector<uint8_t>& out, int16_t v);
void put_u16(std::vector<uint8_t>& out, uint16_t v);
void put_i32(std::vector<uint8_t>& out, int32_t v);
void put_u32(std::vector<uint8_t>& out, uint32_t v);
void put_f32(std::vector<uint8_t>& out, float v);
void put_f64(std::vector<uint8_t>& out, double v);
void put_text(std::vector<uint8_t>& out, std::string_view text);
// Writes the bytes to a file.
void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace torvan
