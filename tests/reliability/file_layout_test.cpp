// The layout checks that stand before the platform's readers, on hand-built bytes under the
// sanitizers. AVI: header lists whose chunks overrun their parent, lists nested without end, an
// index beyond the file and chunks claiming to end past 2 GiB are refused; files cut short inside
// the frames and odd-sized chunks with their pad byte pass. ID3v2: the declared tag length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/avi_layout.h"
#include "media/id3_tag.h"
#include "reliability/damaged_files.h"

namespace {

// Chunks and lists as bytes; sizes are filled in from what they hold.
FileBytes Chunk(const char* tag, const FileBytes& body) {
    FileBytes b(tag, tag + 4);
    b.resize(8);
    PutLe32(&b, 4, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
    return b;
}

FileBytes List(const char* type, const std::vector<FileBytes>& children) {
    FileBytes body(type, type + 4);
    for (const FileBytes& c : children)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk("LIST", body);
}

struct Layout {
    FileBytes bytes;
    size_t hdrl = 0, strl = 0, strf = 0, movi = 0, idx1 = 0;
};

// RIFF "AVI " { LIST hdrl { avih, LIST strl { strh, strf, strn (odd) } }, LIST movi { 00dc },
// idx1 }, with the offsets of the chunks the cases damage.
Layout MakeLayout() {
    const FileBytes strl = List("strl", {Chunk("strh", FileBytes(56, 1)),
                                         Chunk("strf", FileBytes(40, 2)), Chunk("strn", {'a'})});
    const FileBytes hdrl = List("hdrl", {Chunk("avih", FileBytes(56, 3)), strl});
    const FileBytes movi = List("movi", {Chunk("00dc", FileBytes(12, 4))});
    const FileBytes idx1 = Chunk("idx1", FileBytes(16, 5));
    Layout layout;
    FileBytes& b = layout.bytes;
    b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
    layout.hdrl = b.size();
    b.insert(b.end(), hdrl.begin(), hdrl.end());
    layout.strl = layout.hdrl + 12 + 64;
    layout.strf = layout.strl + 12 + 64;
    layout.movi = b.size();
    b.insert(b.end(), movi.begin(), movi.end());
    layout.idx1 = b.size();
    b.insert(b.end(), idx1.begin(), idx1.end());
    PutLe32(&b, 4, uint32_t(b.size() - 8));
    return layout;
}

bool TopChunksFit(const FileBytes& b) {
    return AviTopChunksFit(
        [&b](uint64_t offset, uint8_t header[8]) {
            if (offset + 8 > b.size()) return false;
            std::memcpy(header, b.data() + offset, 8);
            return true;
        },
        b.size());
}

bool Fits(const FileBytes& b) {
    return AviHeaderListsFit(b.data(), b.size()) && TopChunksFit(b);
}

TEST(AviLayout, WellFormedAndCutShortFilesPass) {
    const Layout layout = MakeLayout();
    ASSERT_EQ(std::string(layout.bytes.begin() + long(layout.strf),
                          layout.bytes.begin() + long(layout.strf) + 4),
              "strf");
    EXPECT_TRUE(Fits(layout.bytes));
    // Cut inside the frames: the header is whole and the walk stops at the cut list.
    const FileBytes cut(layout.bytes.begin(), layout.bytes.begin() + long(layout.movi + 20));
    EXPECT_TRUE(Fits(cut));
}

TEST(AviLayout, ChunksThatOverrunOrNeverEndAreRefused) {
    const Layout l = MakeLayout();
    struct Case {
        const char* what;
        std::function<void(FileBytes*)> damage;
    };
    const std::vector<Case> cases = {
        {"not a RIFF AVI form", [](FileBytes* b) { (*b)[8] = 'W'; }},
        {"header list past the file", [&l](FileBytes* b) { PutLe32(b, l.hdrl + 4, 0xFFFFFFF0u); }},
        {"stream list past its parent", [&l](FileBytes* b) { PutLe32(b, l.strl + 4, 0x100); }},
        {"stream format past its list",
         [&l](FileBytes* b) { PutLe32(b, l.strf + 4, 0xFFFFFFF0u); }},
        {"list too short for its type", [&l](FileBytes* b) { PutLe32(b, l.strl + 4, 2); }},
        {"no header list", [&l](FileBytes* b) { std::memcpy(b->data() + l.hdrl + 8, "junk", 4); }},
        {"header cut inside", [&l](FileBytes* b) { b->resize(l.strf + 20); }},
        {"frame list ending past 2 GiB",
         [&l](FileBytes* b) { PutLe32(b, l.movi + 4, 0x80000000u); }},
        {"index past the file", [&l](FileBytes* b) { PutLe32(b, l.idx1 + 4, 17); }},
    };
    for (const Case& c : cases) {
        FileBytes b = l.bytes;
        c.damage(&b);
        EXPECT_FALSE(Fits(b)) << c.what;
    }
}

TEST(AviLayout, ListsNestedWithoutEndAreRefused) {
    FileBytes inner = Chunk("strh", FileBytes(8, 1));
    for (int depth = 0; depth < 6; ++depth)
        inner = List("strl", {inner});
    FileBytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
    const FileBytes hdrl = List("hdrl", {inner});
    b.insert(b.end(), hdrl.begin(), hdrl.end());
    EXPECT_FALSE(AviHeaderListsFit(b.data(), b.size()));
}

TEST(Id3Tag, DeclaredLengthOfWellFormedHeadersOnly) {
    // Four 7-bit size bytes of 0x7F declare 2^28 - 1 bytes after the header.
    const FileBytes huge = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
    EXPECT_EQ(Id3TagLength(huge.data(), huge.size()), 10u + ((uint64_t{1} << 28) - 1));
    const FileBytes small = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 1, 2};  // footer flag
    EXPECT_EQ(Id3TagLength(small.data(), small.size()), 10u + 130u + 10u);
    FileBytes badSize = small;
    badSize[9] = 0x80;
    EXPECT_EQ(Id3TagLength(badSize.data(), badSize.size()), 0u);
    EXPECT_EQ(Id3TagLength(small.data(), 9), 0u);
    const FileBytes frame = {0xFF, 0xF3, 0x40, 0xC4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Id3TagLength(frame.data(), frame.size()), 0u);
}

}  // namespace
