// Writes small seed corpora for the fuzz targets, one folder per target named as the target without
// "fuzz_": LZ blocks (with their 2-byte destination size in front), packs of both versions in every
// encoding (without the 8 bytes the targets add), packs with names extraction must refuse, network
// batches of every entry type, own-transport streams, WAV chunk lists (without the 12-byte RIFF
// header the target adds), GIFs, stream files of strings and lines (with the byte that orders
// the reads in front), terrain maps (a control block, then a BMP) and the AVI / ID3v2 starts the
// checks in front of the platform's readers take.
// Usage: ardelix_fuzz_seeds OUTDIR  (creates OUTDIR/lz_decoder, OUTDIR/pack_103, ...).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ardelix/packs.h"
#include "net/net_batch.h"
#include "net/net_frames.h"
#include "media/gif_builder.h"
#include "packs/pack_writer.h"
#include "support/file_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Sample(size_t n, unsigned seed) {
    Bytes out;
    const char* words[] = {"pin ", "head ", "panel ", "\n", "1234567890", "menu item "};
    while (out.size() < n) {
        seed = seed * 1103515245u + 12345u;
        const char* w = words[(seed >> 16) % 6];
        while (*w)
            out.push_back(uint8_t(*w++));
    }
    out.resize(n);
    return out;
}

bool Save(const std::string& path, const Bytes& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

void Put(Bytes& out, const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
}

// "fmt " bodies: 16-bit PCM mono, and IMA ADPCM with its two extra bytes.
const Bytes kPcmFormat = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
const Bytes kAdpcmFormat = {0x11, 0, 1, 0, 0x22, 0x56, 0, 0, 0xD7, 0x2B,
                            0,    0, 0, 2, 4,    0,    2, 0, 0xF9, 3};

int WriteWaveSeeds(const std::string& dir) {
    Bytes pcm, adpcm, extra;
    Put(pcm, "fmt ", kPcmFormat);
    Put(pcm, "data", Sample(64, 5));
    Put(adpcm, "fmt ", kAdpcmFormat);
    Put(adpcm, "fact", Bytes(4, 1));
    Put(adpcm, "data", Sample(1024, 6));
    Put(extra, "LIST", Bytes(9, 'i'));
    Put(extra, "fmt ", kPcmFormat);
    Put(extra, "data", Sample(33, 7));
    return Save(dir + "pcm", pcm) + Save(dir + "adpcm", adpcm) + Save(dir + "extra", extra);
}

// GIFs that reach every branch of the decoder: tables or none, transparency, disposals,
// interlace, small and oversized frames, extensions, code sizes from 2 to 9.
int WriteGifSeeds(const std::string& dir) {
    const Bytes colours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255};
    GifImageSpec full;
    full.width = 6;
    full.height = 5;
    full.minCodeSize = 2;
    for (int i = 0; i < 30; ++i)
        full.indexes.push_back(uint16_t(i % 4));
    GifImageSpec part = full;
    part.left = 2;
    part.top = 1;
    part.width = 3;
    part.height = 9;
    part.interlaced = true;
    part.control = true;
    part.transparentFlag = true;
    part.transparentIndex = 2;
    part.disposal = 2;
    part.delay = 10;
    part.indexes.assign(27, 3);
    GifImageSpec wide = full;
    wide.localTable = colours;
    wide.width = 9;
    wide.control = true;
    wide.disposal = 3;
    wide.indexes.assign(45, 1);
    GifImageSpec nine = full;
    nine.minCodeSize = 9;
    nine.indexes.assign(30, 300);
    const Bytes seeds[] = {
        GifBuilder(6, 5, colours, 1).Image(full).Image(part).Image(wide).Finish(),
        GifBuilder(6, 5).Extension(0xFE, Bytes(300, 'c')).Image(nine).Finish(false),
        GifBuilder(6, 5, colours, 0, "87a").Extension(0xFF, Bytes(40, 'x')).Image(part).Finish(),
        GifBuilder(6, 5, colours).Image(full).Raw({'!', 0x01, 12}).Raw(Bytes(12, 1)).Finish(),
    };
    int written = 0;
    for (size_t i = 0; i < sizeof seeds / sizeof seeds[0]; ++i)
        written += Save(dir + "seed" + std::to_string(i) + ".gif", seeds[i]);
    return written;
}

void PutFloat(Bytes& out, size_t at, float value) {
    std::memcpy(&out[at], &value, sizeof value);
}

