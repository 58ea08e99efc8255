// calcul against an independent fit: the same data refined in double precision on the
// direct cell with numerical derivatives. Both must land on the same least-squares minimum.
#include "engine_test_support.h"

namespace torvan::test {
namespace {

constexpr double kLibDeg = double(57.29578f);

struct FitCase {
    const char* name;
    char system;
    Full truth;       // zero (2-theta degrees or e/R), lambda, a, b, c, alpha, beta, gamma
    Full start;
    bool eccentric;
    std::vector<int> flags;  // 0-based buffer positions the program would flag
    Unknowns unknowns;       // the reference's parameters, tied ones moving together
    double noise;            // degrees of 2-theta
    bool check_sigmas = false;
};

const double kLambda = 1.540598;

std::vector<FitCase> cases() {
    return {
        {"cubic_zero", 'C', {0.05, kLambda, 4.15689, 4.15689, 4.15689, 90, 90, 90},
         {0.0, kLambda, 4.16, 4.16, 4.16, 90, 90, 90}, false, {0, 2}, {{0}, {2, 3, 4}}, 0.003},
        {"tetragonal_zero", 'Q', {-0.03, kLambda, 3.905, 3.905, 6.231, 90, 90, 90},
         {0.0, kLambda, 3.91, 3.91, 6.22, 90, 90, 90}, false, {0, 2, 4}, {{0}, {2, 3}, {4}}, 0.003},
        {"hexagonal_eccentricity", 'H', {0.002, kLambda, 3.2094, 3.2094, 5.2108, 90, 90, 120},
         {0.0, kLambda, 3.2, 3.2, 5.22, 90, 90, 120}, true, {0, 2, 4}, {{0}, {2, 3}, {4}}, 0.003, true},
        {"rhombohedral_zero", 'R', {0.04, kLambda, 5.0, 5.0, 5.0, 80, 80, 80},
         {0.0, kLambda, 5.02, 5.02, 5.02, 79.5, 79.5, 79.5}, false, {0, 2, 5}, {{0}, {2, 3, 4}, {5, 6, 7}}, 0.003},
        {"orthorhombic_zero", 'O', {0.05, kLambda, 5.4, 7.6, 9.1, 90, 90, 90},
         {0.0, kLambda, 5.41, 7.58, 9.12, 90, 90, 90}, false, {0, 2, 3, 4}, {{0}, {2}, {3}, {4}}, 0.003, true},
        {"orthorhombic_eccentricity", 'O', {-0.0015, kLambda, 5.4, 7.6, 9.1, 90, 90, 90},
         {0.0, kLambda, 5.41, 7.58, 9.12, 90, 90, 90}, true, {0, 2, 3, 4}, {{0}, {2}, {3}, {4}}, 0.003},
        {"monoclinic_zero", 'M', {0.02, kLambda, 6.1, 7.3, 8.2, 90, 102, 90},
         {0.0, kLambda, 6.12, 7.29, 8.21, 90, 101.7, 90}, false, {0, 2, 3, 4, 6}, {{0}, {2}, {3}, {4}, {6}}, 0.003},
        {"triclinic_zero", 'T', {0.03, kLambda, 5.1, 6.3, 7.4, 82, 95, 103},
         {0.0, kLambda, 5.11, 6.29, 7.41, 82.2, 94.8, 103.2}, false, {0, 2, 3, 4, 5, 6, 7},
         {{0}, {2}, {3}, {4}, {5}, {6}, {7}}, 0.003},
        {"triclinic_eccentricity", 'T', {0.0012, kLambda, 5.1, 6.3, 7.4, 82, 95, 103},
         {0.0, kLambda, 5.11, 6.29, 7.41, 82.2, 94.8, 103.2}, true, {0, 2, 3, 4, 5, 6, 7},
         {{0}, {2}, {3}, {4}, {5}, {6}, {7}}, 0.003},
        // The wavelength goes with the cell scale, so it is determinable only beside a fixed length.
        {"cubic_fixed_a_lambda_zero", 'C', {0.05, kLambda, 4.15689, 4.15689, 4.15689, 90, 90, 90},
         {0.0, 1.5420, 4.15689, 4.15689, 4.15689, 90, 90, 90}, false, {0, 1}, {{0}, {1}}, 0.003},
        {"orthorhombic_fixed_a_lambda", 'O', {0.0, kLambda, 5.4, 7.6, 9.1, 90, 90, 90},
         {0.0, 1.5420, 5.4, 7.58, 9.12, 90, 90, 90}, false, {1, 3, 4}, {{1}, {3}, {4}}, 0.003},
    };
}

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ReferenceFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ReferenceFit, CalculReachesTheIndependentMinimum) {
    const FitCase& fc = GetParam();
    TempCwd cwd;
    const std::vector<Hkl> refl = reflections_of(fc.truth, 40);
    ASSERT_GE(refl.size(), 15u);
    const std::vector<float> obs = observed(fc.truth, refl, fc.eccentric, fc.noise);

    Full start = fc.start;
    RefFit ref = reference_fit(start, fc.unknowns, refl, obs, fc.eccentric);
    ASSERT_TRUE(ref.ok);

    CalculCall call;
    call.set_title(fc.name);
    call.system = fc.system;
    for (int i = 0; i < 8; ++i) call.params[std::size_t(i)] = float(fc.start[std::size_t(i)]);
    for (int f : fc.flags) call.flags[std::size_t(f)] = 1.0f;
    if (fc.eccentric) call.flags[0] = -1.0f;
    set_reflections(call, refl, obs);
    call.run();
    ASSERT_EQ(call.status(), "Fin normale");

    const double zero = fc.eccentric ? call.params[0] : call.params[0] * kLibDeg;
    // 1e-5 degrees of 2-theta; an e/R moves 2-theta by e/R x cos(theta) radians.
    EXPECT_NEAR(zero, ref.x[0], fc.eccentric ? 1e-5 / kRad / 0.5 : 1e-5) << "zero term";
    const char* names[] = {"zero", "lambda", "a", "b", "c", "alpha", "beta", "gamma"};
    for (int i = 1; i < 8; ++i)
        EXPECT_NEAR(call.params[std::size_t(i)], ref.x[std::size_t(i)], 1e-6 * std::fabs(ref.x[std::size_t(i)]))
            << names[i];

    // The 2-theta fit figure is sqrt(S) / (N - P) of the same residuals.
    const double n = double(refl.size()), p = double(fc.unknowns.size());
    EXPECT_NEAR(call.fit, std::sqrt(ref.sum_sq) / (n - p), 1e-3 * call.fit);

    if (fc.check_sigmas) {
        // Standard errors scaled like the library's, the zero's in the unit of its value.
        for (std::size_t u = 0; u < fc.unknowns.size(); ++u) {
            const int i = fc.unknowns[u][0];
            EXPECT_NEAR(call.sigmas[std::size_t(i)], ref.sigma[u], 2e-3 * ref.sigma[u]) << "sigma of " << names[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, ReferenceFit, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// LaB6, exact data: the true cell comes back, with and without a zero shift.
TEST(ExactData, Lab6GivesBackTheTrueCell) {
    for (double shift : {0.0, 0.08}) {
        for (bool refine_zero : {false, true}) {
            if (shift != 0.0 && !refine_zero) continue;
            TempCwd cwd;
            const Full truth{shift, kLambda, 4.15689, 4.15689, 4.15689, 90, 90, 90};
            const std::vector<Hkl> refl = reflections_of(truth, 12);
            const std::vector<float> obs = observed(truth, refl, false, 0.0);
            CalculCall call;
            call.set_title("LaB6");
            call.system = 'C';
            call.params = {0.0f, float(kLambda), 4.1585f, 4.16f, 4.16f, 90, 90, 90};
            call.flags[2] = 1.0f;
            if (refine_zero) call.flags[0] = 1.0f;
            set_reflections(call, refl, obs);
            call.run();
            SCOPED_TRACE("shift " + std::to_string(shift) + (refine_zero ? " zero refined" : ""));
            ASSERT_EQ(call.status(), "Fin normale");
            for (int i = 2; i <= 4; ++i) EXPECT_NEAR(call.params[std::size_t(i)], 4.15689, 4.15689e-6);
            EXPECT_NEAR(call.params[0] * kLibDeg, shift, 1e-5);
            EXPECT_NEAR(call.params[5], 90.0, 1e-4);
            EXPECT_LT(call.fit, 1e-4);
        }
    }
}

}  // namespace
}  // namespace torvan::test
