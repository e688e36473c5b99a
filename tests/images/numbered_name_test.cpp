// Numbered file names: where the number goes, what the extension is, and which number the probe
// settles on (the first free one, so deleted numbers are reused), including numbers past 9999.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "images/numbered_name.h"

namespace {

TEST(NumberedName, NumberGoesBeforeTheFirstDot) {
    const struct {
        const char* pattern;
        int32_t number;
        const char* name;
    } cases[] = {
        {"ZRshot.jpg", 0, "ZRshot0000.jpg"},
        {"ZRshot.jpg", 1, "ZRshot0001.jpg"},
        {"shot", 0, "shot0000.bmp"},
        {"a.b.png", 7, "a0007.b.png"},
        {"shot.png", 12345, "shot12345.png"},
        {"shot.png", 99999999, "shot99999999.png"},
        {"shot.png", INT32_MAX, "shot2147483647.png"},
        {".png", 3, "0003.png"},
        {"dir\\x.dds", 42, "dir\\x0042.dds"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(NumberedName(EngineString(c.pattern), c.number).c_str(), c.name) << c.pattern;
    }
}

TEST(NumberedName, FirstFreeNumberIsUsed) {
    std::set<std::string> taken;
    auto exists = [&taken](const char* name) { return taken.count(name) != 0; };
    EXPECT_STREQ(FirstFreeNumberedName(EngineString("s.png"), exists).c_str(), "s0000.png");
    taken = {"s0000.png", "s0001.png"};
    EXPECT_STREQ(FirstFreeNumberedName(EngineString("s.png"), exists).c_str(), "s0002.png");
    taken = {"s0001.png"};  // 0000 deleted: it is free again
    EXPECT_STREQ(FirstFreeNumberedName(EngineString("s.png"), exists).c_str(), "s0000.png");
}

TEST(NumberedName, CountsPastFourDigits) {
    int probes = 0;
    auto exists = [&probes](const char*) { return ++probes <= 10000; };
    EXPECT_STREQ(FirstFreeNumberedName(EngineString("s.png"), exists).c_str(), "s10000.png");
}

}  // namespace
