/*
 * Passes each input to run_entry under the harness name "fuzz_spacegroups".
 */
#include "readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return torvan::fuzz::run_entry("fuzz_spacegroups", data, size);
}
