#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "report_fields.h"

namespace torvan::engine {
namespace {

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
        {0.5, 10, 6, "  0.500000"},
        {nan, 7, 3, "*******"},
        {inf, 8, 4, "********"},
        {-inf, 5, 0, "*****"},
    };
    for (const RealCase& c : cases)
        EXPECT_EQ(real_field(c.value, c.width, c.decimals), c.text) << c.value << " F" << c.width << "." << c.decimals;
}

TEST(ReportFields, IntegerFieldsRightAlignOrFillWithAsterisks) {
    EXPECT_EQ(int_field(10, 5), "   10");
    EXPECT_EQ(int_field(500, 5), "  500");
    EXPECT_EQ(int_field(-12, 3), "-12");
    EXPECT_EQ(int_field(-123, 3), "***");
    EXPECT_EQ(int_field(123456, 5), "*****");
    EXPECT_EQ(blanks(3), "   ");
}

}  // namespace
}  // namespace torvan::engine
