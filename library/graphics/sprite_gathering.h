// Gathers consecutive sprite quads that share one texture and one blending into a single vertex
// run with a shared index list, so the run reaches the device in one call. Platform-free: the
// texture is only an identity here; the Windows side owns the device and the texture's lifetime.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/screen_vertex.h"

// What quads must share to be drawn by one call. Render states are not part of it: any change of
// a cached state sends the pending run first, so a run always has one set of states.
struct SpriteRunKey {
    const void* texture = nullptr;
    bool opaque = false;  // drawn with alpha blending switched off

    bool operator==(const SpriteRunKey& o) const {
        return texture == o.texture && opaque == o.opaque;
    }
};

class SpriteGatherer {
public:
    // 16-bit indices reach 65 536 vertices: at most this many quads go into one call.
    static constexpr std::uint32_t kMaxQuads = 16384;

    bool Empty() const { return vertices.empty(); }
    // Whether a quad drawn with this key can join the pending run; if not, the run is sent first.
    bool Accepts(const SpriteRunKey& key) const {
        return Empty() || (key == runKey && QuadCount() < kMaxQuads);
    }
    // Appends a quad given in triangle-strip order (bottom-left, top-left, bottom-right,
    // top-right). The caller has checked Accepts.
    void Add(const SpriteRunKey& key, const ScreenVertex (&quad)[4]);
    // Forgets the run; the vertex storage is kept for the next one.
    void Clear() { vertices.clear(); }

    const SpriteRunKey& Key() const { return runKey; }
    std::uint32_t QuadCount() const { return static_cast<std::uint32_t>(vertices.size() / 4); }
    const ScreenVertex* Vertices() const { return vertices.data(); }

private:
    SpriteRunKey runKey;
    std::vector<ScreenVertex> vertices;
};

// Indices for kMaxQuads quads: quad q is the two triangles its strip makes, (4q, 4q+1, 4q+2) and
// (4q+2, 4q+1, 4q+3), in the strip's own vertex order, so every pixel comes out as it would from
// one strip call per quad.
const std::uint16_t* SpriteQuadIndices();
