// Pack reader: packs of both versions written by the library's writer read back byte for byte in
// every encoding; folder lookups, lazy 1.03 names, index ranges and release rules; and damaged
// packs (truncated anywhere, forged counts, offsets, sizes and names, deep trees) are refused or
// leave only the damaged entry unloaded, never reading or handing out bytes the file lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "ardelix/packs.h"
#include "packs/pack_reader.h"
#include "pack_test_files.h"
#include "support/trace_capture.h"

namespace {

using namespace packtest;

// Checks the pack reader by writing small packs, opening them and comparing what comes back with
// the layout they were written from. The damage tests patch bytes of a good pack at known offsets,
// write the result under a second name and open that. A test first looks at GetPackVersion, where
// 0 means the pack stayed closed, then loads or looks up entries, and only after that reads data
// and sizes. Each pack is held by a unique_ptr whose deleter calls ClosePack, so it is closed when
// its scope ends, also when an ASSERT leaves the test early.
struct PackDeleter {
    void operator()(ResourcePack* p) const { ClosePack(p); }
};
using PackPtr = std::unique_ptr<ResourcePack, PackDeleter>;

PackPtr Open(const std::string& path) {
    // A failed open still gives a pack object, with version 0 and a reason in GetPackOpenFailure.
    // Callers therefore test the version, not the pointer.
    return PackPtr(OpenPack(path.c_str()));
}

// Entries in the pre-order the 2.10 tree gives them (root files, GFX, A, A\A).
PackLayout SampleLayout() {
    PackLayout layout;
    // The order is part of the tests: entry i of an opened pack is compared with files[i]. Other
    // tests also rely on these exact values, such as six entries, 5000 bytes for entry 2 and 40000
    // bytes for entry 3, so a change here has to be carried through to them.
    layout.files = {
        {"readme.txt", Text(3000, 1)},
        {"empty.bin", {}},
        {"GFX\\PINS.TGA", Noise(5000, 2)},
        {"GFX\\panel.tga", Text(40000, 3)},
        {"A\\W", Text(100, 4)},
        {"A\\A\\X", Text(700, 5)},
    };
    return layout;
}

// Reads every byte of every loaded entry, so the sanitizer checks that each block really is as
// long as the size the reader reports for it.
uint32_t TouchLoadedEntries(ResourcePack* pack) {
    // The sum is returned so that the reads have a use. It is unsigned, so it may wrap without
    // harm.
    uint32_t sum = 0;
    for (int32_t i = 0; i < GetPackEntryCount(pack); ++i) {
        const uint8_t* data = GetPackEntryData(pack, i);
        if (data == nullptr) continue;
        // The size is asked for after the data because a 1.03 entry reports size 0 until it is
        // loaded, and asking for its data is what loads it.
        const int32_t size = GetPackEntrySize(pack, i);
        EXPECT_GE(size, 0);
        for (int32_t b = 0; b < size; ++b)
            sum += data[b];
    }
    return sum;
}

TEST(PackReader, BothVersionsReadBackWhatWasWritten) {
    const PackLayout layout = SampleLayout();
    struct Case {
        int version;
        PackEncoding encoding;
        int expectedMethod;  // for the compressible text entry; -1 when the writer chooses
    };
    // Raw is recorded as method 0, Lz as 1 and Gzip as 2. For the text entry a 1.03 pack written
    // with Smallest is expected to use 1, as Lz does, while a 2.10 pack may pick either compressed
    // method, so -1 skips the check there.
    const Case cases[] = {
        {103, PackEncoding::Raw, 0},       {103, PackEncoding::Lz, 1},
        {103, PackEncoding::Smallest, 1},  {210, PackEncoding::Raw, 0},
        {210, PackEncoding::Lz, 1},        {210, PackEncoding::Gzip, 2},
        {210, PackEncoding::Smallest, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + " encoding " +
                     std::to_string(int(c.encoding)));
        const std::string path = "roundtrip.qdf";
        WritePack(path, c.version, layout, c.encoding);
        EXPECT_TRUE(IsPackFile(path.c_str()));
        PackPtr pack = Open(path);
        ASSERT_EQ(GetPackVersion(pack.get()), c.version) << GetPackOpenFailure(pack.get());
        ASSERT_EQ(GetPackEntryCount(pack.get()), int32_t(layout.files.size()));
        for (size_t i = 0; i < layout.files.size(); ++i) {
            const PackInputFile& file = layout.files[i];
            SCOPED_TRACE(file.path);
            // The lookup has to come before the size and data checks, because it also loads the
            // entry. Without it a 1.03 entry would still report size 0, and a 2.10 entry would
            // give null data.
            const int32_t index = FindPackEntry(pack.get(), file.path.c_str());
            ASSERT_EQ(index, int32_t(i));
            ASSERT_EQ(GetPackEntrySize(pack.get(), index), int32_t(file.data.size()));
            const uint8_t* data = GetPackEntryData(pack.get(), index);
            // This holds for empty.bin too: a loaded entry of 0 bytes still has a non-null
            // pointer. Null therefore means not loaded, and never just empty.
            ASSERT_NE(data, nullptr);
            EXPECT_TRUE(std::equal(file.data.begin(), file.data.end(), data));
            PackEntryInfo info;
            // The info gives the full path in both versions, whereas GetPackEntryName on a 2.10
            // pack gives the last part alone, PINS.TGA for GFX\PINS.TGA.
            ASSERT_TRUE(ReadPackEntryInfo(pack.get(), index, &info));
            EXPECT_EQ(info.path, file.path);
            // The method is checked on this one entry because its 40000 bytes of text are sure to
            // compress. Noise or an empty entry would say little about the writer's choice.
            if (file.path == "GFX\\panel.tga" && c.expectedMethod >= 0) {
                EXPECT_EQ(info.method, c.expectedMethod);
            }
        }
        std::remove(path.c_str());
    }
}

// A pack image in memory reads exactly as its file: whole, cut inside the tables and cut inside an
// entry's data; no bytes give a closed pack.
TEST(PackReader, MemoryImagesReadAsTheirFiles) {
    const PackLayout layout = SampleLayout();
    for (int version : {103, 210}) {
        SCOPED_TRACE(version);
        WritePack("image.qdf", version, layout, PackEncoding::Lz);
        const Bytes full = ReadWholeFile("image.qdf");
        // In the 2.10 pack, byte 300 falls in the second root folder entry, which runs from 296 to
        // 559. In the 1.03 pack the six offsets end at 12 + 6 * 4 = 36, so 300 lies beyond the
        // table and the later records are what is cut away.
        for (size_t cut : {full.size(), size_t(300), full.size() - 100}) {
            SCOPED_TRACE(cut);
            // Declared before fromMemory and so destroyed after it. The bytes stay valid for the
            // life of the pack whether or not OpenPackMemory keeps a copy.
            const Bytes image(full.begin(), full.begin() + long(cut));
            // Replaces the file with the cut bytes. The whole pack stays in full, so each cut
            // starts from the original and not from the previous cut.
            WriteAll("image.qdf", image);
            PackPtr fromFile = Open("image.qdf");
            PackPtr fromMemory(OpenPackMemory(image.data(), image.size()));
            ASSERT_EQ(GetPackVersion(fromMemory.get()), GetPackVersion(fromFile.get()));
            EXPECT_EQ(GetPackOpenFailure(fromMemory.get()), GetPackOpenFailure(fromFile.get()));
            ASSERT_EQ(GetPackEntryCount(fromMemory.get()), GetPackEntryCount(fromFile.get()));
            EXPECT_EQ(ListPackFolders(fromMemory.get()), ListPackFolders(fromFile.get()));
            // Both packs are loaded in full before the comparison, so a difference in data below
            // is a difference in reading and not in what has been loaded so far. On a closed pack
            // the call does nothing, and the loop then runs over 0 entries.
            LoadPackEntry(fromFile.get(), AllEntries);
            LoadPackEntry(fromMemory.get(), AllEntries);
            for (int32_t i = 0; i < GetPackEntryCount(fromFile.get()); ++i) {
                PackEntryInfo a, b;
                ASSERT_EQ(ReadPackEntryInfo(fromMemory.get(), i, &b),
                          ReadPackEntryInfo(fromFile.get(), i, &a));
                EXPECT_EQ(b.path, a.path);
                EXPECT_EQ(b.storedSize, a.storedSize);
                const int32_t size = GetPackEntrySize(fromFile.get(), i);
                ASSERT_EQ(GetPackEntrySize(fromMemory.get(), i), size);
                const uint8_t* fileData = GetPackEntryData(fromFile.get(), i);
                const uint8_t* memoryData = GetPackEntryData(fromMemory.get(), i);
                // An entry cut short must be unloaded on both sides. The pointers themselves
                // differ, so their null state is compared first and their bytes only when there
                // are some.
                ASSERT_EQ(memoryData == nullptr, fileData == nullptr) << i;
                if (fileData) {
                    EXPECT_TRUE(std::equal(fileData, fileData + size, memoryData));
                }
            }
            // A cut pack may stay closed or have entries missing, so a sum above 0 is asked of the
            // whole image alone.
            if (cut == full.size()) {
                EXPECT_GT(TouchLoadedEntries(fromMemory.get()), 0u);
            }
        }
    }
    // A null pointer counts as no bytes even though the length says 10.
    PackPtr none(OpenPackMemory(nullptr, 10));
    EXPECT_EQ(GetPackVersion(none.get()), 0);
    EXPECT_EQ(FindPackEntry(none.get(), "readme.txt"), -1);
    std::remove("image.qdf");
}

TEST(PackReader, SmallestEncodingKeepsNoiseRaw) {
    PackLayout layout;
    layout.files = {{"noise", Noise(4000, 9)}, {"text", Text(4000, 9)}};
    WritePack("smallest.qdf", 210, layout, PackEncoding::Smallest);
    PackPtr pack = Open("smallest.qdf");
    PackEntryInfo noise, text;
    // Nothing has been loaded yet: method and stored size of a 2.10 entry can be read without
    // decoding it.
    ASSERT_TRUE(ReadPackEntryInfo(pack.get(), 0, &noise));
    ASSERT_TRUE(ReadPackEntryInfo(pack.get(), 1, &text));
    EXPECT_EQ(noise.method, 0);
    // A raw entry stores exactly the bytes it decodes to, so 4000 bytes of noise take 4000 bytes
    // in the pack. The text must take fewer, by whichever method won.
    EXPECT_EQ(noise.storedSize, 4000u);
    EXPECT_NE(text.method, 0);
    EXPECT_LT(text.storedSize, 4000u);
    std::remove("smallest.qdf");
}

TEST(PackReader, FolderLookupIn210) {
    WritePack("folders.qdf", 210, SampleLayout(), PackEncoding::Lz);
    PackPtr pack = Open("folders.qdf");
    ASSERT_EQ(GetPackVersion(pack.get()), 210);
    struct Case {
        const char* name;
        int32_t index;
    };
    // Each part before the last must name a folder at that level, and the last part must name a
    // file directly in it; the search does not go deeper by itself. With its outer backslash
    // dropped, "GFX\\" is the same question as "GFX" and fails the same way.
    const Case cases[] = {
        {"\\gfx\\Pins.tga\\", 2},  // outer backslashes dropped, case ignored
        {"gfx\\PANEL.TGA", 3},
        {"README.TXT", 0},
        {"\\readme.txt", 0},
        {"A\\X", -1},  // X is only in the inner A; the outer A is searched
        {"a\\a\\x", 5},
        {"A\\w", 4},
        {"PINS.TGA", -1},  // not at the root
        {"GFX", -1},       // a folder is not an entry
        {"GFX\\", -1},
        {"\\\\readme.txt", -1},  // only one leading backslash is dropped
        {"nope\\readme.txt", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPackEntry(pack.get(), c.name), c.index);
        if (c.index >= 0) {
            // In a 2.10 pack GetPackEntryData does not load anything, as ReleaseRulesOf210 shows.
            // Data here proves that FindPackEntry loaded the entry it found.
            EXPECT_NE(GetPackEntryData(pack.get(), c.index), nullptr);
        }
    }
    std::remove("folders.qdf");
}

TEST(PackReader, NamesOf103EntriesAreKnownOnlyOnceLoaded) {
    WritePack("lazy.qdf", 103, SampleLayout(), PackEncoding::Lz);
    PackPtr pack = Open("lazy.qdf");
    ASSERT_EQ(GetPackVersion(pack.get()), 103);
    // In a 1.03 pack the name and size come with the loaded entry, so before that they read as
    // null and 0 although the index is valid.
    EXPECT_EQ(GetPackEntryName(pack.get(), 3), nullptr);
    EXPECT_EQ(GetPackEntrySize(pack.get(), 3), 0);
    EXPECT_EQ(LoadPackEntry(pack.get(), 3), 3);
    EXPECT_STREQ(GetPackEntryName(pack.get(), 3), "GFX\\panel.tga");
    EXPECT_EQ(GetPackEntrySize(pack.get(), 3), 40000);

    // Loading entry 3 has told nothing about entry 0.
    EXPECT_EQ(GetPackEntryName(pack.get(), 0), nullptr);
    EXPECT_EQ(FindPackEntry(pack.get(), "READme.TXT"), 0);
    EXPECT_STREQ(GetPackEntryName(pack.get(), 0), "readme.txt");
    EXPECT_EQ(GetPackEntryName(pack.get(), 1), nullptr);  // scanned past, not loaded

    // Asking for the data of an unloaded 1.03 entry loads it.
    EXPECT_NE(GetPackEntryData(pack.get(), 4), nullptr);
    EXPECT_STREQ(GetPackEntryName(pack.get(), 4), "A\\W");

    // Releasing a single 1.03 entry drops its name and size along with its data. A 2.10 entry
    // released this way keeps its name.
    ReleasePackEntry(pack.get(), 3);
    EXPECT_EQ(GetPackEntryName(pack.get(), 3), nullptr);
    EXPECT_EQ(GetPackEntrySize(pack.get(), 3), 0);
    std::remove("lazy.qdf");
}

// Writes name (with its terminator) over the name field at offset.
void PatchName(Bytes* bytes, size_t offset, const std::string& name) {
    // Copies size() + 1 bytes, the last being the NUL, and leaves the rest of the old name behind
    // it. Nothing is checked here: the new name must fit the field, which is 48 bytes in a 1.03
    // record and 260 in a 2.10 folder or file entry.
    std::copy(name.c_str(), name.c_str() + name.size() + 1, bytes->begin() + long(offset));
}

// A 1.03 pack holding one name twice in different case, with the records of entries 1 and 3
// swapped in the file so that file order and entry order disagree: the lowest entry wins, a
// record whose name is damaged is passed over, and names still become known only as entries load.
TEST(PackReader, Lookups103FindTheFirstEntryOfANameIgnoringCase) {
    PackLayout layout;
    layout.files = {{"first.txt", Text(10, 1)},
                    {"Dup.txt", Text(20, 2)},
                    {"second.txt", Text(30, 3)},
                    {"other.txt", Text(40, 4)}};
    WritePack("dup103.qdf", 103, layout, PackEncoding::Raw);
    Bytes bytes = ReadWholeFile("dup103.qdf");
    // The 1.03 offset table starts at 12 with 4 bytes per entry, so entry 1's offset is at 16 and
    // entry 3's at 24. Both are read before either is patched, since the swap below needs the old
    // values.
    const uint32_t record1 = Read32(bytes, 12 + 4), record3 = Read32(bytes, 12 + 12);
    PatchName(&bytes, record3, "DUP.TXT");
    Patch32(&bytes, 12 + 4, record3);
    Patch32(&bytes, 12 + 12, record1);
    WriteAll("dup103.qdf", bytes);
    {
        // The braces close this pack before its file is written again further down.
        PackPtr pack = Open("dup103.qdf");
        ASSERT_EQ(GetPackVersion(pack.get()), 103);
        EXPECT_EQ(FindPackEntry(pack.get(), "dup.txt"), 1);
        EXPECT_STREQ(GetPackEntryName(pack.get(), 1), "DUP.TXT");
        // After the swap entry 1 owns the record that was other.txt, with 40 bytes, and entry 3
        // the original Dup.txt with 20. A size of 40 shows that entry order decided; a search in
        // file order would have met the 20-byte record first.
        EXPECT_EQ(GetPackEntrySize(pack.get(), 1), 40);
        EXPECT_EQ(GetPackEntryName(pack.get(), 3), nullptr);
        EXPECT_EQ(FindPackEntry(pack.get(), "SECOND.txt"), 2);
        // Whole names are compared, so the start of a name does not match.
        EXPECT_EQ(FindPackEntry(pack.get(), "second"), -1);
        EXPECT_EQ(FindPackEntry(pack.get(), "other.txt"), -1);  // renamed away
        // The index outlives released names: a later lookup loads the entry again.
        ReleasePackEntry(pack.get(), AllEntries);
        EXPECT_EQ(GetPackEntryName(pack.get(), 2), nullptr);
        EXPECT_EQ(FindPackEntry(pack.get(), "second.TXT"), 2);
        EXPECT_STREQ(GetPackEntryName(pack.get(), 2), "second.txt");
    }
    // Entry 1's record (now the later one in the file) loses its terminator: entry 3 answers.
    std::fill_n(bytes.begin() + long(record3), 48, 'N');
    WriteAll("dup103.qdf", bytes);
    {
        PackPtr pack = Open("dup103.qdf");
        ASSERT_EQ(GetPackVersion(pack.get()), 103);
        EXPECT_EQ(FindPackEntry(pack.get(), "Dup.TXT"), 3);
        EXPECT_STREQ(GetPackEntryName(pack.get(), 3), "Dup.txt");
        EXPECT_EQ(FindPackEntry(pack.get(), "first.txt"), 0);
        // Asking for the data tries to load the entry again, and the damaged name still keeps it
        // out.
        EXPECT_EQ(GetPackEntryData(pack.get(), 1), nullptr);
        EXPECT_EQ(GetPackEntryName(pack.get(), 1), nullptr);
    }
    std::remove("dup103.qdf");
}

// A 2.10 pack with two root folders whose names differ only in case and two files in one folder
// likewise: the first of each wins, and the second folder's files are out of reach by that name.
TEST(PackReader, Lookups210FindTheFirstFolderAndFileOfANameIgnoringCase) {
    PackLayout layout;
    // The entries are numbered in this order, 0 to 2 in D and 3 to 4 in E. The patches below
    // change names but not numbers.
    layout.files = {{"D\\x", Text(10, 1)},
                    {"D\\one", Text(20, 2)},
                    {"D\\two", Text(30, 3)},
                    {"E\\y", Text(40, 4)},
                    {"E\\x", Text(50, 5)}};
    WritePack("dup210.qdf", 210, layout, PackEncoding::Raw);
    Bytes bytes = ReadWholeFile("dup210.qdf");
    // The root node: counts, then its folder entries D and E.
    const size_t rootFolders = packformat::kHeader210 + packformat::kNodeCounts210;
    // Renames the second root folder, E, to d, so it now clashes with D.
    PatchName(&bytes, rootFolders + packformat::kNodeEntry210, "d");
    // Folder D's node follows the root: counts, then its file entries x, one, two.
    const size_t dFiles = rootFolders + 2 * packformat::kNodeEntry210 + packformat::kNodeCounts210;
    // Renames the third file of D, two, to ONE, which clashes with its second file. The position
    // computed for dFiles holds because the root has no files of its own, so D's node comes
    // straight after the two folder entries.
    PatchName(&bytes, dFiles + 2 * packformat::kNodeEntry210, "ONE");
    WriteAll("dup210.qdf", bytes);
    PackPtr pack = Open("dup210.qdf");
    ASSERT_EQ(GetPackVersion(pack.get()), 210) << GetPackOpenFailure(pack.get());
    struct Case {
        const char* name;
        int32_t index;
    };
    // "d\\X" gives 0 from the first folder and not 4 from the renamed one. "d\\y" exists only in
    // the second folder, and the search does not go on to it once the first has matched. "D\\two"
    // and "E\\y" fail because those names were patched away.
    const Case cases[] = {
        {"d\\X", 0}, {"D\\one", 1}, {"d\\One", 1}, {"D\\two", -1}, {"d\\y", -1}, {"E\\y", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPackEntry(pack.get(), c.name), c.index);
    }
    // Entries hidden behind an equal name can still be reached by index. Their sizes come from the
    // tree, so no load is needed first.
    EXPECT_EQ(GetPackEntrySize(pack.get(), 2), 30);
    EXPECT_EQ(GetPackEntrySize(pack.get(), 4), 50);
    std::remove("dup210.qdf");
}

TEST(PackReader, IndexesOutsideTheTableAreRefused) {
    for (int version : {103, 210}) {
        SCOPED_TRACE(version);
        WritePack("range.qdf", version, SampleLayout(), PackEncoding::Raw);
        PackPtr pack = Open("range.qdf");
        const int32_t count = GetPackEntryCount(pack.get());
        ASSERT_EQ(count, 6);
        // The values are the first index past the end, two negative ones and the lowest int32_t.
        // AllEntries itself is accepted by LoadPackEntry, so the value next to it is tried to show
        // that it is not taken for the same thing.
        for (int32_t bad : {count, -1, AllEntries - 1, int32_t(0x80000000)}) {
            EXPECT_EQ(LoadPackEntry(pack.get(), bad), -1);
            EXPECT_EQ(GetPackEntryData(pack.get(), bad), nullptr);
            EXPECT_EQ(GetPackEntryName(pack.get(), bad), nullptr);
            EXPECT_EQ(GetPackEntrySize(pack.get(), bad), 0);
            ReleasePackEntry(pack.get(), bad);
        }
        // Also shows that the refused calls above, including the releases, left the pack usable.
        EXPECT_EQ(LoadPackEntry(pack.get(), AllEntries), AllEntries);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_NE(GetPackEntryData(pack.get(), i), nullptr);
        std::remove("range.qdf");
    }
}

TEST(PackReader, ReleaseRulesOf210) {
    WritePack("release.qdf", 210, SampleLayout(), PackEncoding::Lz);
    PackPtr pack = Open("release.qdf");
    // 2.10 names and sizes are known from the tree; data only once loaded.
    EXPECT_STREQ(GetPackEntryName(pack.get(), 2), "PINS.TGA");
    EXPECT_EQ(GetPackEntrySize(pack.get(), 2), 5000);
    EXPECT_EQ(GetPackEntryData(pack.get(), 2), nullptr);
    EXPECT_EQ(LoadPackEntry(pack.get(), 2), 2);
    const uint8_t* first = GetPackEntryData(pack.get(), 2);
    ASSERT_NE(first, nullptr);
    // A second load must succeed without decoding the entry into a new block, or a pointer a
    // caller already holds would go stale.
    EXPECT_EQ(LoadPackEntry(pack.get(), 2), 2);
    EXPECT_EQ(GetPackEntryData(pack.get(), 2), first);  // already loaded: kept

    ReleasePackEntry(pack.get(), 2);
    EXPECT_EQ(GetPackEntryData(pack.get(), 2), nullptr);
    EXPECT_STREQ(GetPackEntryName(pack.get(), 2), "PINS.TGA");

    LoadPackEntry(pack.get(), AllEntries);
    // Releasing everything goes further than releasing one entry: in a 2.10 pack the names and
    // sizes now read as null and 0 as well, while the single release above kept the name.
    ReleasePackEntry(pack.get(), AllEntries);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(GetPackEntryData(pack.get(), i), nullptr);
        EXPECT_EQ(GetPackEntryName(pack.get(), i), nullptr);
        EXPECT_EQ(GetPackEntrySize(pack.get(), i), 0);
    }
    // The tree stays: entries can still be found and loaded.
    EXPECT_EQ(FindPackEntry(pack.get(), "A\\A\\X"), 5);
    // The lookup on the folder tree loaded the entry again, so its data is back after the full
    // release.
    EXPECT_NE(GetPackEntryData(pack.get(), 5), nullptr);
    std::remove("release.qdf");
}

