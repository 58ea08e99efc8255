// The refinement library's one entry point and the sizes of its argument buffers.
// Every argument is the address of a buffer the caller owns; the library uses them only
// during the call. The status text comes back in `title`: "Fin normale" is the one success.
#pragma once
#include <cstdint>

namespace torvan_api {
constexpr int kTitleWords = 100;   // word 1 the length, then one character per word
constexpr int kParams = 8;         // zero, lambda, a, b, c, alpha, beta, gamma
constexpr int kReflections = 500;  // the 2-theta list ends at its first 0.0
// The status of a successful call; every other text is a failure.
constexpr char kSuccessStatus[] = "Fin normale";
}  // namespace torvan_api

extern "C" {
// title[100], system[1], params[8], flags[8], sigmas[8], h[500], k[500], l[500], two_theta[500], fit[1]
void calcul(int16_t* title, int16_t* system, float* params, float* flags, float* sigmas,
            float* h, float* k, float* l, float* two_theta, float* fit);
}
