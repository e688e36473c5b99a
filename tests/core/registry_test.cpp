// The registry every object kind lives in: handles are 1-based and reused from the first empty
// slot, the count never shrinks, and lookups of 0, negative, out-of-range and emptied handles give
// null. Objects are destroyed exactly once, by Delete or by DeleteAll.
#include <gtest/gtest.h>

#include <memory>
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

}  // namespace
