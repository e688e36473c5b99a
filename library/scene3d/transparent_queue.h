// Transparent surfaces waiting to be drawn after the opaque ones, farthest first. Each keeps the
// mesh matrix it was queued with. Insertion only records a sort key; the order is put together by
// one sort when the entries are read, so a frame of n surfaces costs n log n, not n squared.
// Plain data (the surface and its mesh are opaque pointers here), so the ordering is tested
// natively.
#pragma once

#include <cstddef>
#include <cstdint>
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
    void Clear();
    size_t Count() const { return entries.size(); }
    // The entries in drawing order.
    const std::vector<QueuedSurface>& Entries() const;

private:
    // Where an entry goes among those of equal depth: the equal-key rule above, taken apart.
    // kFront: queued while a deeper entry led the queue, so it goes before its key's older
    // entries. kHead: it became the head. kBehindHead: its key led the queue, so it goes right
    // behind the head. Within a rank the newer entry comes first.
    enum Rank : uint8_t { kFront = 0, kHead = 1, kBehindHead = 2 };
    struct SortKey {
        float viewDepth;
        Rank rank;
        uint64_t sequence;
        size_t index;  // into entries
    };

    void PutInOrder() const;
    // Gives the entries, already in order, keys that keep that order and place later insertions
    // as the equal-key rule would among them.
    void RekeyInOrder();
    // A depth that compares with nothing (NaN) defeats sorting: from then until Clear, entries
    // are placed one by one by scanning, as the rule reads.
    void InsertByScan(const QueuedSurface& entry);

    mutable std::vector<QueuedSurface> entries;
    mutable std::vector<SortKey> keys;
    mutable bool ordered = true;
    bool scanning = false;
    float deepest = 0.0f;  // the head's depth while not empty
    uint64_t nextSequence = 0;
};
