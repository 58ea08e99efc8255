#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "report_fields.h"

namespace torvan::engine {
namespace {

std::string real_field(double value, int width, int decimals) {
    std::string out = "|";
    append_real(out, value, width, decimals);
    return out.substr(1);  // appends, leaving what was there
}

std::string int_field(long long value, int width) {
    std::string out;
    append_int(out, value, width);
    return out;
}

struct RealCase {
    double value;
    int width, decimals;
    const char* text;
};

TEST(ReportFields, RealFieldsFollowTheFixedLayout) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const RealCase cases[] = {
        {0.1, 7, 5, "0.10000"},        // fills the field exactly
        {-0.1, 7, 5, "-.10000"},       // no room for the zero before the point
        {0.00174533, 7, 5, "0.00175"},
        {12.0, 7, 5, "*******"},       // too wide even without the zero
        {-1.0, 7, 5, "*******"},
        {1.0e6, 9, 3, "*********"},
        {99999.9994, 9, 3, "99999.999"},
        {1000.0, 8, 4, "********"},
        {4.15689, 8, 4, "  4.1569"},
        {1.0, 5, 0, "   1."},          // d = 0 still writes the point
        {0.0, 5, 0, "   0."},
        {-1.0, 6, 0, "   -1."},
        {89.996, 7, 2, "  90.00"},
        {-0.0002, 7, 3, " -0.000"},
        {-0.0, 6, 3, "-0.000"},
        {-0.0, 5, 3, "-.000"},
        {0.0625, 6, 3, " 0.062"},      // exact halves go to the even neighbour
        {0.1875, 6, 3, " 0.188"},
        {2.5, 5, 0, "   2."},
        {3.5, 5, 0, "   4."},
        {0.0005, 6, 3, " 0.001"},      // just above the half: 0.0005 is not exact in binary
        {1e-300, 7, 5, "0.00000"},
        {5e-324, 7, 5, "0.00000"},     // the smallest subnormal
        {9.9995, 6, 3, " 9.999"},      // 9.99949999... in binary
        {-9.9996, 6, 3, "******"},     // rounds to -10.000, one too wide
        {123456789012.5, 14, 0, " 123456789012."},
        {1.0e15, 20, 2, " 1000000000000000.00"},  // beyond the exact integer path
        {0.5, 12, 9, " 0.500000000"},
        {0.5, 10, 6, "  0.500000"},
        {nan, 7, 3, "*******"},
        {inf, 8, 4, "********"},
        {-inf, 5, 0, "*****"},
    };
    for (const RealCase& c : cases)
        EXPECT_EQ(real_field(c.value, c.width, c.decimals), c.text) << c.value << " F" << c.width << "." << c.decimals;
}

// Any value in any field of the report reads as the C library's fixed notation would
// write it, rounded from the exact binary value.
TEST(ReportFields, RealFieldsAgreeWithExactFixedNotation) {
    std::mt19937_64 gen(2024);
    const int fields[][2] = {{7, 5}, {9, 5}, {8, 4}, {7, 2}, {9, 3}, {7, 3}, {10, 6}, {5, 0}, {6, 0}};
    for (int trial = 0; trial < 20000; ++trial) {
        // Random magnitudes from 1e-9 to 1e9, and numbers on a decimal half of the field.
        const uint64_t r = gen();
        double v = std::ldexp(double(r >> 11), -53) * std::pow(10.0, double(int(r % 19) - 9));
        const auto [width, decimals] = fields[trial % 9];
        if (trial % 3 == 0) v = (double(r % 2000001) + 0.5) / std::pow(10.0, decimals);
        if (r & 1) v = -v;
        char buf[128];
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        std::string want(buf, res.ptr);
        if (decimals == 0) want += '.';
        if (int(want.size()) > width && want.rfind("0.", 0) == 0) want.erase(0, 1);
        if (int(want.size()) > width && want.rfind("-0.", 0) == 0) want.erase(1, 1);
        want = int(want.size()) > width ? std::string(std::size_t(width), '*') : std::string(std::size_t(width) - want.size(), ' ') + want;
        ASSERT_EQ(real_field(v, width, decimals), want) << v << " F" << width << "." << decimals;
    }
}

TEST(ReportFields, IntegerFieldsRightAlignOrFillWithAsterisks) {
    EXPECT_EQ(int_field(10, 5), "   10");
    EXPECT_EQ(int_field(500, 5), "  500");
    EXPECT_EQ(int_field(-12, 3), "-12");
    EXPECT_EQ(int_field(-123, 3), "***");
    EXPECT_EQ(int_field(123456, 5), "*****");
}

}  // namespace
}  // namespace torvan::engine
