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

#include "errors.h"
#include "file_input.h"
#include "whole_characters.h"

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
// The size is the whole file's: a field beyond it is a fault of the layout (RangeError).
class LayoutWriter {
public:
    LayoutWriter(std::size_t size, uint8_t fill) : b_(size, fill) {}
    template <typename T>
    void put(Field<T> field, T value) {
        static_assert(std::endian::native == std::endian::little, "writers assume a little-endian host");
        std::memcpy(at(field.offset, sizeof value), &value, sizeof value);
    }
    // The text cut to the field at a whole character, the rest of the field blank.
    void put(TextField field, std::string_view text) {
        uint8_t* to = at(field.offset, field.size);
        std::memset(to, ' ', field.size);
        std::memcpy(to, text.data(), whole_characters(text, field.size));
    }
    const std::vector<uint8_t>& bytes() const { return b_; }

private:
    uint8_t* at(std::size_t offset, std::size_t count) {
        if (offset > b_.size() || count > b_.size() - offset)
            throw RangeError("Range check error: field at " + std::to_string(offset) + " beyond a file of " +
                             std::to_string(b_.size()) + " bytes");
        return b_.data() + offset;
    }
    std::vector<uint8_t> b_;
};

}  // namespace torvan
