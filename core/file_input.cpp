#include "file_input.h"

#include <bit>
#include <cstring>
#include <system_error>

#include "errors.h"

namespace torvan {
namespace {

static_assert(std::endian::native == std::endian::little, "readers assume a little-endian host");

std::string name_of(const std::filesystem::path& p) { return p.filename().string(); }

std::vector<uint8_t> read_all(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw IoError("File not found: " + path.string());
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw IoError("Cannot read " + path.string());
    if (size > max_bytes) throw IoError("File too large: " + name_of(path));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IoError("Cannot open " + path.string());
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw IoError("Cannot read " + path.string());
    return bytes;
}

}  // namespace

ByteFile ByteFile::load(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    return ByteFile(read_all(path, max_bytes));
}

void ByteFile::require(std::size_t off, std::size_t count) const {
    if (!has(off, count))
        throw IoError("Read beyond end of file (offset " + std::to_string(off) + ", file of " +
                      std::to_string(bytes_.size()) + " bytes)");
}

uint8_t ByteFile::u8(std::size_t off) const {
    require(off, 1);
    return bytes_[off];
}

template <typename T>
static T load_le(const std::vector<uint8_t>& b, std::size_t off) {
    T v;
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}

int16_t ByteFile::i16(std::size_t off) const { require(off, 2); return load_le<int16_t>(bytes_, off); }
uint16_t ByteFile::u16(std::size_t off) const { require(off, 2); return load_le<uint16_t>(bytes_, off); }
int32_t ByteFile::i32(std::size_t off) const { require(off, 4); return load_le<int32_t>(bytes_, off); }
uint32_t ByteFile::u32(std::size_t off) const { require(off, 4); return load_le<uint32_t>(bytes_, off); }
float ByteFile::f32(std::size_t off) const { require(off, 4); return load_le<float>(bytes_, off); }
double ByteFile::f64(std::size_t off) const { require(off, 8); return load_le<double>(bytes_, off); }

std::string ByteFile::text(std::size_t off, std::size_t count) const {
    require(off, count);
    return std::string(reinterpret_cast<const char*>(bytes_.data() + off), count);
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> read_text_lines(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    const auto bytes = read_all(path, max_bytes);
    return split_lines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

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
