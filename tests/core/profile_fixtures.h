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

#include "byte_image.h"

namespace torvan::test {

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
