// Measures what the image layer costs per sprite: in one run on one device, frames of N sprites
// drawn with DrawImageFrame against frames of the same N textured quads sent straight to the
// device with DrawPrimitiveUP (texture and vertex format set once). Prints milliseconds per frame
// and the ratio for each N (best of three alternating rounds), also to image_draw_bench.txt. Usage:
// image-draw-bench [frames]
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ardelix.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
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
    const int frames = asked > 0 ? asked : 60;
    InitDisplay2D(800, 600, 32, 2, 0);
    const std::vector<uint8_t> file = SpriteFile();
    const int32_t sprite = LoadImageMemory(file.data(), static_cast<uint32_t>(file.size()));
    IDirect3DDevice9* device = D3DDevice();
    IDirect3DQuery9* query = nullptr;
    if (sprite == 0 || !device || FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query))) return 1;
    IDirect3DTexture9* texture = LookupImage(sprite)->textures[0].Get();
    const float uMax = LookupImage(sprite)->uMax, vMax = LookupImage(sprite)->vMax;

    FILE* report = std::fopen("image_draw_bench.txt", "w");
    const int counts[] = {100, 1000, 5000};
    for (int count : counts) {
        const std::vector<Position> positions = Positions(count);
        // Warm both paths once so texture upload and first-use costs fall outside the timing.
        MillisecondsPerFrame(2, query, [&] {
            for (const Position& p : positions)
                DrawImageFrame(sprite, p.x, p.y, 0);
        });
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
        // Alternating rounds, best of each: other work on the machine inflates single samples.
        double library = 1e30, raw = 1e30;
        for (int round = 0; round < 3; ++round) {
            library = std::min(library, MillisecondsPerFrame(frames, query, libraryFrame));
            raw = std::min(raw, MillisecondsPerFrame(frames, query, rawFrame));
        }
        char line[160];
        std::snprintf(line, sizeof line,
                      "%5d sprites: DrawImageFrame %8.3f ms/frame, raw DrawPrimitiveUP %8.3f "
                      "ms/frame, ratio %.2f\n",
                      count, library, raw, library / raw);
        std::fputs(line, stdout);
        if (report) std::fputs(line, report);
    }
    std::fflush(stdout);
    if (report) std::fclose(report);
    query->Release();
    DeleteImage(sprite);
    return 0;
}
