#include "torvan_api.h"

#include <string_view>

// Until the least squares are in, every call ends in a failure status.
extern "C" __attribute__((visibility("default"))) void calcul(int16_t* title, int16_t*, float*, float*, float*,
                                                              float*, float*, float*, float*, float*) {
    constexpr std::string_view status = "refinement not available";
    title[0] = static_cast<int16_t>(status.size());
    for (std::size_t i = 0; i < status.size(); ++i) title[i + 1] = static_cast<int16_t>(status[i]);
}
