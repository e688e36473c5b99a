// The ordered list behind the camera list: positions count live items only, so removing an item
// moves every later one down by one, exactly as erasing from a vector would. Random runs compare
// every operation with a vector, through many squeezes of the holes removal leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/ranked_list.h"

namespace {

struct Item {
    size_t rankedListSlot = 0;
};

void ExpectSame(const RankedList<Item>& list, const std::vector<Item*>& model) {
    ASSERT_EQ(list.Size(), model.size());
    for (size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(list.At(i), model[i]) << "position " << i;
    EXPECT_EQ(list.At(model.size()), nullptr);
}

TEST(RankedList, RemovalMovesLaterItemsDownAndRefusesStrangers) {
    Item items[4] = {};
    RankedList<Item> list;
    for (Item& item : items)
        list.Append(&item);
    list.Append(&items[1]);  // already in: not added twice
    EXPECT_TRUE(list.Remove(&items[1]));
    EXPECT_FALSE(list.Remove(&items[1]));
    Item stranger;
    EXPECT_FALSE(list.Remove(&stranger));
    ExpectSame(list, {&items[0], &items[2], &items[3]});
    EXPECT_EQ(list.FindFirst([&](size_t, Item* item) { return item == &items[3]; }), 2);
    EXPECT_EQ(list.FindFirst([](size_t, Item*) { return false; }), -1);
    list.Clear();
    ExpectSame(list, {});
    list.Append(&items[2]);
    ExpectSame(list, {&items[2]});
}

TEST(RankedList, RandomRunsMatchAVector) {
    std::vector<Item> storage(3000);
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        RankedList<Item> list;
        std::vector<Item*> model;
        std::vector<Item*> outside;
        for (Item& item : storage)
            outside.push_back(&item);
        // Early seeds lean towards removal, so the list empties and refills across squeezes.
        const unsigned appendShare = seed % 3 == 0 ? 40 : 60;
        for (int step = 0; step < 4000; ++step) {
            const bool append = !outside.empty() && (model.empty() || random() % 100 < appendShare);
            if (append) {
                const size_t pick = random() % outside.size();
                Item* item = outside[pick];
                outside.erase(outside.begin() + static_cast<long>(pick));
                list.Append(item);
                model.push_back(item);
            } else {
                const size_t pick = random() % model.size();
                Item* item = model[pick];
                model.erase(model.begin() + static_cast<long>(pick));
                outside.push_back(item);
                ASSERT_TRUE(list.Remove(item));
            }
            if (step % 97 == 0) ExpectSame(list, model);
        }
        ExpectSame(list, model);
    }
}

}  // namespace
