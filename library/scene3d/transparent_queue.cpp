// Insertion order of the transparent queue (see the header for the rule on equal keys).
#include "scene3d/transparent_queue.h"

#include <algorithm>

void TransparentQueue::Insert(const QueuedSurface& entry) {
    if (entries.empty() || entries.front().viewDepth < entry.viewDepth) {
        entries.insert(entries.begin(), entry);
        return;
    }
    size_t at = 1;
    while (at < entries.size() && entries[at].viewDepth > entry.viewDepth)
        ++at;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

void TransparentQueue::RemoveOwner(const void* owner) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [owner](const QueuedSurface& e) { return e.owner == owner; }),
                  entries.end());
}
