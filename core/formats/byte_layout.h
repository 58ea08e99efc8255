// The fields of a binary layout, each named once beside its offset: the format's reader
// takes them from a file's bytes (through ByteView) and its writer puts them into a new
// file's bytes (through LayoutWriter), so both follow the one table.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "file_input.h"

namespace torvan {

// A little-endian value of type T at `offset` (of the file, or of a record with at()).
template <typename T>
struct Field {
    std::size_t offset;
    // The same field in the record or block that starts at `base`.
    constexpr Field at(std::size_t base) const { return {base + offset}; }
};

// `size` bytes of text at `offset`.
struct TextField {
    std::size_t offset;
    std::size_t size;
};

// A field read from a file; refuses the file when it ends before the field.
template <typename T>
T get(const ByteView& file, Field<T> field) {
    return load_le<T>(file.span(field.offset, sizeof(T)).data());
}
inline std::string get(const ByteView& file, TextField field) { return file.text(field.offset, field.size); }

// A file's bytes built at the layout's offsets; a byte that no field sets keeps the fill.
class LayoutWriter {
public:
    LayoutWriter(std::size_t size, uint8_t fill) : b_(size, fill) {}
    template <typename T>
    void put(Field<T> field, T value) {
        static_assert(std::endian::native == std::endian::little, "writers assume a little-endian host");
        grow(field.offset + sizeof value);
        std::memcpy(b_.data() + field.offset, &value, sizeof value);
    }
    // The text cut to the field, the rest of the field blank.
    void put(TextField field, std::string_view text) {
        grow(field.offset + field.size);
        std::memset(b_.data() + field.offset, ' ', field.size);
        std::memcpy(b_.data() + field.offset, text.data(), std::min(text.size(), field.size));
    }
    const std::vector<uint8_t>& bytes() const { return b_; }

private:
    void grow(std::size_t n) {
        if (b_.size() < n) b_.resize(n, 0);
    }
    std::vector<uint8_t> b_;
};

}  // namespace torvan
