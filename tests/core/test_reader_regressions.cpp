// Inputs the fuzzers once broke a reader with, replayed through the same checks. Each file
// is named after its harness ("fuzz_rd-crash-..."); the folder must hold at least one.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "readers.h"
#include "test_support.h"

namespace torvan {
namespace {

TEST(ReaderRegressions, EveryKeptInputIsRefusedCleanlyOrReadSoundly) {
    const auto dir = std::filesystem::path(TORVAN_SOURCE_DIR) / "tests" / "fixtures" / "crashes";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const auto* harness = fuzz::find_harness(name.substr(0, name.find('-')));
        if (!harness) {
            ADD_FAILURE() << name << " names no harness";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const char* failure = harness->check(bytes.data(), bytes.size());
        EXPECT_EQ(failure, nullptr) << name << ": " << failure;
        ++replayed;
    }
    set_ui_hooks(nullptr);
    reset_working_data();
    EXPECT_GT(replayed, 0) << "no kept input in " << dir;
}

}  // namespace
}  // namespace torvan
