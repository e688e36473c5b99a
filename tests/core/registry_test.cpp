// The registry every object kind lives in: handles are 1-based and reused from the first empty
// slot, the count never shrinks, and lookups of 0, negative, out-of-range and emptied handles give
// null. Objects are destroyed exactly once, by Delete or by DeleteAll. A startable registry finds
// and keeps nothing outside its Start .. Stop, and its objects die with the registry already
// stopped.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/registry.h"

namespace {

struct Tracked {
    int id;
    std::vector<int>* destroyed;
    Tracked(int i, std::vector<int>* log) : id(i), destroyed(log) {}
    ~Tracked() { destroyed->push_back(id); }
};

TEST(Registry, HandlesAreReusedFromTheFirstEmptySlot) {
    std::vector<int> destroyed;
    Registry<Tracked> registry;
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(registry.Add(std::make_unique<Tracked>(i, &destroyed)), i);
    EXPECT_TRUE(registry.Delete(2));
    EXPECT_EQ(destroyed, std::vector<int>{2});
    EXPECT_EQ(registry.Count(), 3);
    EXPECT_TRUE(registry.Delete(1));
    EXPECT_EQ(registry.Add(std::make_unique<Tracked>(4, &destroyed)), 1);
    EXPECT_EQ(registry.Add(std::make_unique<Tracked>(5, &destroyed)), 2);
    EXPECT_EQ(registry.Add(std::make_unique<Tracked>(6, &destroyed)), 4);
    EXPECT_EQ(registry.Lookup(2)->id, 5);
}

// Each case fills `start` slots, deletes the listed handles in that order, then adds objects and
// expects them to take these handles: the lowest empty slot each time, then new slots at the end.
struct ReuseCase {
    int start;
    std::vector<int32_t> deleted;
    std::vector<int32_t> expected;
};

TEST(Registry, AddTakesTheLowestEmptySlotWhateverTheDeletionOrder) {
    const ReuseCase cases[] = {
        {5, {5, 1, 3}, {1, 3, 5, 6}},
        {5, {2, 4, 1}, {1, 2, 4, 6}},
        {6, {6, 5, 4}, {4, 5, 6, 7}},
        {4, {4}, {4, 5}},
        {3, {1, 2, 3}, {1, 2, 3, 4}},
        {8, {7, 2, 7, 2, 5}, {2, 5, 7, 9}},  // deleting twice frees once
        {1, {1}, {1, 2}},
        {0, {1}, {1, 2}},
    };
    for (const ReuseCase& c : cases) {
        std::vector<int> destroyed;
        Registry<Tracked> registry;
        for (int i = 1; i <= c.start; ++i)
            registry.Add(std::make_unique<Tracked>(i, &destroyed));
        for (int32_t handle : c.deleted)
            registry.Delete(handle);
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.expected.size(); ++i)
            got.push_back(registry.Add(std::make_unique<Tracked>(100, &destroyed)));
        EXPECT_EQ(got, c.expected) << "start " << c.start;
    }
}

// Long mixed runs of adds and deletes against a model that scans for the first empty slot.
TEST(Registry, ReuseMatchesAFirstEmptySlotScanOverLongRuns) {
    std::mt19937 random(20261218);
    for (int run = 0; run < 20; ++run) {
        std::vector<int> destroyed;
        Registry<Tracked> registry;
        std::vector<bool> live;  // the model: live[i] for handle i + 1
        for (int step = 0; step < 2000; ++step) {
            if (random() % 3 != 0 || live.empty()) {
                size_t first = 0;
                while (first < live.size() && live[first])
                    ++first;
                if (first == live.size()) live.push_back(false);
                live[first] = true;
                ASSERT_EQ(registry.Add(std::make_unique<Tracked>(step, &destroyed)),
                          int32_t(first + 1))
                    << "run " << run << " step " << step;
            } else {
                const size_t pick = random() % live.size();
                EXPECT_EQ(registry.Delete(int32_t(pick + 1)), bool(live[pick]));
                live[pick] = false;
            }
        }
        EXPECT_EQ(registry.Count(), int32_t(live.size()));
    }
}

// After DeleteAll the handles start from 1 again, whatever was freed before.
TEST(Registry, DeleteAllForgetsTheFreedSlots) {
    std::vector<int> destroyed;
    Registry<Tracked> registry;
    for (int i = 1; i <= 5; ++i)
        registry.Add(std::make_unique<Tracked>(i, &destroyed));
    registry.Delete(4);
    registry.Delete(2);
    registry.DeleteAll();
    for (int32_t expected = 1; expected <= 6; ++expected)
        EXPECT_EQ(registry.Add(std::make_unique<Tracked>(10, &destroyed)), expected);
}

