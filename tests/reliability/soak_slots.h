// What a registry must look like during the soak: which slots hold which kind of object and the
// mark each was given, so the handle of every new object can be predicted (the first empty slot,
// else one past the end) and every live object checked against what it was made with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SoakSlot {
    bool live = false;
    int32_t kind = 0;   // which maker made it (several kinds share a registry)
    uint64_t mark = 0;  // what the maker gave the object, checked while it lives
    int32_t owner = 0;  // the object whose deletion takes this one along (a camera's sky), or 0
};

class SoakSlots {
public:
    int32_t NextHandle() const {
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].live) return int32_t(i + 1);
        return int32_t(slots.size() + 1);
    }
    // Whether a handle goes to a slot emptied earlier rather than to a new one at the end.
    bool Reuses(int32_t handle) const { return size_t(handle) <= slots.size(); }
    void Took(int32_t handle, int32_t kind, uint64_t mark, int32_t owner = 0) {
        if (size_t(handle) > slots.size()) slots.resize(size_t(handle));
        slots[size_t(handle) - 1] = {true, kind, mark, owner};
    }
    void Emptied(int32_t handle) { slots[size_t(handle) - 1] = SoakSlot(); }
    const SoakSlot& At(int32_t handle) const { return slots[size_t(handle) - 1]; }
    bool Live(int32_t handle) const {
        return handle >= 1 && size_t(handle) <= slots.size() && slots[size_t(handle) - 1].live;
    }
    // Live handles, all kinds or one.
    std::vector<int32_t> Handles(int32_t kind = 0) const {
        std::vector<int32_t> out;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].live && (kind == 0 || slots[i].kind == kind))
                out.push_back(int32_t(i + 1));
        return out;
    }
    // Slots ever used: what the registry's count must be.
    int32_t Count() const { return int32_t(slots.size()); }

private:
    std::vector<SoakSlot> slots;
};
