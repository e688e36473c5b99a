// Comparisons of the scene's vectors and matrices within single-precision rounding.
#pragma once

#include <gtest/gtest.h>

#include "scene3d/scene_math.h"

// The tolerance is absolute: from 128 upwards neighbouring floats are already more than 1e-5
// apart, so larger values need their own.
constexpr float kSceneTolerance = 1e-5f;

inline void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = kSceneTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectMatrix(const Mat4& actual, const Mat4& expected,
                         float tolerance = kSceneTolerance) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "element " << i << j;
}

// Expects four rows of four values, as the counts are not checked; the third value of the second
// row goes to m[1][2].
inline Mat4 MatrixOfRows(std::initializer_list<std::initializer_list<float>> rows) {
    Mat4 r;
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (float v : row)
            r.m[i][j++] = v;
        ++i;
    }
    return r;
}
