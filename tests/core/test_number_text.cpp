/*
 * Checks the routines that turn text into numbers and numbers into text. Reading is covered by
 * tables of text, expected values and error codes; writing by field layouts, with format_fixed
 * matched character for character against std::to_chars. The reading table runs a second time
 * under a decimal-comma locale, and the rounding helpers are checked for half-to-even results and
 * the errors they throw.
 */
#include <charconv>
#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "number_text.h"
#include "test_support.h"

namespace torvan {
namespace {

struct RealCase {
    const char* text;
    double value;
    int error;
};

// A nonzero error is mostly the 1-based position of the first rejected character, and the value
// keeps the valid part before it: "1.2.3" stops at the second point, position 4, with 1.2, and
// "1e" at position 3, one past its end. An overflowing "1e999" gives 1 and 0, while "1e-999"
// underflows to 0 with no error.
const RealCase kRealCases[] = {
    {"3", 3, 0},          {"  3", 3, 0},        {"+2", 2, 0},           {"-2.25", -2.25, 0},
    {".5", 0.5, 0},       {"5.", 5, 0},         {"0.5", 0.5, 0},        {"-.5", -0.5, 0},
    {"-1e-3", -1e-3, 0},  {"2.5E+2", 250, 0},   {"1.5418", 1.5418, 0},  {"  12.34567E-01", 1.234567, 0},
    {"", 0, 1},           {"   ", 0, 4},        {"1,5", 1, 2},          {"1.5 ", 1.5, 4},
    {"inf", 0, 1},        {"nan", 0, 1},        {"-inf", 0, 2},         {"0x10", 0, 2},
    {"abc", 0, 1},        {".", 0, 1},          {"-", 0, 2},            {"1e", 1, 3},
    {"1e+", 1, 4},        {"1.2.3", 1.2, 4},    {"12x", 12, 3},         {"\t1", 0, 1},
    {"1e999", 0, 1},      {"1e-999", 0, 0},
};

TEST(ConvertReal, FollowsTheNumberGrammar) {
    for (const auto& c : kRealCases) {
        double v = -99;
        EXPECT_EQ(convert_real(c.text, v), c.error) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
    }
}

TEST(ConvertReal, IgnoresADecimalCommaLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"};
    const char* set = nullptr;
    // Locale names differ between systems, so several spellings are tried and the first one
    // setlocale accepts is kept.
    for (const char* n : names)
        if ((set = std::setlocale(LC_ALL, n))) break;
    if (!set) GTEST_SKIP() << "no decimal-comma locale installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    for (const auto& c : kRealCases) {
        double v = -99;
        EXPECT_EQ(convert_real(c.text, v), c.error) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(format_fixed(1.5, 6, 3), " 1.500");
    std::setlocale(LC_ALL, "C");
}

TEST(ConvertInt, KeepsTheLeadingDigitsOfAPartialNumber) {
    struct Case { const char* text; int32_t value; int error; };
    // Partial numbers keep their leading digits as in convert_real: "2147483648" overflows at its
    // tenth digit, so the error is 10 and the value keeps the nine digits before it, 214748364.
    const Case cases[] = {
        {"7", 7, 0},   {" -12", -12, 0}, {"+3", 3, 0},  {"12x", 12, 3}, {"1.5", 1, 2},
        {"", 0, 1},    {"-", 0, 2},      {"x", 0, 1},   {"2147483647", 2147483647, 0},
        {"-2147483648", -2147483647 - 1, 0},            {"2147483648", 214748364, 10},
    };
    for (const auto& c : cases) {
        int32_t v = -99;
        EXPECT_EQ(convert_int(c.text, v), c.error) << '"' << c.text << '"';
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
}

TEST(FixNumberText, CompletesDigitsAroundThePoint) {
    struct Case { const char* in; const char* out; };
    // Blanks inside the number become zeros, and a point gets a digit after it, plus one before it
    // after a sign or blank: "12 .5" gives "120.5", "-." gives "-0.0". Text that is not a number
    // stays as it is.
    const Case cases[] = {
        {"", "0"},          {".", ".0"},      {"-.", "-0.0"},   {" .", "0.0"},  {"12 .5", "120.5"},
        {"1.5", "1.5"},     {".5", ".5"},     {"5.", "5.0"},    {"5. ", "5.0"}, {"- .5", "-0.5"},
        {"-.5", "-0.5"},    {" .5", "0.5"},   {"abc", "abc"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        fix_number_text(s);
        EXPECT_EQ(s, c.out) << '"' << c.in << '"';
    }
}

TEST(ReadHklText, TakesThreeBlankSeparatedIntegers) {
    struct Case { const char* text; int32_t h, k, l; };
    // One number is taken as l and two as h and l, with the missing index 0; a fourth number is
    // ignored, and "1x" still gives its leading 1.
    const Case cases[] = {
        {"1 2 3", 1, 2, 3}, {"  -1   0  2", -1, 0, 2}, {"", 0, 0, 0},      {"7", 0, 0, 7},
        {"3 4", 3, 0, 4},   {"1x 2 3", 1, 2, 3},       {"1 2 3 4", 1, 2, 3},
    };
    for (const auto& c : cases) {
        int32_t h = -9, k = -9, l = -9;
        read_hkl_text(c.text, h, k, l);
        EXPECT_EQ(h, c.h) << '"' << c.text << '"';
        EXPECT_EQ(k, c.k) << '"' << c.text << '"';
        EXPECT_EQ(l, c.l) << '"' << c.text << '"';
    }
}

TEST(SplitReals, SplitsAtBlanksAndCommas) {
    struct Case { const char* line; int count; int error; std::vector<double> values; };
    // At most ten values are stored and counted. A failing token leaves 0 in its slot, and the
    // error reports only the last token's conversion: "1 x 2" gives error 0, "1 2 x" gives error
    // 1.
    const Case cases[] = {
        {"1.5, 2.5,,3", 3, 0, {1.5, 2.5, 3}},
        {"  10 20  30  ", 3, 0, {10, 20, 30}},
        {"1 2 3 4 5 6 7 8 9 10 11 12", 10, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"1 x 2", 3, 0, {1, 0, 2}},
        {"1 2 x", 3, 1, {1, 2}},
        // A tab does not separate: "1<tab>2" fails (its leading digits give 1), the last token converts.
        {"1\t2 3", 2, 0, {1, 3}},
        {"\t5 6\r", 2, 0, {5, 6}},
    };
    for (const auto& c : cases) {
        List1<double, 10> v;
        int32_t count = -1, error = -1;
        split_reals(c.line, v, count, error);
        EXPECT_EQ(count, c.count) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(v[static_cast<long>(i) + 1], c.values[i]) << c.line;
    }
}

TEST(SplitReals, ABlankLineLeavesValuesAndErrorAlone) {
    List1<double, 10> v;
    v[1] = 42;
    int32_t count = -1, error = 77;
    split_reals("   \t ", v, count, error);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(error, 77);
    EXPECT_EQ(v[1], 42);
}

TEST(FormatFixed, RightAlignsAndGrowsTheField) {
    struct Case { double v; int width, decimals; const char* out; };
    // The width is a minimum: 12345.678 needs 8 characters and takes them. Exact halves round to
    // even, 0.125 to "0.12" and 0.375 to "0.38", and a tiny negative keeps its sign as " -0.00".
    const Case cases[] = {
        {0.1, 6, 3, " 0.100"},     {1.5418, 8, 5, " 1.54180"}, {-2.5, 6, 1, "  -2.5"},
        {12345.678, 4, 2, "12345.68"}, {3, 0, 0, "3"},         {0.125, 0, 2, "0.12"},
        {0.375, 0, 2, "0.38"},     {2.5, 3, 0, "  2"},         {3.5, 3, 0, "  4"},
        {-0.0001, 6, 2, " -0.00"}, {100, 5, 1, "100.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_fixed(c.v, c.width, c.decimals), c.out) << c.v;
}

// Every number of every list goes through format_fixed: its text is to_chars' own, exact
// halves, the values nearest a half, the sign of zero and the largest values included.
TEST(FormatFixed, WritesWhatToCharsWrites) {
    const auto reference = [](double v, int decimals) {
        char buf[400];
        // to_chars in fixed form gives correctly rounded text with no locale involved; 400
        // characters hold the largest value tested with 10 decimals.
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        return std::string(buf, r.ptr);
    };
    std::vector<double> values = {0.0,    -0.0,        0.5,        -2.5,          1e-300,
                                  5e-324, 0x1p63,      -0x1p63,    std::nextafter(0x1p63, 0.0),
                                  1e20,   9.999999995, 0.99999999995, 123456789.987654321};
    for (int n = 1; n <= 40; ++n)  // exact halves at every decimal count asked for
        for (int k = 1; k < 40; k += 2) values.push_back(std::ldexp(k, -n));
    for (int d = 0; d <= 9; ++d)  // the doubles nearest a decimal half, and their neighbours
        for (int k = 0; k < 50; ++k) {
            // For d = 2 and k = 1 this is 7919.5 / 100 = 79.195, which no double holds exactly;
            // the neighbours on either side show which way each one rounds.
            const double half = (k * 7919 + 0.5) / std::pow(10.0, d);
            values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)});
        }
    // The fixed seed gives the same 100000 values on every run; exponents from -45 to 70 span
    // magnitudes of about 3e-14 to 2e21.
    std::mt19937_64 bits(20261217);
    for (int i = 0; i < 100000; ++i)  // any magnitude a list or file holds
        values.push_back(std::ldexp(std::uniform_real_distribution<double>(1, 2)(bits),
                                    std::uniform_int_distribution<int>(-45, 70)(bits)));
    for (double v : values)
        for (double signed_v : {v, -v})
            for (int d = 0; d <= 10; ++d)
                ASSERT_EQ(format_fixed(signed_v, 0, d), reference(signed_v, d)) << signed_v << " at " << d;
}

// What the windows' lists show: the sign goes only where the number shown is zero.
TEST(FormatShown, AValueThatRoundsToZeroHasNoSign) {
    struct Case { double v; int width, decimals; const char* out; };
    // -0.0004 at 3 decimals shows as 0.000 with no sign, while -0.0006 rounds to -0.001 and keeps
    // its sign.
    const Case cases[] = {
        {-0.0004, 8, 3, "   0.000"}, {-0.0, 8, 3, "   0.000"},  {-0.00004, 8, 4, "  0.0000"},
        {-0.0001, 0, 3, "0.000"},    {-0.4, 0, 0, "0"},          {-0.0006, 8, 3, "  -0.001"},
        {-0.01, 8, 3, "  -0.010"},   {-10.0001, 8, 3, " -10.000"}, {0.0004, 8, 3, "   0.000"},
        {-1234.5, 3, 1, "-1234.5"},  {12.345, 8, 3, "  12.345"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_shown(c.v, c.width, c.decimals), c.out) << c.v;
    EXPECT_EQ(format_fixed(-0.0004, 8, 3), "  -0.000");  // files keep the sign they always had
}

// A value halved or doubled into another unit reads back as it is: the decimals asked for
// when they hold it, more when they do not.
TEST(FormatExact, AddsTheDecimalsTheValueNeeds) {
    struct Case { double v; int width, decimals; const char* out; };
    // When the decimals asked for do not hold the value, more are written until the text reads
    // back exactly: 0.0625 at 3 decimals becomes "0.0625", and 0.1 + 0.2 needs 17.
    const Case cases[] = {
        {0.04, 6, 3, " 0.040"},       {0.0625, 6, 3, "0.0625"},           {0.049990, 8, 6, "0.049990"},
        {0.0499905, 8, 6, "0.0499905"}, {-0.0000005, 8, 6, "-0.0000005"}, {0.1 / 2, 6, 3, " 0.050"},
        {5e7, 6, 3, "50000000.000"},  {12.5, 8, 6, "12.500000"},         {0.1 + 0.2, 6, 3, "0.30000000000000004"},
        {-2.25, 8, 6, "-2.250000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_exact(c.v, c.width, c.decimals), c.out) << c.v;
        double back = 0;
        EXPECT_EQ(convert_real(format_exact(c.v, c.width, c.decimals), back), 0);
        EXPECT_EQ(back, c.v);
    }
    // No number: as format_fixed writes it.
    EXPECT_EQ(format_exact(INFINITY, 6, 3), format_fixed(INFINITY, 6, 3));
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case { double x; double r; };
    const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, -0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& c : cases) EXPECT_EQ(round_half_even(c.x), c.r) << c.x;
    // round_to_int also sends halves to the even neighbour, 4.5 to 4 and -3.5 to -4; NaN and
    // infinity throw ArithmeticError, and 3e9, beyond int32, throws RangeError.
    EXPECT_EQ(round_to_int(4.5), 4);
    EXPECT_EQ(round_to_int(-3.5), -4);
    EXPECT_THROW(round_to_int(std::nan("")), ArithmeticError);
    EXPECT_THROW(round_to_int(INFINITY), ArithmeticError);
    EXPECT_THROW(round_to_int(3e9), RangeError);
}

}  // namespace
}  // namespace torvan