TEST(Registry, InvalidHandlesFindNothing) {
    std::vector<int> destroyed;
    Registry<Tracked> registry;
    registry.Add(std::make_unique<Tracked>(1, &destroyed));
    registry.Add(std::make_unique<Tracked>(2, &destroyed));
    registry.Delete(2);
    const int32_t invalid[] = {
        0, -1, 3, 1000, INT32_MIN, INT32_MAX, static_cast<int32_t>(0xEFFFFFFFu), 2};
    for (int32_t handle : invalid) {
        EXPECT_EQ(registry.Lookup(handle), nullptr) << handle;
        EXPECT_FALSE(registry.Delete(handle)) << handle;
    }
    EXPECT_EQ(destroyed, std::vector<int>{2});
    EXPECT_EQ(registry.Add(nullptr), 0);
    EXPECT_EQ(registry.Count(), 2);
}

TEST(Registry, DeleteAllDestroysEachLiveObjectOnce) {
    std::vector<int> destroyed;
    {
        Registry<Tracked> registry;
        for (int i = 1; i <= 4; ++i)
            registry.Add(std::make_unique<Tracked>(i, &destroyed));
        registry.Delete(3);
        registry.DeleteAll();
        EXPECT_EQ(registry.Count(), 0);
        EXPECT_EQ(registry.Lookup(1), nullptr);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{3, 4, 2, 1}));
}

TEST(Registry, ForEachVisitsLiveObjectsInHandleOrder) {
    std::vector<int> destroyed, seen;
    Registry<Tracked> registry;
    for (int i = 1; i <= 4; ++i)
        registry.Add(std::make_unique<Tracked>(i * 10, &destroyed));
    registry.Delete(2);
    registry.ForEach([&seen](int32_t handle, Tracked& t) { seen.push_back(handle * 1000 + t.id); });
    EXPECT_EQ(seen, (std::vector<int>{1010, 3030, 4040}));
}

// Every operation of a registry that is not started (never, or no longer) fails quietly.
void ExpectStopped(StartableRegistry<Tracked>& registry, std::vector<int>* destroyed) {
    EXPECT_FALSE(registry.IsStarted());
    const size_t before = destroyed->size();
    EXPECT_EQ(registry.Add(std::make_unique<Tracked>(99, destroyed)), 0);
    ASSERT_EQ(destroyed->size(), before + 1) << "a refused object is destroyed, not kept";
    EXPECT_EQ(destroyed->back(), 99);
    EXPECT_EQ(registry.Lookup(1), nullptr);
    EXPECT_FALSE(registry.Delete(1));
    EXPECT_EQ(registry.Count(), 0);
    int visits = 0;
    registry.ForEach([&visits](int32_t, Tracked&) { ++visits; });
    EXPECT_EQ(visits, 0);
}

TEST(StartableRegistry, FindsAndKeepsNothingOutsideStartToStop) {
    std::vector<int> destroyed;
    StartableRegistry<Tracked> registry;
    ExpectStopped(registry, &destroyed);
    registry.Start();
    EXPECT_TRUE(registry.IsStarted());
    EXPECT_EQ(registry.Add(std::make_unique<Tracked>(1, &destroyed)), 1);
    EXPECT_EQ(registry.Add(std::make_unique<Tracked>(2, &destroyed)), 2);
    EXPECT_EQ(registry.Lookup(2)->id, 2);
    EXPECT_EQ(registry.Count(), 2);
    destroyed.clear();
    registry.Stop();
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
    ExpectStopped(registry, &destroyed);
    registry.Stop();  // stopping twice is harmless
    registry.Start();
    EXPECT_EQ(registry.Add(std::make_unique<Tracked>(3, &destroyed)), 1)
        << "a restarted registry hands out handles from 1 again";
}

TEST(StartableRegistry, StartingAgainReplacesTheObjects) {
    std::vector<int> destroyed;
    StartableRegistry<Tracked> registry;
    registry.Start();
    registry.Add(std::make_unique<Tracked>(1, &destroyed));
    registry.Start();
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(registry.Lookup(1), nullptr);
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_TRUE(registry.IsStarted());
}

// An object whose destructor looks up another handle (a camera deleting its sky): during Stop the
// registry already reads as stopped, so the lookup finds nothing instead of a dying neighbour.
struct LooksUpOnDestruction {
    StartableRegistry<LooksUpOnDestruction>* registry;
    int32_t other;
    std::vector<bool>* foundOther;
    LooksUpOnDestruction(StartableRegistry<LooksUpOnDestruction>* r, int32_t o,
                         std::vector<bool>* f)
        : registry(r), other(o), foundOther(f) {}
    ~LooksUpOnDestruction() {
        foundOther->push_back(registry->Lookup(other) != nullptr);
        foundOther->push_back(registry->IsStarted());
    }
};

TEST(StartableRegistry, DestructorsRunWithTheRegistryStopped) {
    std::vector<bool> seen;
    StartableRegistry<LooksUpOnDestruction> registry;
    registry.Start();
    registry.Add(std::make_unique<LooksUpOnDestruction>(&registry, 2, &seen));
    registry.Add(std::make_unique<LooksUpOnDestruction>(&registry, 1, &seen));
    ASSERT_TRUE(seen.empty());
    registry.Stop();
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, false}));
}

}  // namespace
