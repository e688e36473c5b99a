// gemcrest-art FOLDER: writes every picture, map, model and animation of Gemcrest into FOLDER,
// where the build packs them with the sounds into the game's one resource pack.
#include <cmath>
#include <cstdio>

#include "gemcrest_art.h"
#include "gif_file.h"

namespace {

// Scoreboard animation: a gem shape turning (its width swinging) over a glowing backdrop whose
// rings run outwards, 12 frames.
bool WriteScoreboard(const std::string& folder) {
    constexpr int32_t kSide = 64, kFrames = 12;
    std::vector<uint8_t> palette;
    for (int32_t i = 0; i < 256; ++i) {  // 0 .. 127 navy to cyan, 128 .. 255 violet to pink
        const float t = (i % 128) / 127.0f;
        if (i < 128) {
            palette.insert(palette.end(),
                           {uint8_t(20 + 40 * t), uint8_t(30 + 170 * t), uint8_t(70 + 160 * t)});
        } else {
            palette.insert(palette.end(),
                           {uint8_t(140 + 115 * t), uint8_t(30 + 150 * t), uint8_t(180 + 75 * t)});
        }
    }
    std::vector<std::vector<uint8_t>> frames;
    for (int32_t f = 0; f < kFrames; ++f) {
        const float phase = f * 6.2831853f / kFrames;
        const float halfWidth = 4.0f + 16.0f * std::fabs(std::cos(phase * 0.5f));
        std::vector<uint8_t> pixels;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const float dx = x - 31.5f, dy = y - 31.5f;
                const float ring =
                    0.5f + 0.5f * std::sin(std::sqrt(dx * dx + dy * dy) * 0.5f - phase);
                const bool gem = std::fabs(dx) / halfWidth + std::fabs(dy) / 26.0f < 1.0f;
                pixels.push_back(gem ? uint8_t(128 + 127 * (0.5f + 0.5f * dx / halfWidth))
                                     : uint8_t(20 + 80 * ring));
            }
        frames.push_back(pixels);
    }
    return WriteGif(folder + "/board.gif", kSide, kSide, palette, frames, 8);
}

bool WriteFontEntry(const std::string& folder) {
    std::FILE* f = std::fopen((folder + "/hud.fnt").c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fputs("Arial 16", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gemcrest-art FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = WriteTerrainMaps(folder) && WritePictures(folder) && WriteGemModel(folder) &&
                    WriteScoreboard(folder) && WriteFontEntry(folder);
    if (!ok) std::fprintf(stderr, "gemcrest-art: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
