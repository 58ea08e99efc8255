// Fixed-capacity list indexed from 1, as every list of the working data is.
// The count lives beside the list as its own field; entries above it keep
// whatever was stored there last.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "errors.h"

namespace torvan {
namespace detail {

// Lists above this size live on the heap, so that a file reader can hand the lists it
// filled to the working data by a swap instead of copying them (a profile's two lists
// are 240 KB).
constexpr std::size_t kHeapListBytes = 64 * 1024;

template <typename T, std::size_t N, bool OnHeap>
class ListStorage {
public:
    T* data() { return a_.data(); }
    const T* data() const { return a_.data(); }
    bool operator==(const ListStorage&) const = default;

private:
    std::array<T, N> a_{};
};

template <typename T, std::size_t N>
class ListStorage<T, N, true> {
    static_assert(std::is_trivially_copyable_v<T>, "a heap list holds plain numbers");

public:
    ListStorage() : p_(allocate()) {}
    ListStorage(const ListStorage& o) : p_(allocate()) { copy_from(o); }
    // The source is left without storage; a list moved from is only assigned or destroyed.
    ListStorage(ListStorage&& o) noexcept : p_(std::move(o.p_)) {}
    ListStorage& operator=(const ListStorage& o) {
        if (this != &o) {
            if (!p_) p_.reset(allocate());
            copy_from(o);
        }
        return *this;
    }
    ListStorage& operator=(ListStorage&& o) noexcept {
        p_.swap(o.p_);
        return *this;
    }

    T* data() { return p_.get(); }
    const T* data() const { return p_.get(); }
    bool operator==(const ListStorage& o) const {
        if (!p_ || !o.p_) return !p_ == !o.p_;
        return std::equal(p_.get(), p_.get() + N, o.p_.get());
    }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    // calloc: zero pages that nothing has touched cost nothing until they are written.
    static T* allocate() {
        void* p = std::calloc(N, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void copy_from(const ListStorage& o) {
        if (o.p_)
            std::memcpy(p_.get(), o.p_.get(), sizeof(T) * N);
        else
            std::memset(static_cast<void*>(p_.get()), 0, sizeof(T) * N);
    }
    std::unique_ptr<T, Free> p_;
};

}  // namespace detail

template <typename T, std::size_t N>
class List1 {
public:
    static constexpr std::size_t capacity = N;

    T& operator[](long i) { return data()[checked(i)]; }
    const T& operator[](long i) const { return data()[checked(i)]; }
    T& at(long i) { return data()[checked(i)]; }
    const T& at(long i) const { return data()[checked(i)]; }

    void fill(const T& v) { std::fill(data(), data() + N, v); }
    T* data() { return held(s_.data()); }
    const T* data() const { return held(s_.data()); }
    void swap(List1& o) noexcept { std::swap(s_, o.s_); }

    bool operator==(const List1&) const = default;

private:
    static std::size_t checked(long i) {
        if (i < 1 || i > static_cast<long>(N))
            throw RangeError("Range check error: index " + std::to_string(i) + " outside 1.." +
                             std::to_string(N));
        return static_cast<std::size_t>(i - 1);
    }
    template <typename P>
    static P* held(P* p) {
        if (!p) throw RangeError("Range check error: a list that was handed over");
        return p;
    }
    detail::ListStorage<T, N, (sizeof(T) * N > detail::kHeapListBytes)> s_;
};

}  // namespace torvan
