#include "file_output.h"

#include <bit>
#include <cstring>

#include "errors.h"

namespace torvan {

TextFileWriter::TextFileWriter(const std::filesystem::path& path)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) throw IoError("Cannot create " + path.string());
}

void TextFileWriter::line(std::string_view text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.write("\r\n", 2);
    if (!out_) throw IoError("Cannot write " + path_.string());
}

void TextFileWriter::close() {
    out_.close();
    if (!out_) throw IoError("Cannot write " + path_.string());
}

template <typename T>
static void put_le(std::vector<uint8_t>& out, T v) {
    static_assert(std::endian::native == std::endian::little, "writers assume a little-endian host");
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.insert(out.end(), b, b + sizeof v);
}

void put_i16(std::vector<uint8_t>& out, int16_t v) { put_le(out, v); }
void put_u16(std::vector<uint8_t>& out, uint16_t v) { put_le(out, v); }
void put_i32(std::vector<uint8_t>& out, int32_t v) { put_le(out, v); }
void put_u32(std::vector<uint8_t>& out, uint32_t v) { put_le(out, v); }
void put_f32(std::vector<uint8_t>& out, float v) { put_le(out, v); }
void put_f64(std::vector<uint8_t>& out, double v) { put_le(out, v); }
void put_text(std::vector<uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw IoError("Cannot create " + path.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw IoError("Cannot write " + path.string());
}

}  // namespace torvan
