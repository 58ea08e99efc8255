// A file image written at explicit offsets, so fixtures follow the published byte
// layouts rather than the readers' own constants.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace torvan::test {

// Grows to whatever offset is written; the gaps are zero bytes.
class ByteImage {
public:
    explicit ByteImage(std::size_t size = 0, uint8_t fill = 0) : b_(size, fill) {}
    template <typename T>
    ByteImage& put(std::size_t off, T v) {
        grow(off + sizeof v);
        std::memcpy(b_.data() + off, &v, sizeof v);
        return *this;
    }
    ByteImage& u8(std::size_t off, uint8_t v) { return put(off, v); }
    ByteImage& i16(std::size_t off, int16_t v) { return put(off, v); }
    ByteImage& u16(std::size_t off, uint16_t v) { return put(off, v); }
    ByteImage& i32(std::size_t off, int32_t v) { return put(off, v); }
    ByteImage& f32(std::size_t off, float v) { return put(off, v); }
    ByteImage& f64(std::size_t off, double v) { return put(off, v); }
    ByteImage& text(std::size_t off, std::string_view s) {
        grow(off + s.size());
        std::memcpy(b_.data() + off, s.data(), s.size());
        return *this;
    }
    ByteImage& resize(std::size_t n) {
        b_.resize(n);
        return *this;
    }
    std::size_t size() const { return b_.size(); }
    const std::vector<uint8_t>& bytes() const { return b_; }
    void save(const std::filesystem::path& p) const {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b_.data()), static_cast<std::streamsize>(b_.size()));
    }

private:
    void grow(std::size_t n) {
        if (b_.size() < n) b_.resize(n, 0);
    }
    std::vector<uint8_t> b_;
};

}  // namespace torvan::test
