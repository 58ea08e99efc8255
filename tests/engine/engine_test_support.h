// Shared by the engine tests: a fresh current directory for the report, the report's
// lines, synthetic powder data of a known cell, and an independent least-squares fit.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calcul_call.h"

namespace torvan::test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = 180.0 / kPi;

// The process's current directory moved into a fresh empty folder, restored afterwards.
class TempCwd {
public:
    TempCwd() {
        old_ = std::filesystem::current_path();
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("torvan-engine-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~TempCwd() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempCwd(const TempCwd&) = delete;
    TempCwd& operator=(const TempCwd&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path old_, path_;
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits a report on CR LF; `lone_lf` tells whether a line feed came without its carriage return.
inline std::vector<std::string> report_lines(const std::string& text, bool* lone_lf = nullptr) {
    std::vector<std::string> lines;
    bool lone = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, stop - start);
        if (line.find('\n') != std::string::npos) lone = true;
        lines.push_back(line);
        start = end == std::string::npos ? text.size() : end + 2;
    }
    if (lone_lf) *lone_lf = lone;
    return lines;
}

// ---- Synthetic data and the independent reference -------------------------------------

struct Hkl {
    int h, k, l;
};

// Indices and measured 2-theta of the reflections into the call's buffers.
inline void set_reflections(CalculCall& c, const std::vector<Hkl>& refl, const std::vector<float>& two_theta) {
    for (std::size_t i = 0; i < refl.size(); ++i) {
        c.h[i] = float(refl[i].h), c.k[i] = float(refl[i].k), c.l[i] = float(refl[i].l);
        c.two_theta[i] = two_theta[i];
    }
}

// LaB6 as typed from a measurement with a 0.1 degree zero shift: a and the zero refined.
inline CalculCall lab6_call() {
    CalculCall c;
    c.set_title("LaB6 SRM 660c  Cu Ka1");
    c.system = 'C';
    c.params = {0.1f, 1.540598f, 4.157f, 4.157f, 4.157f, 90.0f, 90.0f, 90.0f};
    c.flags = {1, 0, 1, 0, 0, 0, 0, 0};
    const int hkl[7][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 2, 0}};
    const float tt[7] = {21.4622f, 30.4862f, 37.5442f, 43.6102f, 49.0574f, 54.0922f, 63.3211f};
    for (int i = 0; i < 7; ++i) {
        c.h[std::size_t(i)] = float(hkl[i][0]), c.k[std::size_t(i)] = float(hkl[i][1]), c.l[std::size_t(i)] = float(hkl[i][2]);
        c.two_theta[std::size_t(i)] = tt[i];
    }
    return c;
}

// 1/d^2 from the inverse of the direct metric tensor (angles in degrees).
inline double inv_d2(const double cell[6], const Hkl& r) {
    const auto gs = torvan::test::inverse_metric(cell[0], cell[1], cell[2], std::cos(cell[3] / kRad),
                                                 std::cos(cell[4] / kRad), std::cos(cell[5] / kRad));
    return torvan::test::inv_d2(gs, r.h, r.k, r.l);
}

// Full parameter vector of the reference: zero (2-theta degrees, or e/R), lambda, a, b, c,
// alpha, beta, gamma (degrees).
using Full = std::array<double, 8>;

// Observed 2-theta (degrees) of a reflection: Bragg angle plus the zero term. With the
// eccentricity the term depends on the observed angle itself, so it is solved by iteration.
inline double model_2theta(const Full& x, const Hkl& r, bool eccentric, double obs_2theta) {
    const double bragg = 2.0 * std::asin(x[1] * std::sqrt(inv_d2(&x[2], r)) / 2.0) * kRad;
    if (!eccentric) return bragg + x[0];
    return bragg + x[0] * std::cos(obs_2theta / 2.0 / kRad) * kRad;
}
inline double true_2theta(const Full& x, const Hkl& r, bool eccentric) {
    double t = model_2theta(x, r, false, 0.0);
    if (!eccentric) return t;
    for (int it = 0; it < 50; ++it) t = model_2theta(x, r, true, t);
    return t;
}

// Distinct reflections (one per value of 1/d^2) between 2-theta 12 and 115 degrees, lowest
// angles first. Indices are tried from 0 upwards, so representatives such as (0 0 1) appear.
inline std::vector<Hkl> reflections_of(const Full& x, std::size_t max_count) {
    std::vector<std::pair<double, Hkl>> found;
    const int order[] = {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5};
    for (int h : order)
        for (int k : order)
            for (int l : order) {
                if (h == 0 && k == 0 && l == 0) continue;
                const Hkl r{h, k, l};
                const double q = inv_d2(&x[2], r);
                const double s = x[1] * std::sqrt(q) / 2.0;
                if (s >= 1.0) continue;
                const double tt = 2.0 * std::asin(s) * kRad;
                if (tt < 12.0 || tt > 115.0) continue;
                bool seen = false;
                for (auto& f : found) seen = seen || std::fabs(f.first - q) < 1e-9 * q;
                if (!seen) found.push_back({q, r});
            }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Hkl> out;
    for (std::size_t i = 0; i < found.size() && i < max_count; ++i) out.push_back(found[i].second);
    return out;
}

// Observed 2-theta of each reflection as 32-bit floats, with seeded uniform noise of +-amp degrees.
inline std::vector<float> observed(const Full& truth, const std::vector<Hkl>& refl, bool eccentric, double amp,
                                   unsigned seed = 12345) {
    std::mt19937 gen(seed);
    std::vector<float> out;
    for (const Hkl& r : refl) {
        const double u = double(gen()) / 4294967296.0 - 0.5;
        out.push_back(float(true_2theta(truth, r, eccentric) + 2.0 * amp * u));
    }
    return out;
}

// Which reference parameters move together: each unknown is a set of indices of Full.
using Unknowns = std::vector<std::vector<int>>;

struct RefFit {
    Full x{};
    std::vector<double> sigma;  // per unknown, scaled by sqrt(S) / (N - P) like the library
    double sum_sq = 0;          // 2-theta degrees squared
    bool ok = false;
};

// Plain double-precision Gauss-Newton on the direct cell with central-difference derivatives,
// residuals in 2-theta degrees, iterated until the steps stop changing anything.
inline RefFit reference_fit(Full x, const Unknowns& unk, const std::vector<Hkl>& refl, const std::vector<float>& obs,
                            bool eccentric) {
    const std::size_t n = refl.size(), p = unk.size();
    auto residuals = [&](const Full& v, std::vector<double>& r) {
        r.resize(n);
        for (std::size_t i = 0; i < n; ++i) r[i] = double(obs[i]) - model_2theta(v, refl[i], eccentric, double(obs[i]));
    };
    auto apply = [&](Full v, std::size_t u, double value) {
        for (int idx : unk[u]) v[std::size_t(idx)] = value;
        return v;
    };
    RefFit fit;
    std::vector<double> r, rp, rm;
    std::vector<std::vector<double>> j(n, std::vector<double>(p));
    std::vector<std::vector<double>> inv;
    for (int iter = 0; iter < 200; ++iter) {
        residuals(x, r);
        for (std::size_t u = 0; u < p; ++u) {
            const double v0 = x[std::size_t(unk[u][0])];
            const double step = 1e-6 * std::max(1e-3, std::fabs(v0));
            residuals(apply(x, u, v0 + step), rp);
            residuals(apply(x, u, v0 - step), rm);
            for (std::size_t i = 0; i < n; ++i) j[i][u] = -(rp[i] - rm[i]) / (2 * step);
        }
        // Normal equations, inverted by Gauss-Jordan with partial pivoting.
        std::vector<std::vector<double>> m(p, std::vector<double>(2 * p, 0.0));
        std::vector<double> g(p, 0.0);
        for (std::size_t a = 0; a < p; ++a) {
            for (std::size_t b = 0; b < p; ++b)
                for (std::size_t i = 0; i < n; ++i) m[a][b] += j[i][a] * j[i][b];
            m[a][p + a] = 1.0;
            for (std::size_t i = 0; i < n; ++i) g[a] += j[i][a] * r[i];
        }
        for (std::size_t c = 0; c < p; ++c) {
            std::size_t piv = c;
            for (std::size_t a = c + 1; a < p; ++a)
                if (std::fabs(m[a][c]) > std::fabs(m[piv][c])) piv = a;
            std::swap(m[c], m[piv]);
            if (m[c][c] == 0.0) return fit;
            const double d = m[c][c];
            for (auto& e : m[c]) e /= d;
            for (std::size_t a = 0; a < p; ++a)
                if (a != c) {
                    const double f = m[a][c];
                    for (std::size_t b = 0; b < 2 * p; ++b) m[a][b] -= f * m[c][b];
                }
        }
        inv.assign(p, std::vector<double>(p));
        double biggest = 0;
        Full next = x;
        for (std::size_t a = 0; a < p; ++a) {
            double step = 0;
            for (std::size_t b = 0; b < p; ++b) {
                inv[a][b] = m[a][p + b];
                step += inv[a][b] * g[b];
            }
            const double v0 = x[std::size_t(unk[a][0])];
            next = apply(next, a, v0 + step);
            biggest = std::max(biggest, std::fabs(step) / std::max(1e-3, std::fabs(v0)));
        }
        x = next;
        if (biggest < 1e-14 && iter > 3) break;
    }
    residuals(x, r);
    fit.sum_sq = 0;
    for (double e : r) fit.sum_sq += e * e;
    for (std::size_t u = 0; u < p; ++u) fit.sigma.push_back(std::sqrt(inv[u][u]) * std::sqrt(fit.sum_sq) / double(n - p));
    fit.x = x;
    fit.ok = true;
    return fit;
}

}  // namespace torvan::test