TEST(PackReader, FilesThatAreNotPacksGiveClosedPacks) {
    WriteAll("notapack.bin", Text(100, 1));
    // The first four bytes are right but the version text reads 2.00. As the eight-byte
    // headeronly.qdf counts as a pack file, it is the version and not the length that gets this
    // one refused.
    Bytes wrongVersion = {'Z', 'Q', 'P', 'K', '2', '.', '0', '0', 0, 0, 0, 0};
    WriteAll("wrongversion.qdf", wrongVersion);
    WriteAll("short.qdf", Bytes{'Z', 'Q', 'P'});
    // Signature and version are enough for IsPackFile, but OpenPack also needs the tables behind
    // them. This is the one case where the two disagree.
    WriteAll("headeronly.qdf", Bytes{'Z', 'Q', 'P', 'K', '2', '.', '1', '0'});
    struct Case {
        const char* path;
        bool isPackFile;
    };
    const Case cases[] = {{"missing.qdf", false},
                          {"notapack.bin", false},
                          {"wrongversion.qdf", false},
                          {"short.qdf", false},
                          {"headeronly.qdf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsPackFile(c.path), c.isPackFile);
        PackPtr pack = Open(c.path);
        // Even a missing file gives a pack object, so the calls below run on a closed pack and not
        // on null.
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(GetPackVersion(pack.get()), 0);
        EXPECT_FALSE(GetPackOpenFailure(pack.get()).empty());
        EXPECT_EQ(GetPackEntryCount(pack.get()), 0);
        EXPECT_EQ(FindPackEntry(pack.get(), "readme.txt"), -1);
        EXPECT_EQ(LoadPackEntry(pack.get(), 0), -1);
        // A closed pack answers -1 even for AllEntries. An open one answers AllEntries, also when
        // some of its entries fail to load.
        EXPECT_EQ(LoadPackEntry(pack.get(), AllEntries), -1);
        EXPECT_EQ(GetPackEntryData(pack.get(), 0), nullptr);
        EXPECT_EQ(GetPackEntryName(pack.get(), 0), nullptr);
        ReleasePackEntry(pack.get(), AllEntries);
    }
    // A null pack is as harmless as a closed one.
    EXPECT_EQ(FindPackEntry(nullptr, "x"), -1);
    EXPECT_EQ(LoadPackEntry(nullptr, AllEntries), -1);
    EXPECT_EQ(GetPackEntryData(nullptr, 0), nullptr);
    ClosePack(nullptr);
    EXPECT_FALSE(IsPackFile(nullptr));
    for (const char* p : {"notapack.bin", "wrongversion.qdf", "short.qdf", "headeronly.qdf"})
        std::remove(p);
}

// A pack that stays closed says why in one trace line naming OpenPack and the path; an open pack
// and the IsPackFile question leave none.
TEST(PackReader, APackThatStaysClosedIsTracedWithItsReason) {
    WriteAll("notapack.bin", Text(100, 1));
    WriteAll("short.qdf", Bytes{'Z', 'Q', 'P'});
    WritePack("good103.qdf", 103, SampleLayout(), PackEncoding::Lz);
    // Created after the files are written, so that nothing traced by the writer can get into the
    // lines compared below.
    TraceCapture trace;
    for (const char* path : {"missing.qdf", "notapack.bin", "short.qdf"}) {
        SCOPED_TRACE(path);
        trace.Clear();
        // Asked after Clear and before the open: the comparison below expects exactly one line, so
        // a line from IsPackFile would make it fail.
        EXPECT_FALSE(IsPackFile(path));
        PackPtr pack = Open(path);
        const std::string reason = GetPackOpenFailure(pack.get());
        EXPECT_EQ(trace.Lines(), std::vector<std::string>{"ardelix: " + reason + " in OpenPack(\"" +
                                                          std::string(path) + "\")"});
    }
    trace.Clear();
    // The temporary pack is closed at the end of this statement, so the empty trace below covers
    // closing as well as opening.
    EXPECT_EQ(GetPackVersion(Open("good103.qdf").get()), 103);
    EXPECT_TRUE(trace.Lines().empty());
    const Bytes noise = Text(64, 2);
    PackPtr fromMemory(OpenPackMemory(noise.data(), noise.size()));
    // A pack from memory has no path, so the trace line names the function with empty parentheses.
    EXPECT_EQ(trace.LinesWith({"the file is not a pack", "in OpenPackMemory()"}).size(), 1u);
    for (const char* p : {"notapack.bin", "short.qdf", "good103.qdf"})
        std::remove(p);
}

TEST(PackReader, AWriterThatCannotCreateItsFileIsTraced) {
    TraceCapture trace;
    std::string error;
    // The folder does not exist and the writer does not create it, so the call must return false
    // as well as leave its trace line.
    EXPECT_FALSE(
        WritePackFile("no-such-folder/out.qdf", 210, SampleLayout(), PackEncoding::Raw, &error));
    EXPECT_EQ(trace
                  .LinesWith(
                      {"cannot create the pack file", "in WritePackFile", "no-such-folder/out.qdf"})
                  .size(),
              1u);
}

// Offsets inside the sample 2.10 pack (root node at 20: value, subfolder count, file count, then
// the GFX and A folder entries, then the root's two file entries).
constexpr size_t kTotal = 16;
// The root node starts at 20 with three 4-byte fields, which puts the subfolder count at 24, the
// file count at 28 and the first folder entry at 32.
constexpr size_t kRootFolders = 24;
constexpr size_t kRootFiles = 28;
constexpr size_t kFirstFolderName = 32;
// Skips the two folder entries of 264 bytes each: 32 + 528 = 560. This holds for a root with
// exactly two subfolders, as SampleLayout has.
constexpr size_t kFirstFileEntry = 32 + 2 * 264;
// An entry is a 260-byte name followed by a 4-byte offset, so the first file's offset is at 560 +
// 260 = 820.
constexpr size_t kFirstFileOffset = kFirstFileEntry + 260;

// Where a 2.10 entry's data record starts, read from the tree.
size_t RecordOf(const Bytes& pack, int entry) {
    // Valid for the root's own files, entries 0 and 1, whose offsets are at 820 and 1084. Entry 2
    // belongs to the GFX node, and the same sum would read the wrong bytes for it.
    return Read32(pack, kFirstFileOffset + size_t(entry) * 264);
}

TEST(PackReader, Damaged210Packs) {
    WritePack("good210.qdf", 210, SampleLayout(), PackEncoding::Lz);
    const Bytes good = ReadWholeFile("good210.qdf");
    const size_t readme = RecordOf(good, 0);
    const size_t empty = RecordOf(good, 1);
    struct Case {
        const char* what;
        std::function<void(Bytes*)> damage;
        bool opens;
        int unloadedEntry;  // -1: every entry loads
    };
    // Damage to the counts, names or offsets of the tree must keep the whole pack closed. Damage
    // inside a data record costs that one entry. The record starts with the decoded size at 0, the
    // stored size at 4 and the method byte at 8. For readme.txt, 3000 bytes long, the one-byte
    // cases claim 3001 and 2999, and both must be refused.
    const Case cases[] = {
        {"total one too many", [](Bytes* b) { Patch32(b, kTotal, 7); }, false, -1},
        {"total one too few", [](Bytes* b) { Patch32(b, kTotal, 5); }, false, -1},
        {"absurd total", [](Bytes* b) { Patch32(b, kTotal, 0xFFFFFFFF); }, false, -1},
        {"absurd subfolder count", [](Bytes* b) { Patch32(b, kRootFolders, 0x10000000); }, false,
         -1},
        {"absurd file count", [](Bytes* b) { Patch32(b, kRootFiles, 0xFFFFFFFF); }, false, -1},
        {"folder name without terminator",
         [](Bytes* b) { std::fill_n(b->begin() + kFirstFolderName, 260, 'F'); }, false, -1},
        {"file name without terminator",
         [](Bytes* b) { std::fill_n(b->begin() + kFirstFileEntry, 260, 'N'); }, false, -1},
        {"record offset past the end",
         [](Bytes* b) { Patch32(b, kFirstFileOffset, uint32_t(b->size())); }, false, -1},
        {"record header cut by the end",
         [](Bytes* b) { Patch32(b, kFirstFileOffset, uint32_t(b->size() - 5)); }, false, -1},
        {"stored size past the end",
         [readme](Bytes* b) { Patch32(b, readme + 4, uint32_t(b->size())); }, true, 0},
        {"huge size for a small block", [readme](Bytes* b) { Patch32(b, readme, 0x7FFFFFF0); },
         true, 0},
        {"block decodes one byte short",
         [readme](Bytes* b) { Patch32(b, readme, Read32(*b, readme) + 1); }, true, 0},
        {"block decodes one byte long",
         [readme](Bytes* b) { Patch32(b, readme, Read32(*b, readme) - 1); }, true, 0},
        {"unknown method", [readme](Bytes* b) { (*b)[readme + 8] = 7; }, true, 0},
        {"raw entry with a wrong stored size",
         [empty](Bytes* b) {
             (*b)[empty + 8] = 0;
             // With the method set to 0 the stored bytes are the entry itself, so the two sizes
             // must agree. The decoded size now says 3 while the stored size is left as it was
             // written.
             Patch32(b, empty, 3);
         },
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so the damage does not add up.
        Bytes damaged = good;
        c.damage(&damaged);
        WriteAll("damaged210.qdf", damaged);
        PackPtr pack = Open("damaged210.qdf");
        ASSERT_EQ(GetPackVersion(pack.get()) != 0, c.opens) << GetPackOpenFailure(pack.get());
        if (!c.opens) continue;
        // The call answers AllEntries even when an entry could not be loaded. The loop below finds
        // out which one is missing.
        EXPECT_EQ(LoadPackEntry(pack.get(), AllEntries), AllEntries);
        // Both sides are yes-or-no answers, so this checks that the damaged entry is unloaded and
        // that all the others are loaded. With -1 no index matches, and every entry must have
        // data.
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(GetPackEntryData(pack.get(), i) == nullptr, i == c.unloadedEntry) << i;
        TouchLoadedEntries(pack.get());
    }
    std::remove("good210.qdf");
    std::remove("damaged210.qdf");
}

TEST(PackReader, Damaged103Packs) {
    PackLayout layout = SampleLayout();
    WritePack("good103.qdf", 103, layout, PackEncoding::Lz);
    const Bytes good = ReadWholeFile("good103.qdf");
    // The count is at 8 and the offset table at 12, so the first offset is entry 0's.
    const size_t first = Read32(good, 12);  // record of entry 0
    struct Case {
        const char* what;
        std::function<void(Bytes*)> damage;
        bool opens;
        int unloadedEntry;
        bool nameKnown;  // of the unloaded entry
    };
    // A 1.03 record starts with a 48-byte name, then the stored size at 48, the decoded size at 52
    // and the method at 56. An offset that leaves 59 bytes is too short for the record header and
    // closes the pack. Damage within the record costs entry 0 alone.
    const Case cases[] = {
        {"absurd count", [](Bytes* b) { Patch32(b, 8, 0x40000000); }, false, -1, true},
        {"record offset past the end", [](Bytes* b) { Patch32(b, 12, uint32_t(b->size())); }, false,
         -1, true},
        {"record cut by the end", [](Bytes* b) { Patch32(b, 12, uint32_t(b->size() - 59)); }, false,
         -1, true},
        {"name without terminator",
         [first](Bytes* b) { std::fill_n(b->begin() + long(first), 48, 'N'); }, true, 0, false},
        {"stored size past the end", [first](Bytes* b) { Patch32(b, first + 48, 0x7FFFFFFF); },
         true, 0, true},
        {"huge size for a small block", [first](Bytes* b) { Patch32(b, first + 52, 0x7FFFFFF0); },
         true, 0, true},
        {"block decodes one byte short",
         [first](Bytes* b) { Patch32(b, first + 52, Read32(*b, first + 52) + 1); }, true, 0, true},
        {"raw size past the end",
         [first](Bytes* b) {
             (*b)[first + 56] = 0;
             // A raw entry has no block to decode that would expose a false size, so the size
             // itself must be held against the bytes left in the file.
             Patch32(b, first + 52, 0x10000000);
         },
         true, 0, true},
        {"unknown method", [first](Bytes* b) { (*b)[first + 56] = 0x25; }, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        c.damage(&damaged);
        WriteAll("damaged103.qdf", damaged);
        PackPtr pack = Open("damaged103.qdf");
        ASSERT_EQ(GetPackVersion(pack.get()) != 0, c.opens) << GetPackOpenFailure(pack.get());
        if (!c.opens) continue;
        EXPECT_EQ(LoadPackEntry(pack.get(), AllEntries), AllEntries);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(GetPackEntryData(pack.get(), i) == nullptr, i == c.unloadedEntry) << i;
        // An entry whose block is bad still gets its name, because the name field is intact; it is
        // lost only in the case that damages the name. Each case that gets this far has entry 0 as
        // its unloaded entry, so the index is valid.
        EXPECT_EQ(GetPackEntryName(pack.get(), c.unloadedEntry) != nullptr, c.nameKnown);
        TouchLoadedEntries(pack.get());
    }
    std::remove("good103.qdf");
    std::remove("damaged103.qdf");
}

// A pack small enough to damage at every byte: three entries in nested folders and one empty
// folder.
PackLayout SmallLayout() {
    PackLayout layout;
    // The files are listed in the order in which the pack numbers them, since
    // EveryTruncationIsClean uses an entry's index to find its expected bytes here.
    layout.files = {{"a.txt", Text(120, 1)}, {"D\\b.bin", Noise(16, 2)}, {"D\\E\\c", Text(200, 3)}};
    // No file lies in this folder, so it has to be listed by itself to get into the pack.
    layout.folders = {"D\\E\\F"};
    return layout;
}

// Every prefix of a pack either stays closed or opens with entries that are whole or unloaded.
TEST(PackReader, EveryTruncationIsClean) {
    const PackLayout layout = SmallLayout();
    const std::pair<int, PackEncoding> kinds[] = {
        {103, PackEncoding::Lz}, {210, PackEncoding::Lz}, {210, PackEncoding::Gzip}};
    for (const auto& [version, encoding] : kinds) {
        SCOPED_TRACE(std::to_string(version) + " " + std::to_string(int(encoding)));
        WritePack("full.qdf", version, layout, encoding);
        const Bytes full = ReadWholeFile("full.qdf");
        // Starts with an empty file and stops one byte short of the whole pack.
        for (size_t cut = 0; cut < full.size(); ++cut) {
            WriteAll("cut.qdf", Bytes(full.begin(), full.begin() + long(cut)));
            PackPtr pack = Open("cut.qdf");
            // The result is not checked, because both outcomes are allowed: -1 from a pack that
            // stayed closed, or AllEntries from one that opened. A closed pack has 0 entries, so
            // the loop below is then skipped.
            LoadPackEntry(pack.get(), AllEntries);
            for (int32_t i = 0; i < GetPackEntryCount(pack.get()); ++i) {
                const uint8_t* data = GetPackEntryData(pack.get(), i);
                if (data == nullptr) continue;
                const Bytes& expected = layout.files[size_t(i)].data;
                // An entry that did load must have its full size and all its bytes; a shortened
                // entry is never acceptable. The cut is printed so that a failure can be repeated.
                ASSERT_EQ(GetPackEntrySize(pack.get(), i), int32_t(expected.size())) << cut;
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), data)) << cut;
            }
        }
    }
    std::remove("full.qdf");
    std::remove("cut.qdf");
}

