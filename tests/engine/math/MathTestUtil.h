/*
 * Lets math tests compare vectors by component and quaternions by the angle between them. Both
 * checks return an AssertionResult, so a failed EXPECT_TRUE prints the values through Show instead
 * of a bare false.
 */
#pragma once
// Comparisons for vectors and rotations in math tests.
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "math/Rotation.h"
#include "math/Types.h"

namespace engine::test {

template <int N> std::string Show(const glm::vec<N, float>& v) {
    std::string text = "(";
    for (int i = 0; i < N; ++i) text += (i ? ", " : "") + std::to_string(v[i]);
    return text + ")";
}

inline std::string Show(Quat q) {
    return "quat(w " + std::to_string(q.w) + ", " + Show(Vec3(q.x, q.y, q.z)) + ")";
}

template <int N>
::testing::AssertionResult VecNear(const glm::vec<N, float>& actual, const glm::vec<N, float>& expected,
                                   float tolerance = 1e-5f) {
    for (int i = 0; i < N; ++i) {
        // The negated <= makes a NaN component fail; a plain > would be false for NaN and let it
        // pass. The tolerance is absolute, so large coordinates may need a wider one.
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << Show(actual) << " is not within " << tolerance << " of " << Show(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// Same orientation (q and -q are the same), within toleranceDegrees.
inline ::testing::AssertionResult SameRotation(Quat actual, Quat expected, float toleranceDegrees = 1e-3f) {
    const float angle = Rotation::Angle(actual, expected);
    // A NaN angle fails this comparison as well and ends in the failure below.
    if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Show(actual) << " is " << angle << " degrees from " << Show(expected);
}

} // namespace engine::test
