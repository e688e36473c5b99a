// The pre-transformed 2D vertex every 2D draw of the library sends (x, y, z = 0, rhw = 1, ARGB
// colour, u, v: 28 bytes, vertex format 0x144). Platform-free so vertex gathering builds and is
// tested natively too.
#pragma once

#include <cstdint>

// x, y in pixels of the current target, z = 0, rhw = 1, ARGB colour, texture coordinates.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;

    ScreenVertex() = default;
    ScreenVertex(float px, float py, std::uint32_t argb)
        : x(px), y(py), z(0.0f), rhw(1.0f), colour(argb), u(0.0f), v(0.0f) {}
    ScreenVertex(float px, float py, float tu, float tv, std::uint32_t argb)
        : x(px), y(py), z(0.0f), rhw(1.0f), colour(argb), u(tu), v(tv) {}
};
static_assert(sizeof(ScreenVertex) == 28, "ScreenVertex must match the device's vertex stride");
