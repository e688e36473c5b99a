// A list of distinct pointers kept in the order they were appended, where an item is removed and
// the i-th item reached in O(log n) however long the list is (the camera list, whose current
// camera is named by position). Removed items leave holes counted by a Fenwick tree of live
// flags; the holes are squeezed out once they outnumber the live items, so the cost stays
// amortised and the memory bounded. Each item carries its own slot (`size_t rankedListSlot`),
// so adding and removing allocate nothing beyond the list's arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class RankedList {
public:
    // Appends item at the end; an item already in the list is not added twice.
    void Append(T* item) {
        if (item == nullptr || Holds(item)) return;
        item->rankedListSlot = slots.size();
        slots.push_back(item);
        GrowTree();
        ++live;
    }

    // Takes item out, later items moving down by one position; false when it is not in the list.
    bool Remove(T* item) {
        if (item == nullptr || !Holds(item)) return false;
        const size_t slot = item->rankedListSlot;
        slots[slot] = nullptr;
        AddToTree(slot, -1);
        --live;
        if (slots.size() - live > live + kSlack) Compact();
        return true;
    }

    // The item at position (0-based, counting live items only), or null past the end.
    T* At(size_t position) const {
        if (position >= live) return nullptr;
        return slots[SlotOfRank(position + 1)];
    }

    size_t Size() const { return live; }

    void Clear() {
        slots.clear();
        tree.clear();
        live = 0;
    }

    // Calls visit(position, item) in order until it returns true; the position it stopped at, or
    // -1 when it never did.
    template <typename Visit>
    int64_t FindFirst(Visit visit) const {
        size_t position = 0;
        for (T* item : slots) {
            if (item == nullptr) continue;
            if (visit(position, item)) return static_cast<int64_t>(position);
            ++position;
        }
        return -1;
    }

private:
    // Holes allowed beyond the live count before squeezing, so small lists never compact.
    static constexpr size_t kSlack = 64;

    // An item's slot goes stale when it leaves the list; it counts only while the slot holds it.
    bool Holds(const T* item) const {
        return item->rankedListSlot < slots.size() && slots[item->rankedListSlot] == item;
    }

    // tree is 1-based: tree[i] counts live slots in (i - lowbit(i), i].
    static size_t LowBit(size_t i) { return i & (~i + 1); }

    int64_t Prefix(size_t i) const {
        int64_t sum = 0;
        for (; i > 0; i -= LowBit(i))
            sum += tree[i];
        return sum;
    }

    // Extends the tree by the slot just appended (live), from the prefix sums it already holds.
    void GrowTree() {
        if (tree.empty()) tree.push_back(0);
        const size_t i = tree.size();
        tree.push_back(static_cast<int32_t>(1 + Prefix(i - 1) - Prefix(i - LowBit(i))));
    }

    void AddToTree(size_t slot, int32_t delta) {
        for (size_t i = slot + 1; i < tree.size(); i += LowBit(i))
            tree[i] += delta;
    }

    // The slot holding the rank-th live item (1-based rank), by descending the tree.
    size_t SlotOfRank(size_t rank) const {
        size_t step = 1;
        while (step * 2 < tree.size())
            step *= 2;
        size_t at = 0;
        int64_t remaining = static_cast<int64_t>(rank);
        for (; step > 0; step /= 2) {
            if (at + step < tree.size() && tree[at + step] < remaining) {
                at += step;
                remaining -= tree[at];
            }
        }
        return at;  // tree index at + 1, slot at
    }

    void Compact() {
        std::vector<T*> kept;
        kept.reserve(live);
        for (T* item : slots) {
            if (item != nullptr) kept.push_back(item);
        }
        Clear();
        for (T* item : kept)
            Append(item);
    }

    std::vector<T*> slots;  // append order; null where an item was removed
    std::vector<int32_t> tree;
    size_t live = 0;
};