// Any 32-bit field of the directory or of a record header forged to an extreme value leaves the
// reader in bounds.
TEST(PackReader, ForgedFieldsStayInBounds) {
    for (int version : {103, 210}) {
        SCOPED_TRACE(version);
        WritePack("forge.qdf", version, SmallLayout(), PackEncoding::Lz);
        const Bytes good = ReadWholeFile("forge.qdf");
        // Starts after the eight bytes of signature and version, since changing those would just
        // close the pack before the fields behind them are used.
        for (size_t at = 8; at + 4 <= good.size(); at += 4) {
            // The largest value is also -1 when read as signed. The size minus 1 is an offset that
            // still lies in the file but has a single byte left behind it. 1 is a small count or
            // size that is wrong for most fields.
            for (uint32_t value : {0xFFFFFFFFu, uint32_t(good.size() - 1), 1u}) {
                Bytes forged = good;
                Patch32(&forged, at, value);
                WriteAll("forged.qdf", forged);
                PackPtr pack = Open("forged.qdf");
                // Loading, reading and looking up are run for their memory accesses, not for their
                // results: with forged values the pack may open or stay closed. Apart from the
                // check for negative sizes in TouchLoadedEntries, a failure shows as a crash or a
                // sanitizer report.
                LoadPackEntry(pack.get(), AllEntries);
                TouchLoadedEntries(pack.get());
                FindPackEntry(pack.get(), "D\\E\\c");
            }
        }
    }
    std::remove("forge.qdf");
    std::remove("forged.qdf");
}

