// Hand-built binary fixtures at literal offsets, and xylib as the reference reader.
#pragma once
#include <xylib/xylib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace torvan::test {

// A byte image that grows to whatever offset is written.
class Bytes {
public:
    explicit Bytes(std::size_t size = 0, uint8_t fill = 0) : b_(size, fill) {}
    template <typename T>
    Bytes& put(std::size_t off, T v) {
        grow(off + sizeof v);
        std::memcpy(b_.data() + off, &v, sizeof v);
        return *this;
    }
    Bytes& text(std::size_t off, const std::string& s) {
        grow(off + s.size());
        std::memcpy(b_.data() + off, s.data(), s.size());
        return *this;
    }
    Bytes& i16(std::size_t off, int16_t v) { return put(off, v); }
    Bytes& i32(std::size_t off, int32_t v) { return put(off, v); }
    Bytes& f32(std::size_t off, float v) { return put(off, v); }
    Bytes& f64(std::size_t off, double v) { return put(off, v); }
    Bytes& u8(std::size_t off, uint8_t v) { return put(off, v); }
    void resize(std::size_t n) { b_.resize(n); }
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

inline void save_text(const std::filesystem::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

inline std::string load_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first block of a file as xylib reads it: x and y of every point.
struct XyBlock {
    std::vector<double> x, y;
    double step = 0;
};

inline XyBlock xylib_read(const std::filesystem::path& p, const char* format) {
    std::unique_ptr<xylib::DataSet> ds(xylib::load_file(p.string(), format));
    const xylib::Block* b = ds->get_block(0);
    XyBlock r;
    const int n = b->get_point_count();
    r.step = b->get_column(1).get_step();
    for (int i = 0; i < n; ++i) {
        r.x.push_back(b->get_column(1).get_value(i));
        r.y.push_back(b->get_column(2).get_value(i));
    }
    return r;
}

}  // namespace torvan::test
