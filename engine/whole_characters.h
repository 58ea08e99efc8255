// Texts cut to a fixed number of bytes (the fields of binary files, the title the program
// hands to the library, the report's title line) end at a whole character: a UTF-8 sequence
// is kept whole or not at all. Bytes that are no UTF-8 (a file's own 8-bit text) count one
// character each. Shared by the program and the library.
#pragma once
#include <cstddef>
#include <string_view>

namespace torvan {

// The length of the longest start of `text` of at most `bytes` bytes that ends at a whole character.
constexpr std::size_t whole_characters(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text.size();
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // Only a cut followed by a continuation byte can split a sequence.
    if (bytes == 0 || !continuation(text[bytes])) return bytes;
    std::size_t lead = bytes;
    while (lead > 0 && bytes - lead < 3 && continuation(text[lead - 1])) --lead;
    if (lead == 0) return bytes;
    const unsigned char c = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > bytes - (lead - 1) ? lead - 1 : bytes;
}

}  // namespace torvan
