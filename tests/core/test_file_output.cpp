// Files are replaced only once complete: a failed or abandoned write leaves the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "errors.h"
#include "file_output.h"
#include "profile_fixtures.h"
#include "test_support.h"

namespace torvan::test {
namespace {

namespace fs = std::filesystem;

// Counts the entries directly inside dir, folders and links included, so a leftover temporary or
// any stray file shows up as one entry more than expected.
std::size_t files_in(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(PendingFile, AnAbandonedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    save_text(dir / "a.dif", "old");
    {
        // The writer is destroyed without a commit: the old text must survive, and the count of 1
        // below shows that no temporary was left beside it.
        PendingFile f(dir / "a.dif");
        f.stream() << "half of the new";
    }  // an exception between the two would end here
    EXPECT_EQ(load_text(dir / "a.dif"), "old");
    EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(PendingFile, ACommitReplacesTheFileKeepingItsModeAndLinks) {
    TempDir dir;
    save_text(dir / "real.prn", "old");
    // Mode 0640 is set so the test can see that the committed file keeps its target's mode instead
    // of getting a fresh one.
    fs::permissions(dir / "real.prn", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(dir / "real.prn", dir / "link.prn");
    // By default, writing through the link replaces the file it points to; line() ends each line
    // with CR LF, as the expected "  20.000\r\n" shows.
    TextFileWriter out(dir / "link.prn");
    out.line("  20.000");
    out.close();
    EXPECT_TRUE(fs::is_symlink(dir / "link.prn"));
    EXPECT_EQ(load_text(dir / "real.prn"), "  20.000\r\n");
    EXPECT_EQ(fs::status(dir / "real.prn").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(files_in(dir.path()), 2u);
}

TEST(PendingFile, ReplacingALinkLeavesItsTargetAndTakesNoModeFromIt) {
    TempDir dir;
    save_text(dir / "real.txt", "old");
    fs::permissions(dir / "real.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(dir / "real.txt", dir / "link.out");
    // With umask 022 a new file gets 0666 & ~022 = 0644, the owner rw, group r, others r expected
    // below, not the 0600 of the link's target; the old mask is put back afterwards.
    const mode_t mask = ::umask(022);
    TextFileWriter out(dir / "link.out", Links::replace);
    out.line("new");
    out.close();
    ::umask(mask);
    EXPECT_FALSE(fs::is_symlink(dir / "link.out"));
    EXPECT_EQ(load_text(dir / "link.out"), "new\r\n");
    EXPECT_EQ(load_text(dir / "real.txt"), "old");
    EXPECT_EQ(fs::status(dir / "link.out").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(PendingFile, ANewFileGetsTheUsualMode) {
    TempDir dir;
    const mode_t mask = ::umask(022);
    write_bytes(dir / "n.raw", {1, 2, 3});
    ::umask(mask);
    EXPECT_EQ(fs::status(dir / "n.raw").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(file_bytes(dir / "n.raw"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PendingFile, AFolderThatCannotBeWrittenIsAnErrorAndChangesNothing) {
    TempDir dir;
    EXPECT_THROW(write_bytes(dir / "missing" / "x.raw", {1}), IoError);
    fs::create_directory(dir / "taken.raw");  // the name is a folder's
    EXPECT_THROW(write_bytes(dir / "taken.raw", {1}), IoError);
    EXPECT_TRUE(fs::is_directory(dir / "taken.raw"));
    // The one entry is the folder itself, so neither failing write created a file or the missing
    // parent folder.
    EXPECT_EQ(files_in(dir.path()), 1u);
}

}  // namespace
}  // namespace torvan::test
