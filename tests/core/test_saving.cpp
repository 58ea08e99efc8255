// The save rules both windows share: format numbers, what must be there, the extension
// rule, and names that change only once a file is written.
#include <gtest/gtest.h>

#include "angle_range.h"
#include "errors.h"
#include "saving.h"
#include "test_support.h"

namespace torvan::test {
namespace {

class Saving : public CoreTest {
protected:
    TempDir dir;
};

TEST(SaveRules, FormatNumbersFollowTheDialogFilters) {
    const char* extensions[] = {".dif", ".prn", ".raw", ".cpi"};
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(save_format(n).extension, extensions[n - 1]) << n;
    EXPECT_EQ(save_format(1).kind, FileKind::peak_list);
    EXPECT_EQ(save_format(4).kind, FileKind::profile);
    EXPECT_THROW(save_format(0), RangeError);
    EXPECT_THROW(save_format(5), RangeError);
}

TEST(SaveRules, ExtensionIsAppendedUnlessTheFileNameHoldsIt) {
    const struct {
        const char* chosen;
        const char* ext;
        const char* saved;
    } cases[] = {
        {"/d/peaks", ".prn", "/d/peaks.prn"},
        {"/d/x.DIF", ".dif", "/d/x.DIF.dif"},
        {"/d/x.dif.bak", ".dif", "/d/x.dif.bak"},
        {"/d/x.rawdata", ".raw", "/d/x.rawdata"},  // anywhere in the name, as typed
        {"/d/run.cpi.d/scan", ".cpi", "/d/run.cpi.d/scan.cpi"},
        {"scan", ".raw", "scan.raw"},
    };
    for (const auto& c : cases) EXPECT_EQ(with_save_extension(c.chosen, c.ext), c.saved) << c.chosen;
}

TEST_F(Saving, NothingToSaveNamesWhatIsMissing) {
    EXPECT_EQ(message_of(nothing_to_save(FileKind::peak_list)), "No measured reflection angles!");
    EXPECT_EQ(message_of(nothing_to_save(FileKind::profile)), "No pattern!");
    peaks.peak_count = 1;
    profile.profile_count = 1;
    EXPECT_EQ(nothing_to_save(FileKind::peak_list), std::nullopt);
    EXPECT_EQ(nothing_to_save(FileKind::profile), std::nullopt);
}

TEST_F(Saving, NamesChangeOnlyOnceTheFileIsWritten) {
    peaks.peak_count = 1;
    peaks.peak_angle[1] = 20;
    peaks.peak_intensity[1] = 100;
    profile.profile_count = 1;
    profile.profile_angle[1] = 20;
    peaks.peak_file_name = "typed.dif";
    profile.profile_file_name = "scan.raw";
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const auto bad = (dir / "missing" / "x").string() + std::string(save_format(n).extension);
        EXPECT_THROW(save_data(save_format(n), bad), IoError);
        EXPECT_EQ(peaks.peak_file_name, "typed.dif");
        EXPECT_EQ(profile.profile_file_name, "scan.raw");
    }
    EXPECT_FALSE(peaks_are_file());

    const auto dif = (dir / "p.dif").string();
    save_data(save_format(1), dif);
    EXPECT_EQ(peaks.peak_file_name, dif);
    EXPECT_TRUE(peaks_are_file());  // a new range may read the saved file again
    const auto raw = (dir / "s.raw").string();
    save_data(save_format(3), raw);
    EXPECT_TRUE(std::filesystem::is_regular_file(raw));
    EXPECT_EQ(profile.profile_file_name, "scan.raw");
}

// A saved list is read again as the format it was saved in, whatever its name ends with and
// whatever format it was opened as; a list saved in a format that is not read is only cropped.
TEST_F(Saving, ASavedListIsReadAgainAsItsFormat) {
    work_values.work_lambda = 1.5418;
    peaks.peak_count = 2;
    peaks.peak_angle[1] = 20;
    peaks.peak_angle[2] = 30;
    peaks.peak_intensity[1] = 100;
    peaks.peak_intensity[2] = 50;
    peaks.peak_file_kind = 2;  // opened as XFIT
    save_data(save_format(1), (dir / "x.dif.bak").string());
    EXPECT_EQ(peaks.peak_file_kind, 1);
    ASSERT_EQ(apply_new_range({25, 40}), std::nullopt);
    EXPECT_EQ(peaks.peak_count, 1);
    ASSERT_EQ(apply_new_range({10, 40}), std::nullopt);
    EXPECT_EQ(peaks.peak_count, 2);  // read back from the saved file
    EXPECT_TRUE(hooks.errors.empty());

    save_data(save_format(2), (dir / "x.dif.old").string());
    EXPECT_EQ(peaks.peak_file_kind, 0);
    ASSERT_EQ(apply_new_range({25, 40}), std::nullopt);
    ASSERT_EQ(apply_new_range({10, 40}), std::nullopt);
    EXPECT_EQ(peaks.peak_count, 1);
    EXPECT_TRUE(hooks.errors.empty());
}

}  // namespace
}  // namespace torvan::test
