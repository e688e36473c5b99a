// The one object registry every kind of library object lives in (images, fonts, banks, sounds,
// state machines, entities, terrains): owned objects in a growable slot array, 1-based handles,
// the lowest emptied slot reused (found through a min-heap of freed slots, so adding costs the
// same however many objects exist), and a lookup that is the single place where handles are
// checked. StartableRegistry is the same registry for a module whose objects exist only between its
// start and stop steps, so no module writes its own null checks around a registry pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

template <typename T>
class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry() { DeleteAll(); }

    // Takes ownership and returns the new handle: the first empty slot, else a new slot at the end.
    // A null object is not stored and gives handle 0.
    int32_t Add(std::unique_ptr<T> object) {
        if (!object) return 0;
        // Entries that no longer name an empty slot (dropped by DeleteAll, or refilled after it)
        // are skipped here rather than hunted down when they go stale.
        while (!freed.empty()) {
            const size_t i = freed.top();
            freed.pop();
            if (i < slots.size() && !slots[i]) {
                slots[i] = std::move(object);
                return static_cast<int32_t>(i + 1);
            }
        }
        slots.push_back(std::move(object));
        return static_cast<int32_t>(slots.size());
    }

    // The object a handle names, or null for 0, negative, out-of-range and emptied handles.
    T* Lookup(int32_t handle) const {
        if (handle < 1 || static_cast<size_t>(handle) > slots.size()) return nullptr;
        return slots[static_cast<size_t>(handle) - 1].get();
    }

    // Destroys the object and empties its slot; the count never shrinks. False for invalid handles.
    bool Delete(int32_t handle) {
        if (!Lookup(handle)) return false;
        // Move out first so the destructor runs with the slot already empty.
        const size_t i = static_cast<size_t>(handle) - 1;
        std::unique_ptr<T> doomed = std::move(slots[i]);
        freed.push(i);
        doomed.reset();
        return true;
    }

    // Destroys every object, last slot first, and forgets all slots.
    void DeleteAll() {
        while (!slots.empty()) {
            std::unique_ptr<T> doomed = std::move(slots.back());
            slots.pop_back();
            doomed.reset();
        }
        freed = FreedSlots();
    }

    // Number of slots ever appended (live or emptied): valid handles are 1 .. Count().
    int32_t Count() const { return static_cast<int32_t>(slots.size()); }

    // Calls visit(handle, object) for every live object in handle order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i]) visit(static_cast<int32_t>(i + 1), *slots[i]);
        }
    }

private:
    using FreedSlots = std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>>;
    std::vector<std::unique_ptr<T>> slots;
    FreedSlots freed;  // indexes of emptied slots, lowest on top; may hold stale entries
};

// A registry that exists from Start to Stop. Before Start and after Stop every lookup finds
// nothing, Add refuses (0, the object is destroyed), Delete does nothing and Count is 0, so public
// functions called outside the module's lifetime fail quietly like calls with a bad handle.
template <typename T>
class StartableRegistry {
public:
    // An empty registry; one already started is replaced and its objects destroyed.
    void Start() { registry = std::make_unique<Registry<T>>(); }
    // Destroys every object (last slot first) with the registry already stopped, so a destructor
    // that looks a handle up finds nothing. Stopping a stopped registry does nothing.
    void Stop() { registry.reset(); }
    bool IsStarted() const { return registry != nullptr; }

    int32_t Add(std::unique_ptr<T> object) {
        return registry ? registry->Add(std::move(object)) : 0;
    }
    T* Lookup(int32_t handle) const { return registry ? registry->Lookup(handle) : nullptr; }
    bool Delete(int32_t handle) { return registry && registry->Delete(handle); }
    int32_t Count() const { return registry ? registry->Count() : 0; }
    template <typename Visit>
    void ForEach(Visit visit) const {
        if (registry) registry->ForEach(visit);
    }

private:
    std::unique_ptr<Registry<T>> registry;
};