// The terrain target's control block (see terrain_bmp_fuzzer.cpp) and a BMP image: map sides
// past and within the image, each channel, coordinates inside, outside and on the field's edge.
int WriteTerrainSeeds(const std::string& dir) {
    Bytes map(54, 0);
    map[0] = 'B';
    map[1] = 'M';
    for (int i = 0; i < 300; ++i)
        map.push_back(uint8_t(i * 7));
    struct Seed {
        uint8_t width, height, channel;
        float x, z;
    };
    const Seed seeds[] = {{64, 64, 0, 1.5f, -3.0f},
                          {5, 20, 1, -300.0f, 999.0f},
                          {7, 3, 2, 1000.0f, 0.0f},
                          {0xFF, 2, 3, -1000.5f, 12.0f},
                          {10, 1, 0, 0.0f, std::numeric_limits<float>::quiet_NaN()}};
    int written = 0;
    for (size_t i = 0; i < sizeof seeds / sizeof seeds[0]; ++i) {
        const Seed& seed = seeds[i];
        Bytes control(32, 0);
        control[1] = seed.width;
        control[3] = seed.height;
        control[5] = seed.channel;
        PutFloat(control, 6, seed.x);
        PutFloat(control, 10, seed.z);
        PutFloat(control, 14, -seed.z);
        PutFloat(control, 18, seed.x * 0.5f);
        control[30] = uint8_t(40 + i);  // a grid point of the first row
        Bytes input = control;
        input.insert(input.end(), map.begin(), map.begin() + long(54 + 60 * i));
        written += Save(dir + "terrain" + std::to_string(i), input);
    }
    return written;
}

