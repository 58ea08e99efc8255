// FNV-1a (64-bit) over words: a cheap fingerprint that tells whether data in memory is still
// the data it was taken of. Kept in memory only; no file holds one.
#pragma once
#include <cstdint>

namespace torvan {

class Fingerprint {
public:
    void mix(uint64_t word) {
        h_ ^= word;
        h_ *= 1099511628211ull;
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

}  // namespace torvan
