// Values stored as 32-bit floats must really be rounded to float, also when the compiler sees
// two such stores side by side (GCC 12 at -O2 dropped the rounding there; the build keeps the
// vectorizer pass that did it off).
#include <gtest/gtest.h>

namespace {

[[gnu::noinline]] void store_pair_as_float(double* out, double a, double b) {
    out[0] = static_cast<float>(a);
    out[1] = static_cast<float>(b);
}

TEST(FloatStorage, AdjacentStoresAreRoundedToFloat) {
    double out[2];
    volatile double a = 10.1, b = 20.2;  // not known to the compiler
    store_pair_as_float(out, a, b);
    EXPECT_EQ(out[0], 10.100000381469727);
    EXPECT_EQ(out[1], 20.200000762939453);
}

}  // namespace
