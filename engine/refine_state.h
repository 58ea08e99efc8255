// The working state of one refinement: everything `calcul` sets up, the least squares
// read and write, and the report prints. One instance lives in static storage and is
// set afresh by every call; nothing of one call is used by the next.
#pragma once
#include <array>
#include <cstdint>

#include "torvan_api.h"

namespace torvan::engine {

// Degrees per radian of the library, a truncated decimal held as a 32-bit float.
constexpr float kDegPerRad = torvan_api::kDegPerRad;

constexpr int kMaxReflections = torvan_api::kReflections;
constexpr int kParamCount = torvan_api::kParams;  // zero, half lambda, a*, b*, c*, alpha*, beta*, gamma*
// Up to eight unknowns, then the right-hand side and the calculated theta.
constexpr int kMaxUnknowns = 8;
constexpr int kWorkColumns = kMaxUnknowns + 2;
constexpr int kPackedSize = kMaxUnknowns * (kMaxUnknowns + 1) / 2;
constexpr int kPassCount = 10;

enum ConstraintCode : int32_t { kAllLengthsEqual = 1, kAEqualsB = 2, kNoConstraint = 3 };
enum ShiftModel : int32_t { kConstantShift = 1, kEccentricity = 2 };

// Indexed from 1 like the caller's buffers; element 0 is never used.
using Params1 = std::array<float, kParamCount + 1>;
template <class T>
using Refl1 = std::array<T, kMaxReflections + 1>;

// Least-squares work matrix, column by column: A(i, j) is row i (reflection), column j.
struct WorkMatrix {
    std::array<float, kMaxReflections * kWorkColumns> cells{};
    float& operator()(int i, int j) { return cells[static_cast<std::size_t>((j - 1) * kMaxReflections + (i - 1))]; }
    float operator()(int i, int j) const {
        return cells[static_cast<std::size_t>((j - 1) * kMaxReflections + (i - 1))];
    }
};

// Upper triangle of a symmetric matrix of order n packed row by row, indexed from 1.
using PackedMatrix = std::array<float, kPackedSize + 1>;
constexpr int packed_position(int i, int j, int n) { return (2 * n - i) * (i - 1) / 2 + j; }

struct RefineState {
    std::array<char, 50> report_title{};
    int32_t report_title_length = 0;  // 0..50 characters kept for the report

    int32_t refl_count = 0;
    Refl1<int32_t> h{}, k{}, l{};
    Refl1<float> weights{};
    Refl1<float> obs_theta{};  // radians

    int32_t constraint_code = kNoConstraint;
    bool angle_tie = false;  // rhombohedral: beta* and gamma* follow alpha*
    int32_t shift_model = kConstantShift;

    Params1 param{};
    Params1 flags{};
    int32_t flag_count = 0;  // parameters flagged by the caller
    // The unknowns: flagged parameters that are not tied to another one.
    int32_t free_count = 0;
    Params1 free_param{};
    std::array<int32_t, kParamCount + 1> free_index{};  // parameter that unknown k stands for

    int32_t pass_count = kPassCount;
    WorkMatrix work_matrix;
    PackedMatrix normal_matrix{};
    Refl1<float> calc_theta_out{};
    float fit_scale = 0.0f;
};

// The parameter whose value parameter i takes: b* and c* follow a* under the length
// constraints, beta* and gamma* follow alpha* in a rhombohedral cell. Otherwise i itself.
inline int tie_leader(const RefineState& s, int i) {
    if (i == 4 && (s.constraint_code == kAllLengthsEqual || s.constraint_code == kAEqualsB)) return 3;
    if (i == 5 && s.constraint_code == kAllLengthsEqual) return 3;
    if ((i == 7 || i == 8) && s.angle_tie) return 6;
    return i;
}

}  // namespace torvan::engine
