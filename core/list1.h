// Fixed-capacity list indexed from 1, as every list of the working data is.
// The count lives beside the list as its own field; entries above it keep
// whatever was stored there last.
#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "errors.h"

namespace torvan {

template <typename T, std::size_t N>
class List1 {
public:
    static constexpr std::size_t capacity = N;

    T& operator[](long i) { return data_[checked(i)]; }
    const T& operator[](long i) const { return data_[checked(i)]; }
    T& at(long i) { return data_[checked(i)]; }
    const T& at(long i) const { return data_[checked(i)]; }

    void fill(const T& v) { data_.fill(v); }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }

    bool operator==(const List1&) const = default;

private:
    static std::size_t checked(long i) {
        if (i < 1 || i > static_cast<long>(N))
            throw RangeError("Range check error: index " + std::to_string(i) + " outside 1.." +
                             std::to_string(N));
        return static_cast<std::size_t>(i - 1);
    }
    std::array<T, N> data_{};
};

}  // namespace torvan
