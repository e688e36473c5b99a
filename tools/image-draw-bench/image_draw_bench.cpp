// Measures what the image layer costs per sprite: in one run on one device, frames of N sprites
// drawn with DrawImageFrame through the sprite batch, the same with batching switched off, and
// the same N textured quads sent straight to the device with one DrawPrimitiveUP each (texture and
// vertex format set once). Prints milliseconds per frame, the speed-up of the batch over the raw
// calls and how many sprites fit in a 60 Hz frame for each N (best of three alternating rounds),
// also to image_draw_bench.txt. Usage: image-draw-bench [frames] (default: about 300 000 sprites
// per measurement, 4 to 60 frames).
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ardelix.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/sprite_batch.h"
#include "images/image_record.h"

namespace {

struct Position {
    int x, y;
};

std::vector<Position> Positions(int count) {
    std::vector<Position> positions;
    uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        positions.push_back(
            {static_cast<int>((state >> 8) % 768), static_cast<int>((state >> 20) % 568)});
    }
    return positions;
}

// Waits until the device has finished everything sent so far.
void Finish(IDirect3DQuery9* query) {
    query->Issue(D3DISSUE_END);
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {}
}

template <typename DrawFrame>
double MillisecondsPerFrame(int frames, IDirect3DQuery9* query, DrawFrame drawFrame) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    Finish(query);
    QueryPerformanceCounter(&start);
    for (int f = 0; f < frames; ++f) {
        ClearScreen();
        drawFrame();
        PresentFrame();
        PumpFrame();
    }
    Finish(query);
    QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart) / frames;
}

std::vector<uint8_t> SpriteFile() {
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = 32;
    file[14] = 32;
    file[16] = 32;
    file[17] = 0x28;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 225;
            const uint8_t pixel[4] = {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                                      0xC0, static_cast<uint8_t>(inside ? 0xFF : 0x00)};
            file.insert(file.end(), pixel, pixel + 4);
        }
    return file;
}

}  // namespace

int GameMain() {
    const int asked = std::atoi(GetCommandLineText().c_str());
    InitDisplay2D(800, 600, 32, 2, 0);
    const std::vector<uint8_t> file = SpriteFile();
    const int32_t sprite = LoadImageMemory(file.data(), static_cast<uint32_t>(file.size()));
    IDirect3DDevice9* device = D3DDevice();
    IDirect3DQuery9* query = nullptr;
    if (sprite == 0 || !device || FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query))) return 1;
    IDirect3DTexture9* texture = LookupImage(sprite)->textures[0].Get();
    const float uMax = LookupImage(sprite)->uMax, vMax = LookupImage(sprite)->vMax;

    FILE* report = std::fopen("image_draw_bench.txt", "w");
    auto print = [report](const char* line) {
        std::fputs(line, stdout);
        if (report) std::fputs(line, report);
    };
    print(
        "sprites   batched ms  unbatched ms  raw ms   raw/batched  unbatched/raw  "
        "sprites per 60 Hz frame (batched / raw)\n");
    const int counts[] = {100, 1000, 5000, 20000};
    for (int count : counts) {
        const int frames = asked > 0 ? asked : std::max(4, std::min(60, 300000 / count));
        const std::vector<Position> positions = Positions(count);
        auto libraryFrame = [&] {
            for (const Position& p : positions)
                DrawImageFrame(sprite, p.x, p.y, 0);
        };
        auto rawFrame = [&] {
            EnsureSceneBegun();
            device->SetTexture(0, texture);
            device->SetFVF(kScreenVertexFvf);
            for (const Position& p : positions) {
                const float l = static_cast<float>(p.x) - 0.5f, t = static_cast<float>(p.y) - 0.5f;
                const ScreenVertex quad[4] = {
                    ScreenVertex(l, t + 32.0f, 0.0f, vMax, 0xFFFFFFFF),
                    ScreenVertex(l, t, 0.0f, 0.0f, 0xFFFFFFFF),
                    ScreenVertex(l + 32.0f, t + 32.0f, uMax, vMax, 0xFFFFFFFF),
                    ScreenVertex(l + 32.0f, t, uMax, 0.0f, 0xFFFFFFFF)};
                device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
            }
            device->SetTexture(0, nullptr);
        };
        // Warm every path once so texture upload and first-use costs fall outside the timing.
        MillisecondsPerFrame(2, query, libraryFrame);
        MillisecondsPerFrame(2, query, rawFrame);
        // Alternating rounds, best of each: other work on the machine inflates single samples.
        double batched = 1e30, unbatched = 1e30, raw = 1e30;
        for (int round = 0; round < 3; ++round) {
            SetSpriteBatching(true);
            batched = std::min(batched, MillisecondsPerFrame(frames, query, libraryFrame));
            SetSpriteBatching(false);
            unbatched = std::min(unbatched, MillisecondsPerFrame(frames, query, libraryFrame));
            SetSpriteBatching(true);
            raw = std::min(raw, MillisecondsPerFrame(frames, query, rawFrame));
        }
        // Sprites per frame of 1/60 s at this count's cost per sprite (clear and present included).
        const double frameMs = 1000.0 / 60.0;
        char line[200];
        std::snprintf(line, sizeof line, "%7d %11.3f %13.3f %8.3f %12.2fx %13.2fx %14.0f / %.0f\n",
                      count, batched, unbatched, raw, raw / batched, unbatched / raw,
                      count * frameMs / batched, count * frameMs / raw);
        print(line);
    }
    std::fflush(stdout);
    if (report) std::fclose(report);
    query->Release();
    DeleteImage(sprite);
    return 0;
}
