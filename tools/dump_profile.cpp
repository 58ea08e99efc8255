// Prints a ".raw" profile as the reader leaves it in the working data, for
// tools/peak_search_reference.py: the radiation, then one line per point with the 32-bit
// angle and normalised intensity in their shortest exact decimal form.
#include <charconv>
#include <cstdio>
#include <string>

#include "profile_files.h"
#include "working_data.h"

namespace {

template <typename T>
std::string exact(T v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: torvan_dump_profile FILE.raw\n", stderr);
        return 2;
    }
    using torvan::profile;
    if (!torvan::commit_profile_file(torvan::read_file(argv[1], torvan::read_bruker_profile))) return 1;
    std::printf("anode %s\n", profile.profile_anode.str().c_str());
    std::printf("radiation %s %s %s %s\n", exact(profile.profile_lambda).c_str(), exact(profile.profile_lambda1).c_str(),
                exact(profile.profile_lambda2).c_str(), exact(profile.profile_ratio).c_str());
    std::printf("points %d\n", profile.profile_count);
    for (int i = 1; i <= profile.profile_count; ++i)
        std::printf("%s %s\n", exact(profile.profile_angle[i]).c_str(), exact(profile.profile_intensity[i]).c_str());
    return 0;
}
