// Case is changed and compared on ASCII letters alone, whatever the locale: under a Turkish
// locale the C library's tolower('I') is 'I' and toupper('i') is 'i'.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "ascii_case.h"
#include "cell_entry.h"
#include "condition_text.h"
#include "file_loading.h"
#include "profile_files.h"

namespace torvan {
namespace {

// Runs the test body under tr_TR.UTF-8 and puts the locale back afterwards.
class TurkishLocale : public ::testing::Test {
protected:
    void SetUp() override {
        saved_c_ = std::setlocale(LC_ALL, nullptr);
        try {
            std::locale::global(std::locale("tr_TR.UTF-8"));  // sets the C locale too
        } catch (const std::runtime_error&) {
            GTEST_SKIP() << "the locale tr_TR.UTF-8 is not installed (Debian: locales-all)";
        }
        active_ = true;
    }
    void TearDown() override {
        if (!active_) return;
        std::locale::global(saved_cpp_);
        std::setlocale(LC_ALL, saved_c_.c_str());
    }

private:
    std::locale saved_cpp_ = std::locale();
    std::string saved_c_;
    bool active_ = false;
};

TEST_F(TurkishLocale, TheHelperChangesAsciiLettersOnly) {
    EXPECT_EQ(ascii_upper("fidi"), "FIDI");
    EXPECT_EQ(ascii_lower("FIDI"), "fidi");
    EXPECT_EQ(ascii_upper("\xc4\xb1-\xc3\xa9"), "\xc4\xb1-\xc3\xa9");  // dotless i, e acute: bytes kept
    EXPECT_TRUE(equal_ignoring_ascii_case(".DI", ".di"));
    EXPECT_FALSE(equal_ignoring_ascii_case(".di", ".dif"));
}

TEST_F(TurkishLocale, TheProgramsTextsKeepTheirCase) {
    // Condition lines are shown lower-cased.
    EXPECT_EQ(translate_condition("HKIL H=0 KN2"), "hkil,  h=0,  k=2n");
    // Systems and space groups are compared upper-cased.
    EXPECT_EQ(system_code_of_item("Cubic"), "CUBI");
    EXPECT_EQ(space_group_of_item(" i4/mmm"), "I4/MMM");
    EXPECT_EQ(find_space_group_item({"P4/MMM", "I4/MMM"}, "i 4/m m m"), 1);
    // Extensions in any case.
    EXPECT_EQ(peak_kind_from_name("/d/X.DI", 1), 4);
    EXPECT_EQ(profile_kind_from_name("/d/x.CPI", 1), 3);
    // Anode codes.
    RadiationRecord r{"mo", {}};
    complete_radiation(r, 0.005);
    EXPECT_EQ(r.radiation.lambda1, 0.7093);
}

}  // namespace
}  // namespace torvan
