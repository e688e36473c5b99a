// Order of the transparent queue (see the header for the rule on equal keys): a sort key per
// entry, one sort per read, and a scanning fallback for depths that do not compare.
#include "scene3d/transparent_queue.h"

#include <algorithm>
#include <cmath>

// Keeps surfaces ordered from the greatest view depth down. Insert appends an entry with its sort
// key, and sorting waits until Entries or RemoveOwner needs the order, so a run of inserts costs
// one sort. NaN depths do not sort, so from the first one on entries are placed by scanning, until
// Clear.
void TransparentQueue::Insert(const QueuedSurface& entry) {
    if (!scanning && std::isnan(entry.viewDepth)) {
        PutInOrder();
        scanning = true;
    }
    if (scanning) {
        InsertByScan(entry);
        return;
    }
    Rank rank = kFront;
    if (entries.empty() || deepest < entry.viewDepth) {
        rank = kHead;
        deepest = entry.viewDepth;
    } else if (entry.viewDepth == deepest) {
        rank = kBehindHead;
    }
    keys.push_back(SortKey{entry.viewDepth, rank, nextSequence++, entries.size()});
    entries.push_back(entry);
    ordered = false;
}

void TransparentQueue::InsertByScan(const QueuedSurface& entry) {
    if (entries.empty() || entries.front().viewDepth < entry.viewDepth) {
        entries.insert(entries.begin(), entry);
        return;
    }
    // Starting at 1 puts an entry as deep as the front one right behind it. Elsewhere a new entry
    // goes ahead of its equals: a second 3 added to 5, 3 lands between them.
    size_t at = 1;
    while (at < entries.size() && entries[at].viewDepth > entry.viewDepth)
        ++at;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

void TransparentQueue::PutInOrder() const {
    if (ordered) return;
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.viewDepth != b.viewDepth) return a.viewDepth > b.viewDepth;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.sequence > b.sequence;
    });
    std::vector<QueuedSurface> sorted;
    sorted.reserve(entries.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        sorted.push_back(entries[keys[i].index]);
        // The keys must follow the entries to their new positions, or the next sort would pick the
        // wrong ones.
        keys[i].index = i;
    }
    entries.swap(sorted);
    ordered = true;
}

void TransparentQueue::RekeyInOrder() {
    const size_t n = entries.size();
    keys.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const float depth = entries[i].viewDepth;
        const Rank rank = i == 0 ? kHead : depth == entries[0].viewDepth ? kBehindHead : kFront;
        // Earlier entries get higher numbers, as the sort expects: three entries get 3, 2, 1, and
        // the next insert 4.
        keys[i] = SortKey{depth, rank, n - i, i};
    }
    nextSequence = n + 1;
    if (n > 0) deepest = entries[0].viewDepth;
}

void TransparentQueue::RemoveOwner(const void* owner) {
    // Sorted before erasing, because removal shifts the positions the keys refer to.
    PutInOrder();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [owner](const QueuedSurface& e) { return e.owner == owner; }),
                  entries.end());
    if (!scanning) RekeyInOrder();
}

void TransparentQueue::Clear() {
    entries.clear();
    keys.clear();
    ordered = true;
    scanning = false;
    nextSequence = 0;
}

const std::vector<QueuedSurface>& TransparentQueue::Entries() const {
    PutInOrder();
    return entries;
}
