// Temporary names for pack entries: whatever an entry is called, the name stays one plain file
// name inside the temporary folder and keeps the extension the sound loader reads its kind from.
#include <gtest/gtest.h>

#include <string>

#include "packs/entry_file_name.h"

namespace {

TEST(EntryFileName, ReducesEveryNameToAPlainFileName) {
    const struct {
        const char* entry;
        const char* expected;
    } cases[] = {
        {"boom.wav", "p_boom.wav"},
        {"sfx\\Boom.OGG", "p_Boom.OGG"},
        {"..\\..\\x.wav", "p_x.wav"},
        {"../../x.wav", "p_x.wav"},
        {"sub/dir\\", "p_"},
        {"..", "p_._"},
        {"a..b...wav", "p_a._b._.wav"},
        {"C:x.wav", "p_C_x.wav"},
        {"x.wav:stream", "p_x.wav_stream"},
        {"two words?*<>|\".mp3", "p_two_words______.mp3"},
        {"\xE9t\xE9.wav", "p__t_.wav"},
        {"", "p_"},
        {nullptr, "p_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryFileName("p_", c.entry), c.expected) << (c.entry ? c.entry : "null");
}

TEST(EntryFileName, LongNamesKeepTheirEnd) {
    const std::string longName = "folder\\" + std::string(200, 'n') + ".ogg";
    const std::string reduced = EntryFileName("pk7_", longName.c_str());
    EXPECT_EQ(reduced.size(), 4 + kMaxEntryFileNameLength);
    EXPECT_EQ(reduced.substr(reduced.size() - 5), "n.ogg");
    // A cut that starts at a dot must not join it to a prefix ending in one.
    const std::string dots = std::string(100, '.');
    EXPECT_EQ(EntryFileName("p.", dots.c_str()).find(".."), std::string::npos);
}

TEST(EntryFileName, NoNameEverHoldsASeparatorColonOrDoubleDot) {
    // Every name of up to three bytes from the bytes that matter here.
    const char alphabet[] = {'.', '\\', '/', ':', 'a', ' ', '\0'};
    for (char a : alphabet) {
        for (char b : alphabet) {
            for (char c : alphabet) {
                const char entry[] = {a, b, c, '\0'};
                const std::string name = EntryFileName("p", entry);
                EXPECT_EQ(name.find_first_of("\\/:"), std::string::npos) << name;
                EXPECT_EQ(name.find(".."), std::string::npos) << name;
            }
        }
    }
}

}  // namespace
