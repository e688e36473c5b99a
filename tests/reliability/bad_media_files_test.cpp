// Damaged files through every loader beyond pictures: WAV, Ogg Vorbis and MP3 sounds, AVI and GIF
// movies, .X models (text and binary), terrain height and shade maps, and stream files read back
// as values, strings, lines and banks. Each good file is made at test time and damaged in the
// same table of ways as the pictures; every load must end in the failure its loader documents,
// run in bounded time and hand its registry slot back to the next good load.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3dx9.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ardelix/files.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/movies.h"
#include "ardelix/scene3d.h"
#include "ardelix/sound.h"
#include "images/image_record.h"
#include "media/gif_builder.h"
#include "media/movie_list.h"
#include "media/mp3_sound.h"
#include "media/sound_record.h"
#include "media/sound_system.h"
#include "reliability/damaged_files.h"
#include "scene3d/scene_records.h"
#include "scene3d/terrain_grid.h"
#include "support/display_mode_fixture.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

// No search result can equal this, while 0 is a real offset: a tag may stand at the very start of
// a file.
constexpr size_t kAbsent = size_t(-1);

// An empty vector still leaves a file of zero bytes behind. A failed ASSERT returns from this
// helper only, so the caller's loop goes on.
void WriteAll(const std::string& path, const FileBytes& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

FileBytes Fixture(const char* name) {
    return ReadWholeFile(std::string(RELIABILITY_MEDIA_FIXTURES) + "/" + name);
}

// The length is added to `i` and not subtracted from the size, so a file shorter than `what` ends
// the loop at once: for 3 bytes and a 4-letter tag, 0 + 4 <= 3 is false and the result is kAbsent.
// A subtraction would wrap round.
size_t FindBytes(const FileBytes& b, const std::string& what, size_t from = 0) {
    for (size_t i = from; i + what.size() <= b.size(); ++i)
        if (std::memcmp(b.data() + i, what.data(), what.size()) == 0) return i;
    return kAbsent;
}

// Replaces the first `from` with `to` (the text formats declare their counts in digits).
std::function<void(FileBytes*)> ReplaceText(std::string from, std::string to) {
    // Both strings are captured by value because the returned function outlives this call. The
    // file may change length: putting 2000000000 where a one-digit count stood makes it 9 bytes
    // longer. When `from` is not found the bytes stay as they are.
    return [from, to](FileBytes* b) {
        const size_t at = FindBytes(*b, from);
        if (at == kAbsent) return;
        b->erase(b->begin() + long(at), b->begin() + long(at + from.size()));
        b->insert(b->begin() + long(at), to.begin(), to.end());
    };
}

// ---- Sounds -----------------------------------------------------------------------------------

// 16-bit mono PCM at 8000 Hz: a 44-byte header and `samples` samples of a rising saw.
FileBytes PcmWave(uint32_t samples) {
    // For 2000 samples the file has 4044 bytes, the RIFF size is 4036 (all but the first 8 bytes)
    // and the data size is 4000.
    FileBytes b(44 + 2 * size_t(samples), 0);
    std::memcpy(b.data(), "RIFF", 4);
    PutLe32(&b, 4, uint32_t(b.size() - 8));
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, one channel, 8000 samples a second, 8000 * 2 = 16000
    // bytes a second, blocks of 2 bytes, 16 bits a sample. The rate and the block size have to
    // agree with each other.
    PutLe32(&b, 16, 16);
    PutLe16(&b, 20, 1);
    PutLe16(&b, 22, 1);
    PutLe32(&b, 24, 8000);
    PutLe32(&b, 28, 16000);
    PutLe16(&b, 32, 2);
    PutLe16(&b, 34, 16);
    std::memcpy(b.data() + 36, "data", 4);
    PutLe32(&b, 40, 2 * samples);
    // The mask keeps the saw between 0 and 16383: sample 41 is 16277, and sample 42 would be 16674
    // and wraps to 290.
    for (uint32_t i = 0; i < samples; ++i)
        PutLe16(&b, 44 + 2 * i, uint16_t((i * 397) & 0x3FFF));
    return b;
}

// The Ogg page checksum: CRC-32, polynomial 0x04C11DB7, not reflected, over the page with its own
// checksum field zero.
void SealOggPage(FileBytes* b, size_t page) {
    // A page header has 27 fixed bytes; if they do not all fit, the file is left untouched.
    if (page + 27 > b->size()) return;
    // Byte 26 counts the lacing values after the header, and their sum is the length of the body.
    // Two segments of 255 and 10 make a page of 27 + 2 + 265 = 294 bytes.
    const size_t segments = (*b)[page + 26];
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments && page + 27 + i < b->size(); ++i)
        length += (*b)[page + 27 + i];
    // Forged lacing values can claim a body longer than the file, so the sum is taken over the
    // bytes that exist.
    if (page + length > b->size()) length = b->size() - page;
    // The checksum is defined over a page whose own checksum field is zero, so the old value must
    // be cleared before the loop reads it.
    PutLe32(b, page + 22, 0);
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        // The byte enters at the top and bits leave from the top, the opposite direction to the
        // CRC used in PNG files.
        crc ^= uint32_t((*b)[page + i]) << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    PutLe32(b, page + 22, crc);
}

std::vector<size_t> OggPages(const FileBytes& b) {
    std::vector<size_t> pages;
    // Steps from page to page by the lengths the pages declare, at least 27 bytes a step, so the
    // walk ends. The kAbsent test must come first: kAbsent + 27 wraps to 26 and would pass as an
    // offset inside the file.
    for (size_t at = FindBytes(b, "OggS"); at != kAbsent && at + 27 <= b.size();) {
        pages.push_back(at);
        size_t length = 27 + b[at + 26];
        for (size_t i = 0; i < b[at + 26] && at + 27 + i < b.size(); ++i)
            length += b[at + 27 + i];
        at += length;
    }
    return pages;
}