TEST(PackReader, DeepFolderTrees) {
    // Builds depth folders named d with one file at the bottom: nested(2) gives d\d\leaf.
    auto nested = [](int depth) {
        std::string path;
        for (int i = 0; i < depth; ++i)
            path += "d\\";
        return path + "leaf";
    };
    // The reader limits how deep a tree may go. 200 levels must open and 300 must be refused, so
    // the limit may move between these two without breaking the test. The writer sets no such
    // limit at 300.
    for (int depth : {200, 300}) {
        SCOPED_TRACE(depth);
        PackLayout layout;
        layout.files = {{nested(depth), Text(10, 1)}};
        WritePack("deep.qdf", 210, layout, PackEncoding::Raw);
        PackPtr pack = Open("deep.qdf");
        if (depth <= 200) {
            ASSERT_EQ(GetPackVersion(pack.get()), 210);
            // The leaf is the one file in the pack, so its index is 0 however deep it lies.
            EXPECT_EQ(FindPackEntry(pack.get(), nested(depth).c_str()), 0);
        } else {
            // A tree that is too deep closes the whole pack; it is not opened with the lower
            // folders left out.
            EXPECT_EQ(GetPackVersion(pack.get()), 0);
        }
    }
    std::remove("deep.qdf");
}

}  // namespace
