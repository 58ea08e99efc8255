// One libFuzzer binary for every reader harness: TORVAN_FUZZ_HARNESS names the one to run
// ("fuzz_raw", ...). Run with -harnesses=1 it lists them, one "name extension" per line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "readers.h"

namespace {
const torvan::fuzz::Harness* harness = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp((*argv)[i], "-harnesses=1") == 0) {
            for (const auto& h : torvan::fuzz::harnesses()) std::printf("%s %s\n", h.name.c_str(), h.extension.c_str());
            std::exit(0);
        }
    }
    const char* name = std::getenv("TORVAN_FUZZ_HARNESS");
    harness = name ? torvan::fuzz::find_harness(name) : nullptr;
    if (!harness) {
        std::fprintf(stderr, "TORVAN_FUZZ_HARNESS must name a harness (-harnesses=1 lists them)\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* what = harness->check(data, size)) {
        std::fprintf(stderr, "harness check failed: %s\n", what);
        std::abort();
    }
    return 0;
}