// The AVI layout and ID3v2 checks' inputs: a small AVI (header lists, frames, index), the same
// cut inside its header lists, and an MP3 start with an ID3v2.4 tag and footer.
int WriteMediaHeaderSeeds(const std::string& dir) {
    auto list = [](const char* type, const std::vector<Bytes>& children) {
        Bytes body(type, type + 4), out;
        for (const Bytes& c : children)
            body.insert(body.end(), c.begin(), c.end());
        Put(out, "LIST", body);
        return out;
    };
    auto chunk = [](const char* id, const Bytes& body) {
        Bytes out;
        Put(out, id, body);
        return out;
    };
    const Bytes strl = list("strl", {chunk("strh", Bytes(56, 1)), chunk("strf", Bytes(40, 2)),
                                     chunk("strn", Bytes{'a'})});
    const Bytes hdrl = list("hdrl", {chunk("avih", Bytes(56, 3)), strl});
    const Bytes movi = list("movi", {chunk("00dc", Bytes(12, 4))});
    Bytes form = {'A', 'V', 'I', ' '};
    for (const Bytes& part : {hdrl, movi, chunk("idx1", Bytes(16, 5))})
        form.insert(form.end(), part.begin(), part.end());
    Bytes avi;
    Put(avi, "RIFF", form);
    int written = Save(dir + "avi", avi);
    written += Save(dir + "avi_cut", Bytes(avi.begin(), avi.begin() + 90));
    Bytes id3 = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 1, 0};
    id3.resize(10 + 128, 0);
    const uint8_t footer[] = {'3', 'D', 'I', 4, 0, 0, 0, 0, 1, 0};
    id3.insert(id3.end(), footer, footer + sizeof footer);
    id3.insert(id3.end(), {0xFF, 0xFB, 0x90, 0x64});
    return written + Save(dir + "id3", id3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ardelix_fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::string root = argv[1];
    for (const char* sub :
         {"", "/lz_decoder", "/pack_103", "/pack_210", "/net_batch", "/net_frames", "/pack_extract",
          "/wav_chunks", "/gif_decoder", "/stream_text", "/terrain_bmp", "/media_headers"})
        mkdir((root + sub).c_str(), 0755);

    const std::vector<Bytes> inputs = {
        Bytes(), Bytes(40, 'a'), Sample(300, 1), Sample(2000, 2),
        Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'x', 'y', 'z'}};
    Bytes work(BlockCodecWorkSize);
    int written = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        Bytes block(inputs[i].size() + BlockCodecMaxExpansion);
        uint32_t length = 0;
        CompressBlock(work.data(), inputs[i].data(), uint32_t(inputs[i].size()), block.data(),
                      &length);
        block.resize(length);
        Bytes seed = {uint8_t(inputs[i].size()), uint8_t(inputs[i].size() >> 8)};
        seed.insert(seed.end(), block.begin(), block.end());
        written += Save(root + "/lz_decoder/block" + std::to_string(i), seed);
    }

    PackLayout layout;
    layout.files = {
        {"a.txt", Sample(200, 3)}, {"GFX\\b.tga", Sample(500, 4)}, {"GFX\\C\\c", Bytes(30, 'c')}};
    layout.folders = {"GFX\\C\\D"};
    const std::pair<PackEncoding, const char*> encodings[] = {
        {PackEncoding::Raw, "raw"}, {PackEncoding::Lz, "lz"}, {PackEncoding::Gzip, "gzip"}};
    for (int version : {103, 210}) {
        for (const auto& [encoding, name] : encodings) {
            if (version == 103 && encoding == PackEncoding::Gzip) continue;
            const std::string dir = root + (version == 103 ? "/pack_103/" : "/pack_210/");
            const std::string full = dir + "full.tmp";
            std::string error;
            if (!WritePackFile(full, version, layout, encoding, &error)) {
                std::fprintf(stderr, "ardelix_fuzz_seeds: %s\n", error.c_str());
                return 1;
            }
            Bytes pack = ReadWholeFile(full);
            std::remove(full.c_str());
            written += Save(dir + name, Bytes(pack.begin() + 8, pack.end()));
        }
    }
    // Extraction seeds: a version byte (even 1.03, odd 2.10) and the pack after its first 8 bytes;
    // a sound pack of each version and packs whose names climb out or name a drive.
    auto files = [](std::vector<PackInputFile> list, std::vector<std::string> folders) {
        PackLayout l;
        l.files = std::move(list);
        l.folders = std::move(folders);
        return l;
    };
    const std::vector<std::pair<int, PackLayout>> extractLayouts = {
        {103, files({{"a.txt", Sample(50, 5)}, {"b.bin", Bytes(9, 1)}}, {})},
        {210, layout},
        {210, files({{"..\\evil", Bytes(4, 'e')}}, {})},
        {210, files({{"GFX\\c:stream", Bytes(4, 's')}}, {"GFX"})},
        {103, files({{"..", Bytes(3, 'x')}}, {})}};
    for (size_t i = 0; i < extractLayouts.size(); ++i) {
        const std::string full = root + "/pack_extract/full.tmp";
        std::string error;
        // The writer may refuse a hostile name itself; the seeds it accepts are enough.
        if (!WritePackFile(full, extractLayouts[i].first, extractLayouts[i].second,
                           PackEncoding::Lz, &error))
            continue;
        Bytes pack = ReadWholeFile(full);
        std::remove(full.c_str());
        Bytes seed = {uint8_t(extractLayouts[i].first == 103 ? 0 : 1)};
        seed.insert(seed.end(), pack.begin() + 8, pack.end());
        written += Save(root + "/pack_extract/pack" + std::to_string(i), seed);
    }
    // Batches as peers send them: a state batch of every entry type, a ping, a one-text message.
    NetBatchWriter state;
    uint8_t block[kNetBlockSize] = {1, 2, 3};
    state.AppendText("hello");
    state.AppendVector(1.0f, 2.0f, 3.0f);
    state.AppendBlock(block);
    state.AppendData("payload", 7);
    NetBatchWriter ping;
    ping.AppendPing();
    NetBatchWriter text;
    text.AppendText(std::string(300, 't').c_str());
    written += Save(root + "/net_batch/state", state.Bytes());
    written += Save(root + "/net_batch/ping", ping.Bytes());
    written += Save(root + "/net_batch/text", text.Bytes());

    // A stream of frames as a joiner sends them (the first byte picks the split size).
    NetFieldWriter request;
    request.Bytes(std::vector<uint8_t>(16, 0x3D).data(), 16);
    request.String("player");
    request.U32(2701);
    Bytes stream = {7};
    AppendNetFrame(stream, 1, request.Out());
    AppendNetFrame(stream, 4, state.Bytes());
    AppendNetFrame(stream, 5, Bytes{1, 0, 0, 0});
    written += Save(root + "/net_frames/stream", stream);

    written += WriteWaveSeeds(root + "/wav_chunks/");
    written += WriteGifSeeds(root + "/gif_decoder/");
    written += WriteTerrainSeeds(root + "/terrain_bmp/");
    written += WriteMediaHeaderSeeds(root + "/media_headers/");
    // Strings, lines with every ending, a text past 1023 characters, values; each read order.
    const std::string texts[] = {std::string("abc\0\0de\0", 9), "a\rb\r\nc\nd\n\re",
                                 std::string(1500, 'x') + "\r\n" + std::string(1100, 'y'),
                                 std::string("\x01\0\0\0\0\0\x80\x3Fline\r\n", 14)};
    const uint8_t orders[] = {0x00, 0x55, 0xE4, 0x1B};
    for (size_t t = 0; t < sizeof texts / sizeof texts[0]; ++t) {
        for (uint8_t order : orders) {
            Bytes seed = {order};
            seed.insert(seed.end(), texts[t].begin(), texts[t].end());
            written += Save(
                root + "/stream_text/text" + std::to_string(t) + "_" + std::to_string(order), seed);
        }
    }

    std::printf("%d seeds written to %s\n", written, root.c_str());
    return 0;
}
