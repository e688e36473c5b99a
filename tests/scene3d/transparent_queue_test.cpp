// Order of the transparent queue: farthest first, with the documented rule for equal keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "scene3d/transparent_queue.h"
#include "support/scanning_queue.h"

namespace {

// Surfaces are named by small integers cast to pointers; the queue never dereferences them.
const void* Tag(intptr_t n) {
    return reinterpret_cast<const void*>(n);
}

std::vector<intptr_t> Order(const TransparentQueue& queue) {
    std::vector<intptr_t> order;
    for (const QueuedSurface& e : queue.Entries())
        order.push_back(reinterpret_cast<intptr_t>(e.surface));
    return order;
}

TransparentQueue Queued(const std::vector<std::pair<intptr_t, float>>& surfaces) {
    TransparentQueue queue;
    for (const auto& [tag, depth] : surfaces)
        queue.Insert({Tag(tag % 10), Tag(tag), depth, {}});
    return queue;
}

TEST(TransparentQueue, FarthestFirst) {
    struct Case {
        std::vector<std::pair<intptr_t, float>> inserted;
        std::vector<intptr_t> drawn;
    };
    const Case cases[] = {
        {{{5, 5}, {9, 9}, {7, 7}}, {9, 7, 5}},
        {{{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {4, 3, 2, 1}},
        {{{4, 4}, {3, 3}, {2, 2}, {1, 1}}, {4, 3, 2, 1}},
        // Equal keys: the newcomer goes before older nodes of that key, but never before the head.
        {{{11, 5}, {12, 5}, {13, 5}}, {11, 13, 12}},
        {{{21, 9}, {22, 5}, {23, 5}}, {21, 23, 22}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Order(Queued(c.inserted)), c.drawn);
}

TEST(TransparentQueue, RemovingAMeshForgetsOnlyItsSurfaces) {
    TransparentQueue queue = Queued({{11, 3}, {22, 8}, {31, 5}});  // owners 1, 2, 1
    queue.RemoveOwner(Tag(1));
    EXPECT_EQ(Order(queue), (std::vector<intptr_t>{22}));
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0u);
}

// Random frames: few distinct depths (so equal keys are common), rising and falling runs, owners
// removed mid-frame, the order read mid-frame, and now and then a NaN depth.
TEST(TransparentQueue, DrawsInTheScanningQueuesOrder) {
    std::mt19937 random(1218);
    for (int frame = 0; frame < 400; ++frame) {
        TransparentQueue queue;
        ScanningQueue reference;
        const int distinct = 1 + int(random() % 12);
        const bool withNaN = frame % 10 == 9;
        const int steps = 1 + int(random() % 300);
        for (int step = 0; step < steps; ++step) {
            const uint32_t roll = random() % 100;
            if (roll < 6) {
                const void* owner = Tag(intptr_t(random() % 7));
                queue.RemoveOwner(owner);
                reference.RemoveOwner(owner);
            } else if (roll < 9) {
                ASSERT_EQ(Order(queue), reference.Order()) << "frame " << frame;
            } else {
                float depth = float(int(random() % uint32_t(distinct)) - 3);
                if (withNaN && roll < 12) depth = std::nanf("");
                if (roll > 96) depth = -0.0f;
                const QueuedSurface entry{Tag(step % 7), Tag(step + 1000), depth, {}};
                queue.Insert(entry);
                reference.Insert(entry);
            }
        }
        ASSERT_EQ(Order(queue), reference.Order()) << "frame " << frame;
        EXPECT_EQ(queue.Count(), reference.Order().size());
    }
}

TEST(TransparentQueue, ClearStartsAFreshFrameAfterANaN) {
    TransparentQueue queue;
    queue.Insert({Tag(1), Tag(1), std::nanf(""), {}});
    queue.Insert({Tag(2), Tag(2), 4.0f, {}});
    queue.Clear();
    for (const auto& [tag, depth] : std::vector<std::pair<intptr_t, float>>{{5, 5}, {9, 9}, {7, 7}})
        queue.Insert({Tag(tag), Tag(tag), depth, {}});
    EXPECT_EQ(Order(queue), (std::vector<intptr_t>{9, 7, 5}));
}

}  // namespace
