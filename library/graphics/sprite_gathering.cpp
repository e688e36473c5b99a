// The vertex run and the shared index list of the sprite batch (see sprite_gathering.h).
#include "graphics/sprite_gathering.h"

#include <cstddef>

// Only the first quad's key is stored. Later keys are not compared here, so a quad added without
// checking Accepts would be drawn with the first quad's texture and blending.
void SpriteGatherer::Add(const SpriteRunKey& key, const ScreenVertex (&quad)[4]) {
    if (vertices.empty()) runKey = key;
    vertices.insert(vertices.end(), quad, quad + 4);
}

const std::uint16_t* SpriteQuadIndices() {
    // Built on the first call and never changed afterwards, so the returned pointer stays valid
    // for later calls.
    static const std::vector<std::uint16_t> indices = [] {
        std::vector<std::uint16_t> list;
        list.reserve(std::size_t{SpriteGatherer::kMaxQuads} * 6);
        for (std::uint32_t q = 0; q < SpriteGatherer::kMaxQuads; ++q) {
            // The last quad starts at 16383 * 4 = 65532 and ends at 65535, the largest 16-bit
            // index; a bigger kMaxQuads would wrap around.
            const std::uint16_t first = static_cast<std::uint16_t>(q * 4);
            const std::uint16_t quad[6] = {first,
                                           static_cast<std::uint16_t>(first + 1),
                                           static_cast<std::uint16_t>(first + 2),
                                           static_cast<std::uint16_t>(first + 2),
                                           static_cast<std::uint16_t>(first + 1),
                                           static_cast<std::uint16_t>(first + 3)};
            list.insert(list.end(), quad, quad + 6);
        }
        return list;
    }();
    return indices.data();
}
