// Damaged packs and gzip blocks through the platform-free readers (natively under ASan/UBSan and
// under Wine): each damaged file gives the failure value (a closed pack or unloaded entries, a null
// block) and nothing a loaded entry hands out differs from what was packed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ardelix/files.h"
#include "ardelix/packs.h"
#include "packs/pack_format.h"
#include "packs/pack_writer.h"
#include "reliability/damaged_files.h"
#include "support/file_bytes.h"

namespace {

// Opening with "wb" truncates, so a short damaged version keeps no tail of the longer one written
// before it. Empty data still leaves a zero-length file to open. A failed ASSERT_NE returns from
// this helper only; the calling test goes on.
void WriteAll(const std::string& path, const FileBytes& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// The literal has ten characters before its terminating zero, so rng() % 10 never picks the
// terminator. One seed gives the same bytes on each run, as the standard fixes the output of
// mt19937.
FileBytes Sample(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    FileBytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t("abcdefgh \n"[rng() % 10]);
    return out;
}

// The order matters: the pack test compares entry i of the opened pack with files[i], so a new
// file must go where the reader will number it.
PackLayout Layout() {
    PackLayout layout;
    layout.files = {{"first.txt", Sample(3000, 1)},
                    {"GFX\\PINS.TGA", Sample(9000, 2)},
                    {"GFX\\A\\note", Sample(300, 3)}};
    return layout;
}

struct PackKind {
    int version;
    PackEncoding encoding;
    const char* name;
};

TEST(BadFiles, DamagedPacksAreClosedOrLeaveTheDamagedEntriesUnloaded) {
    const PackKind kinds[] = {{103, PackEncoding::Raw, "1.03 raw"},
                              {103, PackEncoding::Lz, "1.03 lz"},
                              {210, PackEncoding::Raw, "2.10 raw"},
                              {210, PackEncoding::Lz, "2.10 lz"},
                              {210, PackEncoding::Gzip, "2.10 gzip"}};
    const PackLayout layout = Layout();
    int files = 0, closed = 0;
    for (const PackKind& kind : kinds) {
        std::string error;
        ASSERT_TRUE(WritePackFile("good.qdf", kind.version, layout, kind.encoding, &error))
            << error;
        const FileBytes good = ReadWholeFile("good.qdf");
        std::vector<SizeForgery> forgeries;
        if (kind.version == 103) {
            forgeries = {{"entry count", [](FileBytes* b) { PutLe32(b, 8, 0x40000000); }},
                         {"entry size", [](FileBytes* b) {
                              // The word at offset 12 locates the records, so the forgery hits the
                              // first entry's size. 0x7FFFFFF0 is still positive as an int32_t,
                              // but adding an offset of 16 or more to it overflows.
                              const uint32_t record = packformat::ReadLe32(b->data() + 12);
                              PutLe32(b, record + packformat::kSizeAt103, 0x7FFFFFF0);
                          }}};
        } else {
            // 0xFFFFFFFF reads as -1 if taken as signed, while 0x7FFFFFFF in the next forgery is
            // the largest positive int32_t.
            forgeries = {{"entry total", [](FileBytes* b) { PutLe32(b, 16, 0xFFFFFFFF); }},
                         {"root file count", [](FileBytes* b) { PutLe32(b, 28, 0x7FFFFFFF); }}};
        }
        const size_t header = kind.version == 103 ? packformat::kHeader103 : packformat::kHeader210;
        for (const DamagedFile& damaged : DamagedVersions(good, header, forgeries)) {
            SCOPED_TRACE(std::string(kind.name) + ": " + damaged.what);
            WriteAll("bad.qdf", damaged.bytes);
            ResourcePack* pack = OpenPack("bad.qdf");
            // A refused pack is still a non-null handle; version 0 marks it as closed, which the
            // count below relies on.
            ASSERT_NE(pack, nullptr);
            ++files;
            closed += GetPackVersion(pack) == 0;
            LoadPackEntry(pack, AllEntries);
            // Must match the label set by DamagedVersions letter for letter, or random contents
            // would be compared with the packed files.
            const bool random = damaged.what == "header then random bytes";
            for (int32_t i = 0; i < GetPackEntryCount(pack); ++i) {
                const uint8_t* data = GetPackEntryData(pack, i);
                if (data == nullptr) continue;
                const int32_t size = GetPackEntrySize(pack, i);
                // Checked before size serves as a pointer offset: a negative one would put the end
                // of the range before its start.
                ASSERT_GE(size, 0);
                if (random) continue;  // nothing to compare with, but ASan saw every byte read
                const FileBytes& packed = layout.files[size_t(i)].data;
                EXPECT_EQ(FileBytes(data, data + size), packed) << "entry " << i;
            }
            if (damaged.bytes.size() < header) {
                EXPECT_EQ(GetPackVersion(pack), 0);
            }
            ClosePack(pack);
        }
    }
    std::remove("good.qdf");
    std::remove("bad.qdf");
    std::printf("bad packs: %d damaged files, %d refused as a whole\n", files, closed);
}

TEST(BadFiles, DamagedGzipBlocksGiveNull) {
    const FileBytes data = Sample(20000, 4);
    uint32_t size = 0;
    uint8_t* gz = GzipMemoryBlock(data.data(), uint32_t(data.size()), &size);
    ASSERT_NE(gz, nullptr);
    const FileBytes good(gz, gz + size);
    std::free(gz);
    // A gzip block ends with its unpacked length in four bytes, so this one claims 4294967295
    // where 20000 were packed.
    const std::vector<SizeForgery> forgeries = {
        {"length trailer", [](FileBytes* b) { PutLe32(b, b->size() - 4, 0xFFFFFFFF); }},
        {"extra field", [](FileBytes* b) {
             (*b)[3] |= 0x04;  // FEXTRA: a field of 0xFFFF bytes that the block does not hold
             // The fixed gzip header is 10 bytes long, so the extra field's two-byte length
             // belongs at offset 10.
             b->insert(b->begin() + 10, {0xFF, 0xFF});
         }}};
    int files = 0;
    for (const DamagedFile& damaged : DamagedVersions(good, 10, forgeries)) {
        SCOPED_TRACE(damaged.what);
        ++files;
        // A starting value that no expected result equals, so a size left unwritten fails the
        // checks below.
        uint32_t outSize = 12345;
        uint8_t* out =
            GunzipMemoryBlock(damaged.bytes.data(), uint32_t(damaged.bytes.size()), &outSize);
        if (damaged.what == "empty") {
            // No gzip magic: the (empty) bytes pass through unchanged.
            if (out != nullptr) {
                EXPECT_EQ(outSize, 0u);
            }
        } else if (damaged.bytes.size() < 2) {
            ASSERT_NE(out, nullptr) << "one byte is not the magic and passes through";
            EXPECT_EQ(outSize, 1u);
        } else {
            // From two bytes up only null passes, so a damaged version added here must keep the
            // two magic bytes, or it would pass through instead.
            EXPECT_EQ(out, nullptr);
        }
        std::free(out);
    }
    std::printf("bad gzip blocks: %d damaged blocks\n", files);
}

}  // namespace
