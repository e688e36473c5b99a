// Pack writer: names that differ only in case are one name. Two entries with one name are refused
// with a message naming the second; folders spelled differently are merged; equal file names in
// different folders are distinct entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ardelix/packs.h"
#include "pack_test_files.h"
#include "packs/pack_reader.h"

namespace {

using namespace packtest;

struct NamesCase {
    int version;
    std::vector<std::string> paths;
    std::string error;  // empty: written
    int32_t entries;    // when written
};

TEST(PackWriter, NamesDifferingOnlyInCaseAreOneName) {
    const NamesCase cases[] = {
        {103, {"a.txt", "b.txt", "A.TXT"}, "two entries named 'A.TXT' (names ignore case)", 0},
        {103, {"x", "y", "z", "Y"}, "two entries named 'Y' (names ignore case)", 0},
        {103, {"a\\b", "A\\c", "a\\B"}, "two entries named 'a\\B' (names ignore case)", 0},
        {103, {"\xe4.txt", "\xc4.txt"}, "", 2},  // only ASCII letters fold
        {210,
         {"gfx\\pin.tga", "GFX\\PIN.TGA"},
         "two entries named 'GFX\\PIN.TGA' (names ignore case)",
         0},
        {210, {"gfx\\pin.tga", "sfx\\pin.tga", "pin.tga"}, "", 3},
        {210, {"gfx\\pin.tga", "Gfx\\Panel.tga", "GFX\\a\\pin.tga"}, "", 3},
        {210, {"a\\b", "a\\B\\c"}, "", 2},  // a file and a folder may share a name
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.paths.back());
        PackLayout layout;
        for (size_t i = 0; i < c.paths.size(); ++i)
            layout.files.push_back({c.paths[i], Text(50, uint32_t(i))});
        std::string error;
        const bool written =
            WritePackFile("names.qdf", c.version, layout, PackEncoding::Raw, &error);
        EXPECT_EQ(written, c.error.empty());
        EXPECT_EQ(error, c.error);
        if (!written) continue;
        ResourcePack* pack = OpenPack("names.qdf");
        EXPECT_EQ(GetPackEntryCount(pack), c.entries);
        for (const std::string& path : c.paths)
            EXPECT_GE(FindPackEntry(pack, path.c_str()), 0) << path;
        ClosePack(pack);
    }
    std::remove("names.qdf");
}

// Folders met in any spelling land in the folder first written, so the reader finds every file.
TEST(PackWriter, FolderSpellingsMerge) {
    PackLayout layout;
    layout.folders = {"Gfx\\Empty"};
    layout.files = {
        {"gfx\\a", Text(10, 1)}, {"GFX\\b", Text(10, 2)}, {"gFx\\EMPTY\\c", Text(10, 3)}};
    WritePack("merge.qdf", 210, layout, PackEncoding::Raw);
    ResourcePack* pack = OpenPack("merge.qdf");
    ASSERT_EQ(GetPackEntryCount(pack), 3);
    std::vector<std::string> folders = ListPackFolders(pack);
    EXPECT_EQ(folders, (std::vector<std::string>{"Gfx", "Gfx\\Empty"}));
    EXPECT_EQ(FindPackEntry(pack, "gfx\\empty\\C"), 2);
    ClosePack(pack);
    std::remove("merge.qdf");
}

}  // namespace
