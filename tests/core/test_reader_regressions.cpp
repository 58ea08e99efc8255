// Inputs the fuzzers once broke a reader with, replayed through the same checks.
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
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no kept inputs";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const auto dash = name.find('-');
        const auto* reader = fuzz::find_reader(name.substr(0, dash));
        if (!reader) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const char* failure = reader->check(bytes.data(), bytes.size());
        EXPECT_EQ(failure, nullptr) << name << ": " << failure;
        ++replayed;
    }
    set_ui_hooks(nullptr);
    reset_working_data();
    RecordProperty("replayed", replayed);
}

}  // namespace
}  // namespace torvan
