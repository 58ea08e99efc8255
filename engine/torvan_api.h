// What the program and the refinement library share: the one entry point, the sizes of
// its argument buffers, the success status, the library's degrees per radian and the
// name of its report. Every argument is the address of a buffer the caller owns; the
// library uses them only during the call.
#pragma once
#include <cstdint>

namespace torvan_api {
constexpr int kTitleWords = 100;   // word 1 the length, then one character per word
constexpr int kParams = 8;         // zero, lambda, a, b, c, alpha, beta, gamma
constexpr int kReflections = 500;  // the 2-theta list ends at its first 0.0
// The status of a successful call, left in the title buffer; every other text is a failure.
constexpr char kSuccessStatus[] = "Fin normale";
// The library's degrees per radian: a truncated decimal that its results depend on.
constexpr float kDegPerRad = 57.29578f;
// The report every call writes into the process's current directory.
constexpr char kReportName[] = "torvan.out";
}  // namespace torvan_api

extern "C" {
// title[100], system[1], params[8], flags[8], sigmas[8], h[500], k[500], l[500], two_theta[500], fit[1]
void calcul(int16_t* title, int16_t* system, float* params, float* flags, float* sigmas,
            float* h, float* k, float* l, float* two_theta, float* fit);
}

namespace torvan_api {
// The entry as the program holds it (tests put a stand-in there).
using CalculFunction = decltype(&calcul);
}  // namespace torvan_api
