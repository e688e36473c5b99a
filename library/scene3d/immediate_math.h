// Arithmetic of the immediate 3D calls: how many vertices a primitive run needs, the screen
// point packing of ProjectToScreen, and the billboard's world matrix. Plain math, no device.
#pragma once

#include <cstdint>

#include "scene3d/scene_math.h"

// Vertices that primitiveCount primitives of a Direct3D primitive type (1 points, 2 lines,
// 3 line strip, 4 triangles, 5 triangle strip, 6 fan) read; -1 for an unknown type or a
// negative count.
int64_t VerticesNeeded(int32_t primitiveType, int32_t primitiveCount);

// Screen coordinates converted toward zero (out-of-range values clamp, not-a-number gives 0),
// x in the low 32 bits and y in the high 32 bits.
int64_t PackScreenPoint(float x, float y);

// Where a world point lands on a viewport (x, y, width, height) under view and projection.
void ProjectPoint(Vec3 world, const Mat4& view, const Mat4& projection, float viewportX,
                  float viewportY, float viewportWidth, float viewportHeight, float* screenX,
                  float* screenY);

// The camera's world frame moved to the billboard's position: the square faces the camera
// with its edges along the screen axes, however the camera is turned or rolled.
Mat4 BillboardMatrix(const Mat4& cameraWorld, Vec3 position);
