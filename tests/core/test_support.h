// Shared by the core tests: a recorder for the error box and messages, a fixture that
// starts every test from the program's start-up state, and reading a file as a command does.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "cell_files.h"
#include "file_input.h"
#include "peak_files.h"
#include "profile_files.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan::test {

struct RecordingHooks final : UiHooks {
    std::vector<std::string> errors;
    std::vector<std::string> infos;
    int busy_depth = 0;
    int busy_max = 0;
    void show_error(const std::string& text) override { errors.push_back(text); }
    void show_info(const std::string& text) override { infos.push_back(text); }
    void set_busy(bool busy) override {
        busy_depth += busy ? 1 : -1;
        busy_max = std::max(busy_max, busy_depth);
    }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_working_data();
        set_ui_hooks(&hooks);
    }
    void TearDown() override { set_ui_hooks(nullptr); }
    RecordingHooks hooks;
};

// A fresh empty folder for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("torvan-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        keep_as_fuzz_seeds();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    // With TORVAN_SEED_DIR set, the test fixtures become the fuzzers' seed corpus,
    // sorted into folders by extension.
    void keep_as_fuzz_seeds() const {
        const char* seeds = std::getenv("TORVAN_SEED_DIR");
        if (!seeds || !*seeds) return;
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
            if (!e.is_regular_file(ec) || e.file_size(ec) > (1u << 20)) continue;
            std::string ext = e.path().extension().string();
            if (ext.size() > 1) ext.erase(0, 1); else ext = "none";
            ext = ascii_lower(ext);
            const auto dir = std::filesystem::path(seeds) / ext;
            std::filesystem::create_directories(dir, ec);
            std::filesystem::copy_file(e.path(), dir / (path_.filename().string() + "-" + e.path().filename().string()),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

inline bool commit(ReadResult<PeakFileData> r) { return commit_peak_file(std::move(r)); }
inline bool commit(ReadResult<ProfileData> r) { return commit_profile_file(std::move(r)); }
inline bool commit(ReadResult<CellFileData> r) { return commit_cell_file(std::move(r)); }

// Reads `path` with `reader` and commits what it read, as the program's commands do.
template <typename T>
bool load(ReadResult<T> (*reader)(torvan::Bytes), const std::filesystem::path& path) {
    return commit(read_file(path, reader));
}

// The message of a command's refusal; nothing when it did not refuse.
inline std::optional<std::string> message_of(const std::optional<Refusal>& refusal) {
    return refusal ? std::optional<std::string>(refusal->message) : std::nullopt;
}

// The bytes of a file, for comparing what a writer wrote.
inline std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
    const FileBytes f = FileBytes::load(path);
    return {f.bytes().begin(), f.bytes().end()};
}

// The real data files beside the project, or empty when they are not there.
inline std::filesystem::path shared_testdata() {
#ifdef TORVAN_SHARED_DIR
    std::filesystem::path p = std::filesystem::path(TORVAN_SHARED_DIR) / "testdata";
    if (std::filesystem::is_directory(p)) return p;
#endif
    return {};
}

}  // namespace torvan::test