// Length in bytes of the MPEG audio frame whose header starts at `at` (0 when it is none).
size_t MpegFrameLength(const FileBytes& b, size_t at) {
    // A frame header is four bytes and starts with eleven set bits: the whole first byte and the
    // top three of the second.
    if (at + 4 > b.size() || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) return 0;
    // Layer III bitrates in kbit/s: the first row is for MPEG-2 and 2.5, the second for MPEG-1.
    static const int kBitrates[2][15] = {
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static const int kRates[3] = {44100, 48000, 32000};
    const int version = (b[at + 1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int bitrateIndex = b[at + 2] >> 4, rateIndex = (b[at + 2] >> 2) & 3;
    // These are the free, invalid and reserved codes, for which no length can be computed. Leaving
    // here also keeps both table lookups in range, as bitrate index 15 and rate index 3 have no
    // entry.
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || version == 1) return 0;
    const int mpeg1 = version == 3 ? 1 : 0;
    // MPEG-2 halves the MPEG-1 sample rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
    const int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    // An MPEG-1 frame at 128 kbit/s and 44100 Hz gives 144 * 128 * 1000 / 44100 = 417 bytes, or
    // 418 with the padding bit set.
    return size_t((mpeg1 ? 144 : 72) * kBitrates[mpeg1][bitrateIndex] * 1000 / rate +
                  ((b[at + 2] >> 1) & 1));
}

enum class Heard { Silent, Plays };

// One row of the sound table. `expected` decides from a damaged file's length and description, so
// renaming a forgery can change what its test demands.
struct SoundFormat {
    const char* extension;
    FileBytes good;
    size_t header;
    std::vector<SizeForgery> forgeries;
    // What each damaged version should give; the names are DamagedVersions' descriptions.
    std::function<Heard(const DamagedFile&)> expected;
    // How much longer than the good file's a damaged file's sound may be.
    uint32_t slack = 0;
};

// Gives 0 for a handle that is no BufferSound, for one without a buffer and for a failed query.
// Streamed sounds therefore give 0 as well, and callers have to tell them apart first. DirectSound
// requires dwSize to be set before GetCaps.
uint32_t BufferBytes(int32_t handle) {
    auto* sound = dynamic_cast<BufferSound*>(LookupSound(handle));
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    if (!sound || !sound->Buffer() || FAILED(sound->Buffer()->GetCaps(&caps))) return 0;
    return caps.dwBufferBytes;
}

// With start position 0, rfind can match only at the beginning of the text and does not search
// further on.
bool Starts(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::vector<SoundFormat> SoundFormats() {
    std::vector<SoundFormat> formats;
    const FileBytes pcm = PcmWave(2000);
    formats.push_back({"wav",
                       pcm,
                       44,
                       {{"RIFF size", [](FileBytes* b) { PutLe32(b, 4, 0xFFFFFFF0u); }},
                        {"fmt chunk size", [](FileBytes* b) { PutLe32(b, 16, 0xFFFFFFF0u); }},
                        {"data chunk size", [](FileBytes* b) { PutLe32(b, 40, 0xFFFFFFF0u); }},
                        {"block align", [](FileBytes* b) { PutLe16(b, 32, 0xFFFF); }}},
                       [](const DamagedFile& d) {
                           // Whole sample blocks after a complete header play; a forged RIFF or
                           // data size is cut to the bytes that are there.
                           const bool samples = d.bytes.size() >= 46 &&
                                                !Starts(d.what, "huge fmt") &&
                                                !Starts(d.what, "huge block");
                           // 46 is the 44-byte header and one 2-byte sample, so a file cut to 45
                           // bytes must stay silent.
                           return samples ? Heard::Plays : Heard::Silent;
                       }});

    // IMA ADPCM goes through the Audio Compression Manager, whose sizes come from the format
    // block: the block align and the samples per block the file declares.
    const FileBytes ima = Fixture("tone_ima.wav");
    // The chunks are searched for because this format block is longer than the one PcmWave writes,
    // so the data does not begin at byte 44.
    const size_t fmt = FindBytes(ima, "fmt "), data = FindBytes(ima, "data");
    formats.push_back(
        {"wav",
         ima,
         data == kAbsent ? 0 : data + 8,
         {{"data chunk size", [data](FileBytes* b) { PutLe32(b, data + 4, 0xFFFFFFF0u); }},
          {"block align", [fmt](FileBytes* b) { PutLe16(b, fmt + 8 + 12, 0xFFFF); }},
          {"samples per block", [fmt](FileBytes* b) { PutLe16(b, fmt + 8 + 18, 0xFFFF); }},
          {"extra format bytes", [fmt](FileBytes* b) { PutLe16(b, fmt + 8 + 16, 0xFFFF); }}},
         [data](const DamagedFile& d) {
             // Sample bytes start 8 bytes after the "data" tag, past the tag and the size. A file
             // cut less than 256 bytes after that point holds no whole block to decode.
             const bool wholeBlock = d.bytes.size() >= data + 8 + 256;
             const bool forgedFormat =
                 Starts(d.what, "huge block") || Starts(d.what, "huge samples");
             // The forged data size and the forged count of extra format bytes must still play;
             // only the two values that describe a block silence the file.
             return wholeBlock && !forgedFormat ? Heard::Plays : Heard::Silent;
         }});

    const FileBytes ogg = Fixture("noise.ogg");
    const std::vector<size_t> pages = OggPages(ogg);
    // The third page is taken as the first with audio, so all before it counts as header. With too
    // few pages both offsets fall back to 0, and the vector is not indexed past its end.
    const size_t audio = pages.size() > 2 ? pages[2] : 0, last = pages.empty() ? 0 : pages.back();
    formats.push_back(
        {"ogg",
         ogg,
         audio,
         {{"page body (lacing values)",
           [audio](FileBytes* b) {
               // A lacing value of 255 means that the packet goes on, so the page now claims 255
               // bytes for each segment and no packet ends in it. The page is sealed again so that
               // its checksum agrees with the forged values.
               for (size_t i = 0; i < (*b)[audio + 26]; ++i)
                   (*b)[audio + 27 + i] = 255;
               SealOggPage(b, audio);
           }},
          {"stream length (last granule position)",
           [last](FileBytes* b) {
               // The granule position is 64 bits wide at byte 6 of the page, low half first.
               // Together the halves read 0x7FFFFFFFFFFFFFF0, just under the largest signed value.
               PutLe32(b, last + 6, 0xFFFFFFF0u);
               PutLe32(b, last + 10, 0x7FFFFFFFu);
               SealOggPage(b, last);
           }},
          {"header packet size",
           [](FileBytes* b) {
               (*b)[27] = 255;
               // Byte 27 of the file is the first lacing value of the first page, so the first
               // header packet now claims at least 255 bytes.
               SealOggPage(b, 0);
           }}},
         [audio](const DamagedFile& d) {
             // This prefix matches descriptions that begin with "header" itself; the forged header
             // packet is described as "huge header ..." and needs its own test below.
             const bool audioPages = d.bytes.size() > audio + 500 && !Starts(d.what, "header");
             return audioPages && !Starts(d.what, "huge header") && !Starts(d.what, "huge page")
                        ? Heard::Plays
                        : Heard::Silent;
         }});
    // Without the real length of the last page, the end of its last block is not cut off.
    formats.back().slack = 4096;

    // One whole frame is enough for the platform's player; the tag size is the one an ID3v2 tag
    // in front of the frames declares.
    const FileBytes mp3 = Fixture("tone.mp3");
    // The length of the first frame is also the offset of the second one's header, which holds as
    // the fixture begins with a frame and not with a tag.
    const size_t second = MpegFrameLength(mp3, 0);
    // The header length takes in the first frame and the four header bytes of the second. The
    // bitrate forgery sets index 14, the highest in the table, and keeps the low four bits, so the
    // sample rate and padding stay as they were.
    formats.push_back({"mp3",
                       mp3,
                       second + 4,
                       {{"frame bitrate",
                         [second](FileBytes* b) {
                             (*b)[second + 2] = uint8_t(0xE0 | ((*b)[second + 2] & 0x0F));
                         }},
                        {"ID3v2 tag size",
                         [](FileBytes* b) {
                             // An ID3v2 size uses seven bits of each byte, so four bytes of 0x7F
                             // declare 268435455 bytes of tag, far more than the file has.
                             const FileBytes tag = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
                             b->insert(b->begin(), tag.begin(), tag.end());
                         }}},
                       [second](const DamagedFile& d) {
                           // A tag claiming more than the file holds leaves no frames.
                           return d.bytes.size() >= second + 4 && !Starts(d.what, "huge ID3")
                                      ? Heard::Plays
                                      : Heard::Silent;
                       }});
    return formats;
}

// ---- Movies -----------------------------------------------------------------------------------

// A 2-frame 8 x 8 GIF with a 4-colour global table; frames of 10 hundredths each.
FileBytes SmallGif() {
    GifBuilder gif(8, 8, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    for (int n = 0; n < 2; ++n) {
        GifImageSpec image;
        image.width = image.height = 8;
        image.control = true;
        image.delay = 10;
        // The second frame's indexes are shifted by one, so the two pictures differ at each pixel;
        // the mask keeps them within the four palette entries.
        for (int i = 0; i < 64; ++i)
            image.indexes.push_back(uint16_t((i + n) & 3));
        gif.Image(image);
    }
    return gif.Finish();
}

// While FakeClock is installed, movie time moves only where a test adds to this, so the frames
// shown do not depend on the speed of the machine.
uint32_t fakeNow = 1;
uint32_t FakeClock() {
    return fakeNow;
}

enum class Opens { No, Yes };

// One row of the movie table. As with sounds, `expected` goes by the length and description of the
// damaged file.
struct MovieFormat {
    const char* extension;
    FileBytes good;
    size_t header;
    std::vector<SizeForgery> forgeries;
    std::function<Opens(const DamagedFile&)> expected;
};

std::vector<MovieFormat> MovieFormats() {
    std::vector<MovieFormat> formats;
    const FileBytes avi = Fixture("clip.avi");
    // "hdrl" and "movi" are list types, so their list's size is in the 4 bytes before them. The
    // others are chunk tags, with the size 4 bytes after the start of the tag and the data 8 bytes
    // after it.
    const size_t hdrl = FindBytes(avi, "hdrl"), avih = FindBytes(avi, "avih"),
                 strh = FindBytes(avi, "strh"), strf = FindBytes(avi, "strf"),
                 movi = FindBytes(avi, "movi"), idx1 = FindBytes(avi, "idx1");
    // The first frame chunk follows the "movi" tag directly; its own size field is another 4 bytes
    // on.
    const size_t frame = movi == kAbsent ? kAbsent : movi + 4;
    formats.push_back(
        {"avi",
         avi,
         movi == kAbsent ? 0 : movi + 4,
         {{"RIFF size", [](FileBytes* b) { PutLe32(b, 4, 0xFFFFFFF0u); }},
          {"header list size", [hdrl](FileBytes* b) { PutLe32(b, hdrl - 4, 0xFFFFFFF0u); }},
          {"main header frames and sizes",
           [avih](FileBytes* b) {
               PutLe32(b, avih + 8 + 16, 0x7FFFFFFF);   // total frames
               PutLe32(b, avih + 8 + 28, 0xFFFFFFF0u);  // suggested buffer size
               PutLe32(b, avih + 8 + 32, 0x7FFFFFFF);   // width
               PutLe32(b, avih + 8 + 36, 0x7FFFFFFF);   // height
           }},
          {"stream header chunk size", [strh](FileBytes* b) { PutLe32(b, strh + 4, 0xFFFFFFF0u); }},
          {"stream length and buffer size",
           [strh](FileBytes* b) {
               PutLe32(b, strh + 8 + 32, 0x7FFFFFFF);
               PutLe32(b, strh + 8 + 36, 0xFFFFFFF0u);
           }},
          {"stream frame rectangle",
           [strh](FileBytes* b) {
               // Right and bottom edge of the rectangle, each a signed 16-bit number, set to the
               // largest value they can hold.
               PutLe16(b, strh + 8 + 52, 0x7FFF);
               PutLe16(b, strh + 8 + 54, 0x7FFF);
           }},
          {"stream format picture size",
           [strf](FileBytes* b) {
               // The stream format of a video is a bitmap information header: width at 4, height
               // at 8, picture size in bytes at 20.
               PutLe32(b, strf + 8 + 4, 0x7FFFFFFF);
               PutLe32(b, strf + 8 + 8, 0x7FFFFFFF);
               PutLe32(b, strf + 8 + 20, 0xFFFFFFF0u);
           }},
          {"stream format chunk size", [strf](FileBytes* b) { PutLe32(b, strf + 4, 0xFFFFFFF0u); }},
          {"frame chunk size", [frame](FileBytes* b) { PutLe32(b, frame + 4, 0xFFFFFFF0u); }},
          {"movie list size", [movi](FileBytes* b) { PutLe32(b, movi - 4, 0xFFFFFFF0u); }},
          {"index size", [idx1](FileBytes* b) { PutLe32(b, idx1 + 4, 0xFFFFFFF0u); }},
          {"index entries",
           [idx1](FileBytes* b) {
               // An index entry has 16 bytes, with the offset of its chunk at 8 and the length at
               // 12. The loop condition leaves out an incomplete entry at the end, so nothing is
               // written past the file.
               for (size_t e = idx1 + 8; e + 16 <= b->size(); e += 16) {
                   PutLe32(b, e + 8, 0x7FFFFFF0u);
                   PutLe32(b, e + 12, 0xFFFFFFF0u);
               }
           }}},
         [header = movi + 4](const DamagedFile& d) {
             // The header lists must be whole and hold together, and must declare a stream with
             // a length; frames that are cut short or undecodable are skipped when shown.
             for (const char* refused :
                  {"huge header list", "huge stream header chunk", "huge stream length",
                   "huge stream format", "huge movie list", "huge index size"})
                 if (Starts(d.what, refused)) return Opens::No;
             // A file must reach the first frame chunk to open. The forged RIFF size, main header,
             // frame rectangle, frame chunk size and index entries are not in the list above and
             // must still open; "huge stream format" covers two forgeries, the picture size and
             // the chunk size.
             return d.bytes.size() >= header ? Opens::Yes : Opens::No;
         }});

    const FileBytes gif = SmallGif();
    // The comma is the separator that starts an image. From it, left and top are at +1 and +3,
    // width and height at +5 and +7, the flags at +9, the LZW code size at +10 and the length of
    // the first data sub-block at +11.
    const size_t image = FindBytes(gif, ",");
    // The header is the 6-byte signature, the 7-byte screen descriptor and four palette entries of
    // 3 bytes, together the 25 that `expected` asks for.
    formats.push_back({"gif",
                       gif,
                       6 + 7 + 12,
                       {{"logical screen",
                         [](FileBytes* b) {
                             PutLe16(b, 6, 0xFFFF);
                             PutLe16(b, 8, 0xFFFF);
                         }},
                        {"image size",
                         [image](FileBytes* b) {
                             PutLe16(b, image + 5, 0xFFFF);
                             PutLe16(b, image + 7, 0xFFFF);
                         }},
                        {"image position",
                         [image](FileBytes* b) {
                             PutLe16(b, image + 1, 0xFFFF);
                             PutLe16(b, image + 3, 0xFFFF);
                         }},
                        {"data sub-block", [image](FileBytes* b) { (*b)[image + 11] = 0xFF; }}},
                       [](const DamagedFile& d) {
                           // Readable screen descriptors open (a GIF without images is a movie
                           // showing nothing); one whose canvas no picture can hold does not.
                           return d.bytes.size() >= 25 && !Starts(d.what, "huge logical")
                                      ? Opens::Yes
                                      : Opens::No;
                       }});
    return formats;
}

// ---- .X models --------------------------------------------------------------------------------

const char kTextModel[] = R"(xof 0303txt 0032
Mesh {
 4;
 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
 2;
 3;0,3,2;, 3;0,2,1;;
 MeshNormals { 1; 0.0;0.0;-1.0;; 2; 3;0,0,0;, 3;0,0,0;; }
 MeshMaterialList { 1; 2; 0, 0;; Material { 1.0;0.0;0.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
}
)";

// The same quad in the binary encoding: word tokens, lists with a 32-bit element count.
struct BinaryX {
    FileBytes bytes;
    // Each offset is that of a token. The token takes 2 bytes, so a list's element count, or the
    // name's length, is at +2, and the first element of a list is at +6. The forgeries in
    // ModelFormats rely on this.
    size_t vertexList = 0, floatList = 0, faceList = 0, name = 0;

    BinaryX() {
        // The 16 characters are copied without the terminating NUL, so the first token follows the
        // header directly.
        const char* head = "xof 0303bin 0032";
        bytes.assign(head, head + 16);
        name = bytes.size();
        // Token numbers of the binary .X format: 1 is a name, 10 and 11 the opening and closing
        // brace, 6 a list of integers and 7 a list of floats.
        Token(1);
        Dword(4);
        Text("Mesh");
        Token(10);
        vertexList = bytes.size();
        Token(6);
        Dword(1);
        Dword(4);
        floatList = bytes.size();
        Token(7);
        Dword(12);
        for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f})
            Float(f);
        faceList = bytes.size();
        Token(6);
        // Nine integers: the face count 2, then for each triangle its index count 3 and three
        // indexes. The count must change with the faces.
        Dword(9);
        for (uint32_t v : {2u, 3u, 0u, 3u, 2u, 3u, 0u, 2u, 1u})
            Dword(v);
        Token(11);
    }
    void Token(uint16_t t) { bytes.insert(bytes.end(), {uint8_t(t), uint8_t(t >> 8)}); }
    void Dword(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void Float(float f) {
        uint32_t v;
        // Copies the bit pattern; a numeric conversion would turn 1.0 into 1 instead of
        // 0x3F800000.
        std::memcpy(&v, &f, 4);
        Dword(v);
    }
    void Text(const char* s) { bytes.insert(bytes.end(), s, s + std::strlen(s)); }
};

struct ModelFormat {
    const char* name;
    FileBytes good;
    size_t header;
    std::vector<SizeForgery> forgeries;
};

std::vector<ModelFormat> ModelFormats() {
    std::vector<ModelFormat> formats;
    // The subtraction drops the string literal's closing NUL, which would otherwise become a byte
    // of the file.
    const FileBytes text(kTextModel, kTextModel + sizeof kTextModel - 1);
    // The 17 header bytes are the 16-character signature line and its line feed. Each search text
    // carries enough of its surroundings to hit the right number: "{ 1;" alone opens both the
    // normals and the material list. 2000000000 still fits a signed 32-bit integer, but multiplied
    // by 12 bytes a vertex it does not.
    formats.push_back({"text .x",
                       text,
                       17,
                       {{"vertex count", ReplaceText("\n 4;\n", "\n 2000000000;\n")},
                        {"face count", ReplaceText("\n 2;\n", "\n 2000000000;\n")},
                        {"face index count", ReplaceText("3;0,3,2;", "2000000000;0,3,2;")},
                        {"normal count", ReplaceText("{ 1; 0.0", "{ 2000000000; 0.0")},
                        {"material face count", ReplaceText("{ 1; 2; 0", "{ 1; 2000000000; 0")},
                        {"material count", ReplaceText("{ 1; 2; 0", "{ 2000000000; 2; 0")}}});
    const BinaryX binary;
    formats.push_back(
        {"binary .x",
         binary.bytes,
         16,
         {{"name length", [n = binary.name](FileBytes* b) { PutLe32(b, n + 2, 0xFFFFFFF0u); }},
          {"vertex count",
           [v = binary.vertexList](FileBytes* b) { PutLe32(b, v + 6, 0x7FFFFFFF); }},
          {"integer list count",
           [v = binary.vertexList](FileBytes* b) { PutLe32(b, v + 2, 0xFFFFFFF0u); }},
          {"float list count",
           [f = binary.floatList](FileBytes* b) { PutLe32(b, f + 2, 0xFFFFFFF0u); }},
          {"face list count",
           [f = binary.faceList](FileBytes* b) { PutLe32(b, f + 2, 0x7FFFFFFF); }},
          {"face count", [f = binary.faceList](FileBytes* b) { PutLe32(b, f + 6, 0x7FFFFFFF); }}}});
    return formats;
}

// ---- Terrain maps -----------------------------------------------------------------------------

// A 24-bit BMP whose pixel bytes all come from a function of their index.
FileBytes PatternBmp(int side, uint8_t (*byteAt)(size_t)) {
    // Rows are written without padding, though a BMP row must fill whole groups of 4 bytes, so
    // `side` * 3 has to be a multiple of 4. The sides used here, 512 and 256, give 1536 and 768.
    // The cast makes the product a size_t before it can overflow an int.
    FileBytes b(54 + size_t(side) * side * 3, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe32(&b, 2, uint32_t(b.size()));
    PutLe32(&b, 10, 54);
    PutLe32(&b, 14, 40);
    PutLe32(&b, 18, uint32_t(side));
    PutLe32(&b, 22, uint32_t(side));
    b[26] = 1;
    b[28] = 24;
    for (size_t i = 54; i < b.size(); ++i)
        b[i] = byteAt(i - 54);
    return b;
}

// Shared by both maps. These edits touch header fields only, and MapByte does not read those, so a
// map forged this way is expected to give the same values as the intact one.
const std::vector<SizeForgery>& BmpForgeries() {
    static const std::vector<SizeForgery> forgeries = {
        {"width and height",
         [](FileBytes* b) {
             PutLe32(b, 18, 0x7FFFFFFF);
             PutLe32(b, 22, 0x7FFFFFFF);
         }},
        {"pixel offset", [](FileBytes* b) { PutLe32(b, 10, 0x7FFFFFF0); }},
        {"file size", [](FileBytes* b) { PutLe32(b, 2, 0xFFFFFFF0u); }},
        {"information header size", [](FileBytes* b) { PutLe32(b, 14, 0xFFFFFFF0u); }}};
    return forgeries;
}

// The map value of sample k: the first byte of pixel k counted from byte 54, or `missing` when
// the file ends before it (the header fields are never consulted).
uint8_t MapByte(const FileBytes& file, size_t k, uint8_t missing) {
    // In a file cut to 60 bytes, sample 1 is read from byte 57, while sample 2 would be at byte 60
    // and gives `missing`.
    const size_t at = 54 + 3 * k;
    return at < file.size() ? file[at] : missing;
}

// Goes down to the leaves depth first; an inner node must have all its children set. The visitor
// is copied into each call, so it has to keep its counts by reference, as the shade check does.
template <typename Visit>
void ForEachLeaf(const TerrainNode& node, Visit visit) {
    if (node.IsLeaf()) return visit(node);
    for (const auto& child : node.children)
        ForEachLeaf(*child, visit);
}

// ---- Stream files -----------------------------------------------------------------------------

// What the stream readers give for a file's bytes, read as the documented rules say: short
// values are zero-filled, the byte reader always counts one, strings end at a NUL, lines at CR,
// LF or CR LF, and a text stops at a NUL.
class ReferenceReader {
public:
    // Keeps a reference only, so the bytes must outlive the reader.
    explicit ReferenceReader(const FileBytes& bytes) : b(bytes) {}
    // The position the stream is expected to report, which is not the same as the index `at`:
    // reading a byte at the end of a 4-byte file moves this to 5 while `at` stays at 4.
    int32_t position = 0;

    uint8_t Byte() {
        ++position;
        return at < b.size() ? b[at++] : 0;
    }
    // Lowest byte first; bytes past the end stay zero and are not counted. If only 34 12 is left,
    // a 4-byte value reads as 0x1234 and the position moves by 2.
    uint32_t Value(size_t width) {
        uint32_t v = 0;
        for (size_t i = 0; i < width && at < b.size(); ++i, ++at, ++position)
            v |= uint32_t(b[at]) << (8 * i);
        return v;
    }
    // The NUL is counted in the position but not returned. Without one, the text runs to the end
    // of the file.
    std::string String() {
        std::string text;
        while (at < b.size()) {
            ++position;
            const char c = char(b[at++]);
            if (c == 0) break;
            text.push_back(c);
        }
        return text;
    }
    std::string Line() {
        std::string text;
        while (at < b.size()) {
            ++position;
            const char c = char(b[at++]);
            if (c == '\n') break;
            if (c == '\r') {
                // Both bytes of a CR LF pair belong to the line and are counted; a lone CR ends it
                // by itself.
                if (at < b.size() && b[at] == '\n') ++at, ++position;
                break;
            }
            text.push_back(c);
        }
        // Going through c_str() cuts the text at its first NUL, although the position has already
        // moved past the whole line: "ab", NUL, "cd", LF returns "ab" and counts 6.
        return text.c_str();
    }
    // Into a bank of `room` bytes: the count is cut to the bank, then to what the file holds.
    FileBytes Block(int32_t count, int32_t room) {
        const size_t wanted = count < 0 ? 0 : size_t(count < room ? count : room);
        // `at` never goes past the end in any of these readers, so the subtraction cannot wrap. A
        // declared count of 0x7FFFFFFF with a bank of 16 and 5 bytes left gives 5; a negative
        // count gives 0.
        const size_t n = wanted < b.size() - at ? wanted : b.size() - at;
        FileBytes out(b.begin() + long(at), b.begin() + long(at + n));
        at += n;
        position += int32_t(n);
        return out;
    }

private:
    const FileBytes& b;
    size_t at = 0;
};

class BadMediaFiles : public DisplayModeSuite<320, 240, DisplayKind::ThreeD> {
protected:
    static void SetUpTestSuite() {
        folder = new TempWorkingFolder();
        DisplayModeSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        // Repeated here because a failed ASSERT leaves the movie test before it restores the clock
        // itself.
        SetMovieClock(nullptr);
        DisplayModeSuite::TearDownTestSuite();
        delete folder;
    }
    static TempWorkingFolder* folder;
};
TempWorkingFolder* BadMediaFiles::folder = nullptr;

TEST_F(BadMediaFiles, GoodFilesOfEveryFormatLoad) {
    // The damaged versions are made from these; each must load completely to begin with.
    ASSERT_NE(SoundDevice(), nullptr) << "no sound device: run with ARDELIX_SOUND=1";
    for (const SoundFormat& format : SoundFormats()) {
        SCOPED_TRACE(format.extension);
        ASSERT_GT(format.good.size(), format.header);
        WriteAll(std::string("good.") + format.extension, format.good);
        const int32_t sound = OpenSoundFile((std::string("good.") + format.extension).c_str());
        // Each sound is released before the next is opened, so the first slot is free every time.
        EXPECT_EQ(sound, 1);
        // Sounds come in two kinds: a streamed one shows that it loaded by a non-zero state, a
        // buffered one by the size of its buffer.
        if (auto* stream = dynamic_cast<StreamSound*>(LookupSound(sound)))
            EXPECT_NE(stream->State(), 0);
        else
            EXPECT_GT(BufferBytes(sound), 0u);
        ReleaseSound(sound);
    }
    for (const MovieFormat& format : MovieFormats()) {
        SCOPED_TRACE(format.extension);
        ASSERT_GT(format.good.size(), format.header);
        WriteAll(std::string("good.") + format.extension, format.good);
        const int32_t movie = LoadMovieFile((std::string("good.") + format.extension).c_str(), 0);
        EXPECT_NE(movie, 0);
        ReleaseMovie(movie);
    }
    for (const ModelFormat& format : ModelFormats()) {
        SCOPED_TRACE(format.name);
        WriteAll("good.x", format.good);
        const int32_t model = LoadMeshModel("good.x", 0);
        ASSERT_NE(FindMesh(model), nullptr);
        EXPECT_EQ(FindMesh(model)->surfaces.size(), 1u);
        // The vertex farthest from the origin is (1, 1, 0), at a distance of the square root of 2.
        EXPECT_NEAR(GetEntityRadius(model), std::sqrt(2.0f), 1e-5f);
        DeleteEntity(model);
    }
}

TEST_F(BadMediaFiles, DamagedSoundsStaySilentOrPlayWhatIsThere) {
    // A sound always gets a handle; a damaged file leaves it without a playback object (every
    // request refused, never active), or plays the whole sample blocks the file still holds.
    for (const SoundFormat& format : SoundFormats()) {
        const std::string good = std::string("good.") + format.extension;
        WriteAll(good, format.good);
        const int32_t reference = OpenSoundFile(good.c_str());
        // The length of the intact sound is the upper limit for the damaged ones. The reference is
        // released before the loop, which needs its slot free.
        const uint32_t goodBytes = BufferBytes(reference);
        ReleaseSound(reference);
        int i = 0;
        for (const DamagedFile& damaged :
             DamagedVersions(format.good, format.header, format.forgeries)) {
            const std::string where = good + ": " + damaged.what;
            const std::string path = "bad" + std::to_string(i++) + "." + format.extension;
            WriteAll(path, damaged.bytes);
            const DWORD start = GetTickCount();
            const int32_t sound = OpenSoundFile(path.c_str());
            ASSERT_EQ(sound, 1) << where << ": the slot of the previous sound was not reused";
            const Heard expected = format.expected(damaged);
            auto* stream = dynamic_cast<StreamSound*>(LookupSound(sound));
            // Handle 1 comes back for damaged files too, so whether anything was loaded has to be
            // read from the sound object.
            const bool loaded = stream ? stream->State() != 0 : BufferBytes(sound) > 0;
            EXPECT_EQ(loaded, expected == Heard::Plays) << where;
            if (!stream && loaded) {
                // Guards against a buffer sized from a forged field instead of the bytes present.
                // Only the Ogg row allows extra room, 4096 bytes.
                EXPECT_LE(BufferBytes(sound), goodBytes + format.slack) << where;
            }
            // Called for silent sounds as well, so that starting one without a playback object is
            // exercised too. A buffered sound that loaded is not waited for and is released
            // straight after its start.
            StartSound(sound);
            if (!loaded) {
                EXPECT_TRUE(FAILED(LookupSound(sound)->Play())) << where;
                EXPECT_FALSE(IsChannelActive(sound)) << where;
            } else if (stream) {
                // A damaged stream that renders plays to its end in bounded time.
                for (DWORD waited = GetTickCount(); IsChannelActive(sound);) {
                    // The unsigned difference stays right when the tick counter wraps. The limit
                    // turns a sound that does not end into a failure instead of a hanging test.
                    if (GetTickCount() - waited > 8000) {
                        ADD_FAILURE() << where << ": still playing after 8 s";
                        break;
                    }
                    Sleep(20);
                }
            }
            ReleaseSound(sound);
            std::printf("%-14s %-44s %s in %lu ms\n", format.extension, damaged.what.c_str(),
                        loaded ? "plays" : "silent", GetTickCount() - start);
        }
        // Opening and releasing the whole series must not have made the registry grow beyond its
        // one slot.
        EXPECT_EQ(SoundSlotCount(), 1) << good;
    }
}

TEST_F(BadMediaFiles, DamagedMoviesGiveZeroOrPlayWhatIsThere) {
    SetMovieClock(FakeClock);
    for (const MovieFormat& format : MovieFormats()) {
        const std::string good = std::string("good.") + format.extension;
        WriteAll(good, format.good);
        // Released at once, so that each later load should be given this same handle. A different
        // one means that an earlier load kept its image.
        const int32_t expectedImage = LoadMovieFile(good.c_str(), 0);
        ASSERT_NE(expectedImage, 0);
        ReleaseMovie(expectedImage);
        int i = 0;
        for (const DamagedFile& damaged :
             DamagedVersions(format.good, format.header, format.forgeries)) {
            const std::string where = good + ": " + damaged.what;
            const std::string path = "bad" + std::to_string(i++) + "." + format.extension;
            WriteAll(path, damaged.bytes);
            // The second argument asks for the file to be deleted when the movie is closed. The
            // good file is loaded with 0, as it is needed again after each damaged one.
            const int32_t movie = LoadMovieFile(path.c_str(), 1);
            EXPECT_EQ(movie != 0, format.expected(damaged) == Opens::Yes) << where;
            if (movie != 0) {
                EXPECT_EQ(movie, expectedImage) << where;
                // Advances 100 ms apart show each frame the file still holds and wrap the clip.
                for (int step = 0; step < 8; ++step, fakeNow += 100)
                    AdvanceMovie(movie);
                // The eight advances above cover 800 ms; the GIF lasts 2 * 100 ms, so it has
                // wrapped by the time it is drawn.
                DrawMoviePicture(movie, 0, 0);
                PresentFrame();
                ReleaseMovie(movie);
            }
            // Reached after failed loads as well: a file that did not open must be deleted too,
            // and no handle to it may remain that would prevent this.
            EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES)
                << where << ": the file to delete when closed is still there";
            // A good load directly after the damaged one shows at once which file made a slot go
            // missing.
            const int32_t next = LoadMovieFile(good.c_str(), 0);
            EXPECT_EQ(next, expectedImage) << where << ": a failed load kept an image";
            ReleaseMovie(next);
            std::printf("%-4s %-44s %s\n", format.extension, damaged.what.c_str(),
                        movie ? "opens" : "0");
        }
    }
    SetMovieClock(nullptr);
}

TEST_F(BadMediaFiles, DamagedModelsGiveMeshesWithoutSurfaces) {
    for (const ModelFormat& format : ModelFormats()) {
        WriteAll("good.x", format.good);
        // A model that cannot be read still gives a mesh entity, so success is not told by the
        // handle. This handle only serves to show that each deleted entity's slot is used again.
        const int32_t expected = LoadMeshModel("good.x", 0);
        DeleteEntity(expected);
        int i = 0;
        for (const DamagedFile& damaged :
             DamagedVersions(format.good, format.header, format.forgeries)) {
            const std::string where = std::string(format.name) + ": " + damaged.what;
            const std::string path = "bad" + std::to_string(i++) + ".x";
            WriteAll(path, damaged.bytes);
            const DWORD start = GetTickCount();
            const int32_t model = LoadMeshModel(path.c_str(), 0);
            ASSERT_EQ(model, expected) << where;
            const MeshEntity* mesh = FindMesh(model);
            ASSERT_NE(mesh, nullptr) << where;
            EXPECT_TRUE(mesh->surfaces.empty()) << where;
            EXPECT_EQ(GetEntityRadius(model), 0.0f) << where;
            // Drawing a mesh without surfaces has no result to compare; the test is that the call
            // returns.
            DrawEntity(model, 1);
            DeleteEntity(model);
            std::printf("%-10s %-44s no surfaces in %lu ms\n", format.name, damaged.what.c_str(),
                        GetTickCount() - start);
        }
    }
}

TEST_F(BadMediaFiles, DamagedTerrainMapsReadMissingBytesAsFlatAndWhite) {
    // The row number, i / 1536, is needed to tell rows apart: 1536 * 7 is 42 * 256, so without it
    // all rows would hold the same bytes and reading the wrong row would go unnoticed.
    const FileBytes height = PatternBmp(512, [](size_t i) { return uint8_t(i * 7 + i / 1536); });
    // The shades lie between 40 and 140, so none can be mistaken for the 255 expected where the
    // file has ended.
    const FileBytes shade = PatternBmp(256, [](size_t i) { return uint8_t(40 + i % 101); });
    WriteAll("height.bmp", height);
    WriteAll("shade.bmp", shade);
    const int32_t expected = LoadHeightTerrain("height.bmp", "shade.bmp", 256.0f, 0.5f);
    DeleteTerrain(expected);

    // One map is damaged at a time and the other stays intact, so a wrong value points to the file
    // that caused it.
    for (const bool damageHeights : {true, false}) {
        const FileBytes& good = damageHeights ? height : shade;
        int i = 0;
        for (const DamagedFile& damaged : DamagedVersions(good, 54, BmpForgeries())) {
            const std::string where =
                std::string(damageHeights ? "height map: " : "shade map: ") + damaged.what;
            const std::string path = "map" + std::to_string(i++) + ".bmp";
            WriteAll(path, damaged.bytes);
            const char* heightFile = damageHeights ? path.c_str() : "height.bmp";
            const char* shadeFile = damageHeights ? "shade.bmp" : path.c_str();
            const FileBytes& heights = damageHeights ? damaged.bytes : height;
            const FileBytes& shades = damageHeights ? shade : damaged.bytes;

            const int32_t terrain = LoadHeightTerrain(heightFile, shadeFile, 256.0f, 0.5f);
            ASSERT_EQ(terrain, expected) << where;
            int wrong = 0;
            // Sample k lies at column k % 512 and row k / 512, with the origin in the middle of
            // the map: k = 513 is at (-255, -255) and comes from file byte 54 + 1539 = 1593. Wrong
            // samples are counted, so a bad file gives one message and not up to 262144.
            for (size_t k = 0; k < 512 * 512; ++k) {
                const float x = float(k % 512) - 256.0f, z = float(k / 512) - 256.0f;
                // The exact comparison is sound because half of any value from 0 to 255 is exactly
                // representable as a float.
                wrong += SampleTerrainHeight(terrain, x, z) != 0.5f * MapByte(heights, k, 0);
            }
            EXPECT_EQ(wrong, 0) << where << ": heights not as the file's bytes or 0";
            DrawTerrain(terrain);
            DeleteTerrain(terrain);

            // The shades live only in the vertex colours the device buffers are made from.
            const TerrainField field = LoadTerrainField(heightFile, shadeFile, 256.0f, 0.5f);
            ASSERT_TRUE(field.root) << where;
            int wrongShades = 0;
            ForEachLeaf(*field.root, [&](const TerrainNode& leaf) {
                // A leaf has 17 x 17 vertices, 8 cells to each side of its centre, and adding 256
                // moves the origin to the map's corner. A centre at cell -248 gives column 0.
                const int ox = int(leaf.centre.x / field.cellSize - 8 + 256);
                const int oz = int(leaf.centre.z / field.cellSize - 8 + 256);
                for (int r = 0; r < 17; ++r)
                    for (int c = 0; c < 17; ++c) {
                        // The shade map is 256 samples wide and repeats over the larger terrain,
                        // so the mask wraps the index: column 256 reads sample 0 again.
                        const size_t k = size_t(((oz + r) & 255) * 256 + ((ox + c) & 255));
                        const uint32_t s = MapByte(shades, k, 255);
                        // The multiplication copies the shade into red, green and blue: 0x28
                        // becomes 0xFF282828, and a missing byte, 255, becomes opaque white.
                        wrongShades +=
                            leaf.vertices[size_t(r * 17 + c)].colour != 0xFF000000u + s * 0x010101u;
                    }
            });
            EXPECT_EQ(wrongShades, 0) << where << ": shades not as the file's bytes or white";
        }
    }
}

TEST_F(BadMediaFiles, DamagedStreamFilesReadAsTheirBytesAllow) {
    // A record a program wrote: fixed values, a string, a line, then a counted block.
    const int32_t out = OpenFileForWriting("record.dat");
    ASSERT_NE(out, 0);
    // The four fixed values fill bytes 0 to 10. The string starts at 11 with its NUL at 29, and
    // the line starts at 30; the forgeries below use these offsets, so the record and they must be
    // changed together.
    WriteStreamInt(out, 0x11223344);
    WriteStreamShort(out, -2);
    WriteStreamByte(out, 0xA5);
    WriteStreamFloat(out, 1.5f);
    WriteStreamString(out, "name of the record");
    WriteStreamLine(out, "a line of text");
    WriteStreamInt(out, 16);
    const uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    WriteStreamBytes(block, out, 0, 16);
    CloseStream(out);
    const FileBytes good = ReadWholeFile("record.dat");
    // The last 20 bytes are the 4-byte count and the 16-byte block. Counting from the end makes
    // this independent of how long the line's ending is.
    const size_t count = good.size() - 20;
    const std::vector<SizeForgery> forgeries = {
        {"block count", [count](FileBytes* b) { PutLe32(b, count, 0x7FFFFFFF); }},
        {"negative block count", [count](FileBytes* b) { PutLe32(b, count, 0x80000000u); }},
        {"string (no terminator, 100000 bytes)",
         [](FileBytes* b) {
             (*b)[11 + 18] = 'x';
             // The old terminator was overwritten first, so the string now runs on through the
             // line and stops at the first zero byte of the block count.
             b->insert(b->begin() + 11, 100000, 's');
         }},
        {"line (no ending, 100000 bytes)", [](FileBytes* b) {
             b->insert(b->begin() + 30, 100000, 'l');
             // Cutting 30 bytes removes the block, its count, the line's ending and the last of
             // its text, so the line can end only with the file.
             b->resize(b->size() - 30);
         }}};

    const int32_t bank = AllocateBank(16);
    // Closed again at once; each damaged file must then open under this same handle, which shows
    // that the previous stream gave its slot back.
    const int32_t expectedStream = OpenFileForReading("record.dat");
    CloseStream(expectedStream);
    int i = 0;
    for (const DamagedFile& damaged : DamagedVersions(good, 11, forgeries)) {
        SCOPED_TRACE(damaged.what);
        const std::string path = "bad" + std::to_string(i++) + ".dat";
        WriteAll(path, damaged.bytes);
        const int32_t in = OpenFileForReading(path.c_str());
        ASSERT_EQ(in, expectedStream);
        EXPECT_EQ(StreamSize(in), int32_t(damaged.bytes.size()));
        // The reference has to make the same reads in the same order as the stream, since each
        // result depends on where the one before it stopped.
        ReferenceReader reference(damaged.bytes);
        EXPECT_EQ(uint32_t(ReadStreamInt(in)), reference.Value(4));
        // Compares the 16 bits alone, whichever way the reader widens them to its return type.
        EXPECT_EQ(uint16_t(ReadStreamShort(in)), reference.Value(2));
        EXPECT_EQ(ReadStreamByte(in), reference.Byte());
        const uint32_t bits = reference.Value(4);
        float expectedFloat;
        std::memcpy(&expectedFloat, &bits, 4);
        const float readFloat = ReadStreamFloat(in);
        // Compared as bits because damaged bytes can form a NaN, which is not equal even to
        // itself.
        EXPECT_EQ(std::memcmp(&readFloat, &expectedFloat, 4), 0);
        EXPECT_EQ(StreamPosition(in), reference.position);
        EXPECT_EQ(std::string(ReadStreamString(in).c_str()), reference.String());
        EXPECT_EQ(std::string(ReadStreamLine(in).c_str()), reference.Line());
        const int32_t declared = ReadStreamInt(in);
        EXPECT_EQ(uint32_t(declared), reference.Value(4));
        // The bank is shared by all the files, so it is cleared first; bytes left from the
        // previous one could pass as read, or as wrongly written.
        for (int b = 0; b < 16; ++b)
            WriteBankByte(bank, b, 0);
        // The count comes from the file and may be huge or negative. The bank's 16 bytes and the
        // bytes left in the file are the limits that must hold.
        const FileBytes expectedBlock = reference.Block(declared, 16);
        EXPECT_EQ(ReadBankFromStream(bank, in, 0, declared), int32_t(expectedBlock.size()));
        // Checks the whole bank, so that bytes past the part that was read must still be zero.
        for (size_t b = 0; b < 16; ++b)
            EXPECT_EQ(ReadBankByte(bank, int32_t(b)),
                      b < expectedBlock.size() ? expectedBlock[b] : 0)
                << "bank byte " << b;
        EXPECT_EQ(StreamPosition(in), reference.position);
        CloseStream(in);
    }
    ReleaseBank(bank);
}

}  // namespace
