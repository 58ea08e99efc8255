// The ten buffers of one `calcul` call as the program fills them, and the data set of the
// benchmark. Free of GoogleTest so the benchmark can use it too.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "metric_tensor.h"
#include "torvan_api.h"

namespace torvan::test {

using CalculFn = void (*)(int16_t*, int16_t*, float*, float*, float*, float*, float*, float*, float*, float*);

struct CalculCall {
    std::array<int16_t, torvan_api::kTitleWords> title{};
    int16_t system = 'C';
    std::array<float, 8> params{};  // zero, lambda, a, b, c, alpha, beta, gamma
    std::array<float, 8> flags{};
    std::array<float, 8> sigmas{};
    std::array<float, 500> h{}, k{}, l{}, two_theta{};
    float fit = 0.0f;

    void set_title(const std::string& t) {
        title.fill(0);
        title[0] = static_cast<int16_t>(t.size());
        for (std::size_t i = 0; i < t.size() && i + 1 < title.size(); ++i)
            title[i + 1] = static_cast<int16_t>(static_cast<unsigned char>(t[i]));
    }
    void set_cell(double a, double b, double c, double al, double be, double ga) {
        params[2] = float(a), params[3] = float(b), params[4] = float(c);
        params[5] = float(al), params[6] = float(be), params[7] = float(ga);
    }
    void run(CalculFn fn = &::calcul) {
        fn(title.data(), &system, params.data(), flags.data(), sigmas.data(), h.data(), k.data(), l.data(),
           two_theta.data(), &fit);
    }
    std::string status() const {
        std::string s;
        for (int i = 1; i <= title[0] && i < int(title.size()); ++i) s += char(title[std::size_t(i)] & 0xFF);
        return s;
    }
};

// The benchmark's data: a triclinic cell with a zero shift (seven free parameters) and
// 500 exact reflections, one of each Friedel pair, started slightly off the truth.
inline CalculCall triclinic_500() {
    const double deg = 180.0 / 3.14159265358979323846;
    const double a = 9.1, b = 10.3, c = 11.4, al = 82 / deg, be = 95 / deg, ga = 103 / deg, lambda = 1.540598, zero = 0.03;
    const auto gs = inverse_metric(a, b, c, std::cos(al), std::cos(be), std::cos(ga));
    CalculCall call;
    call.set_title("bench");
    call.system = 'T';
    call.params = {0.0f, float(lambda), 9.11f, 10.29f, 11.41f, 82.2f, 94.8f, 103.2f};
    call.flags = {1, 0, 1, 1, 1, 1, 1, 1};
    std::size_t n = 0;
    for (int h = 0; h <= 6 && n < 500; ++h)
        for (int k = -6; k <= 6 && n < 500; ++k)
            for (int l = -6; l <= 6 && n < 500; ++l) {
                if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;  // one of each Friedel pair
                const double s = lambda * std::sqrt(inv_d2(gs, h, k, l)) / 2;
                if (s >= 0.95) continue;
                call.h[n] = float(h), call.k[n] = float(k), call.l[n] = float(l);
                call.two_theta[n] = float(2 * std::asin(s) * deg + zero);
                ++n;
            }
    return call;
}

}  // namespace torvan::test
