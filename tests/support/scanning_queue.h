// The transparent queue as it was first written, inserting by scanning: the reference the sorted
// queue's order is checked against and the cost it is measured against. Kept apart from the
// library's own scanning fallback, so a fault there cannot hide in its reference.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene3d/transparent_queue.h"

class ScanningQueue {
public:
    void Clear() { entries.clear(); }
    void Insert(const QueuedSurface& entry) {
        if (entries.empty() || entries.front().viewDepth < entry.viewDepth) {
            entries.insert(entries.begin(), entry);
            return;
        }
        size_t at = 1;
        while (at < entries.size() && entries[at].viewDepth > entry.viewDepth)
            ++at;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
    void RemoveOwner(const void* owner) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [owner](const QueuedSurface& e) { return e.owner == owner; }),
                      entries.end());
    }
    std::vector<intptr_t> Order() const {
        std::vector<intptr_t> order;
        for (const QueuedSurface& e : entries)
            order.push_back(reinterpret_cast<intptr_t>(e.surface));
        return order;
    }

    const std::vector<QueuedSurface>& Entries() const { return entries; }

private:
    std::vector<QueuedSurface> entries;
};
