// Sprite gathering: which quads may join a pending run (same texture and blending, room left),
// that a run keeps its quads' vertices in drawing order, and that the shared index list splits
// every quad into the same two triangles its strip makes.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/sprite_gathering.h"

namespace {

// Two distinct objects stand for two textures.
const int kTextureA = 1, kTextureB = 2;

struct Quad {
    ScreenVertex v[4];
};

// Four distinct vertices whose x names the quad and y the corner.
Quad NumberedQuad(int n) {
    Quad q;
    for (int corner = 0; corner < 4; ++corner)
        q.v[corner] = ScreenVertex(static_cast<float>(n), static_cast<float>(corner),
                                   static_cast<float>(corner) / 4.0f, 0.5f, 0xFF000000u + n);
    return q;
}

TEST(SpriteGathering, RunJoinsOnlyQuadsOfItsTextureAndBlending) {
    const SpriteRunKey a{&kTextureA, false}, aOpaque{&kTextureA, true}, b{&kTextureB, false};
    SpriteGatherer run;
    EXPECT_TRUE(run.Empty());
    EXPECT_TRUE(run.Accepts(b)) << "an empty run takes any quad";
    run.Add(a, NumberedQuad(0).v);
    EXPECT_EQ(run.Key(), a);
    EXPECT_TRUE(run.Accepts(a));
    EXPECT_FALSE(run.Accepts(b)) << "another texture";
    EXPECT_FALSE(run.Accepts(aOpaque)) << "same texture, other blending";
    run.Clear();
    EXPECT_TRUE(run.Empty());
    EXPECT_TRUE(run.Accepts(b));
    run.Add(b, NumberedQuad(1).v);
    EXPECT_EQ(run.Key(), b) << "the first quad of a new run sets its key";
}

TEST(SpriteGathering, RunIsFullAtTheLastSixteenBitIndex) {
    const SpriteRunKey a{&kTextureA, false};
    SpriteGatherer run;
    const Quad q = NumberedQuad(7);
    for (uint32_t i = 0; i < SpriteGatherer::kMaxQuads; ++i) {
        ASSERT_TRUE(run.Accepts(a)) << i;
        run.Add(a, q.v);
    }
    EXPECT_EQ(run.QuadCount(), SpriteGatherer::kMaxQuads);
    EXPECT_FALSE(run.Accepts(a));
    // The last quad's last vertex is the last one a 16-bit index can name.
    EXPECT_EQ(SpriteQuadIndices()[SpriteGatherer::kMaxQuads * 6 - 1], 65535u);
}

TEST(SpriteGathering, VerticesKeepDrawingOrder) {
    const SpriteRunKey a{&kTextureA, false};
    SpriteGatherer run;
    for (int n = 0; n < 3; ++n)
        run.Add(a, NumberedQuad(n).v);
    ASSERT_EQ(run.QuadCount(), 3u);
    for (int n = 0; n < 3; ++n)
        for (int corner = 0; corner < 4; ++corner) {
            const ScreenVertex& v = run.Vertices()[n * 4 + corner];
            EXPECT_EQ(v.x, static_cast<float>(n));
            EXPECT_EQ(v.y, static_cast<float>(corner));
            EXPECT_EQ(v.colour, 0xFF000000u + n);
        }
}

// A strip (v0, v1, v2, v3) is drawn as the triangles (v0, v1, v2) and (v2, v1, v3): the list must
// name exactly those, vertex order included, for each quad.
TEST(SpriteGathering, IndicesRepeatTheStripTrianglesOfEveryQuad) {
    const uint16_t* indices = SpriteQuadIndices();
    for (uint32_t q : {0u, 1u, 2u, 1000u, SpriteGatherer::kMaxQuads - 1}) {
        const uint32_t base = q * 4;
        const std::vector<uint32_t> expected = {base,     base + 1, base + 2,
                                                base + 2, base + 1, base + 3};
        const std::vector<uint32_t> actual(indices + q * 6, indices + q * 6 + 6);
        EXPECT_EQ(actual, expected) << "quad " << q;
    }
}

}  // namespace
