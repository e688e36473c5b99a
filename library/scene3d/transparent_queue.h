// Transparent surfaces waiting to be drawn after the opaque ones, farthest first. Entries are
// sorted on insertion by the surface's view depth; each keeps the mesh matrix it was queued with.
// Plain data (the surface and its mesh are opaque pointers here), so the ordering is tested
// natively.
#pragma once

#include <cstddef>
#include <vector>

#include "scene3d/scene_math.h"

struct QueuedSurface {
    const void* owner = nullptr;    // the mesh the surface belongs to
    const void* surface = nullptr;  // not owned
    float viewDepth = 0.0f;
    Mat4 matrix;
};

class TransparentQueue {
public:
    // A deeper surface goes before every shallower one; an equal key goes before older entries
    // of that key, except that it never displaces the head.
    void Insert(const QueuedSurface& entry);
    // Forgets the entries of one mesh (its surfaces are about to be freed).
    void RemoveOwner(const void* owner);
    void Clear() { entries.clear(); }
    size_t Count() const { return entries.size(); }
    const std::vector<QueuedSurface>& Entries() const { return entries; }

private:
    std::vector<QueuedSurface> entries;
};
