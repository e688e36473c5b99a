// HEAD.BMP: the friendly face on the quit screen, in a round wooden frame. Its corners are the
// board's backdrop brown, which the quit screen is cleared with, so the square edge disappears.
#include <cmath>

#include "artwork.h"

namespace {

// Paints two pictures in layers on float canvases, later layers covering earlier ones. The head
// picture gets a backdrop, then a wooden ring around a sky, then the face; the icon gets a wooden
// tile and four pegs with shadows. Shaders return a transparent colour wherever the layer below
// should show through. Across the face, x is measured from this centre while y is in fixed pixels,
// so a new picture size moves the features sideways but not down.
constexpr float kMid = HEAD_PICTURE_SIZE / 2.0f;

bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

// The first matching shape wins, so small details are tested before whatever lies beneath them. A
// point outside every shape returns alpha 0.
Rgba Face(float x, float y) {
    const Rgba skin = MakeRgb(246, 204, 164);
    // Cap: a red peg-like dome over the top of the head, with a brim and a button.
    if (Distance(x, y, kMid, 26.0f) <= 4.0f)
        return ShadedDome(PegColour(2), x - kMid, y - 26.0f, 4.0f, 20.0f);
    if (y < 54.0f && Distance(x, y, kMid, 62.0f) <= 35.0f)
        return ShadedDome(PegColour(2), x - kMid, y - 62.0f, 35.0f, 18.0f);
    if (InEllipse(x, y, kMid, 54.0f, 38.0f, 5.0f))
        return Mix(MakeRgb(200, 26, 26), MakeRgb(120, 10, 10), (y - 49.0f) / 10.0f);
    // Eyes, brows, nose, cheeks and an open smile.
    for (float ex : {kMid - 13.0f, kMid + 13.0f}) {
        // Glint, pupil and white are nested, so they must be tested from smallest to largest.
        if (Distance(x, y, ex - 1.5f, 66.0f) <= 1.4f) return MakeRgb(255, 255, 255);
        if (Distance(x, y, ex, 67.5f) <= 3.4f) return MakeRgb(40, 28, 20);
        if (InEllipse(x, y, ex, 67.0f, 6.0f, 7.0f)) return MakeRgb(252, 252, 250);
        float brow = SegmentDistance(x, y, ex - 5.5f, 58.0f - (ex < kMid ? 0.0f : 1.5f), ex + 5.5f,
                                     58.0f - (ex < kMid ? 1.5f : 0.0f));
        if (brow <= 1.3f) return MakeRgb(90, 55, 30);
    }
    // A circle cut flat at y = 84 forms the mouth, and testing the tongue inside this branch clips
    // it to that outline.
    if (Distance(x, y, kMid, 88.0f) <= 14.0f && y >= 84.0f) {
        if (Distance(x, y, kMid, 101.0f) <= 7.0f) return MakeRgb(235, 110, 120);
        return y < 86.0f ? MakeRgb(255, 255, 255) : MakeRgb(120, 28, 32);
    }
    if (Distance(x, y, kMid, 77.0f) <= 4.0f)
        return ShadedDome(MakeRgb(236, 170, 136), x - kMid, y - 77.0f, 4.0f, 10.0f);
    // From here later shapes overwrite earlier ones: the face disc covers the inner part of each
    // ear.
    Rgba c{};
    for (float ex : {kMid - 29.0f, kMid + 29.0f})
        if (Distance(x, y, ex, 72.0f) <= 8.0f) c = ShadedDome(skin, x - ex, y - 72.0f, 8.0f, 6.0f);
    if (Distance(x, y, kMid, 72.0f) <= 32.0f) {
        // The 0.7 flattens the shading: at the edge ShadedDome sees 0.7 of the radius, short of
        // the 0.82 where its rim darkening starts.
        c = ShadedDome(skin, (x - kMid) * 0.7f, (y - 72.0f) * 0.7f, 32.0f, 6.0f);
        for (float cx : {kMid - 19.0f, kMid + 19.0f}) {
            float d = Distance(x, y, cx, 82.0f);
            if (d < 7.0f) c = Mix(c, MakeRgb(240, 120, 120), 0.45f * (1.0f - d / 7.0f));
        }
    }
    return c;
}

}  // namespace

Canvas MakeHeadPicture() {
    Canvas c(HEAD_PICTURE_SIZE, HEAD_PICTURE_SIZE);
    PaintAll(c, [](float, float) { return BoardBackdrop(); });
    PaintAll(c, [](float x, float y) {
        float d = Distance(x, y, kMid, kMid);
        if (d > 62.0f) return Rgba{};
        if (d > 56.0f) {
            Rgba wood =
                WoodColour(x * 2.0f, y * 0.5f, 31, MakeRgb(214, 158, 92), MakeRgb(150, 96, 46));
            // Positive towards the top left, negative towards the bottom right. At the very top of
            // the ring it is 62 / 124 = 0.5, a 0.3 mix of highlight.
            float lit = ((kMid - x) + (kMid - y)) / (2.0f * 62.0f);
            return Mix(wood, lit > 0 ? MakeRgb(255, 230, 190) : MakeRgb(60, 34, 12),
                       std::fabs(lit) * 0.6f);
        }
        return Mix(MakeRgb(170, 214, 245), MakeRgb(96, 160, 220), y / HEAD_PICTURE_SIZE);
    });
    Paint(c, 0, 0, HEAD_PICTURE_SIZE, HEAD_PICTURE_SIZE, [](float x, float y) {
        return Distance(x, y, kMid, kMid) <= 56.0f ? Face(x, y) : Rgba{};
    });
    return c;
}

Canvas MakeIconImage(int size) {
    Canvas c(size, size);
    // The design is laid out on a 32-unit tile, and k converts those units to pixels.
    const float s = static_cast<float>(size), k = s / 32.0f;
    PaintAll(c, [=](float x, float y) {
        float d = RoundedBoxDistance(x, y, 0.5f, 0.5f, s - 0.5f, s - 0.5f, 6.0f * k);
        if (d > 0.0f) return Rgba{};
        // Dividing by k gives each icon size the same grain.
        Rgba wood = WoodColour(x / k, y / k, 3, MakeRgb(210, 150, 86), MakeRgb(150, 96, 46));
        float edge = SmoothStep(-2.0f * k, 0.0f, d);
        return Mix(wood, MakeRgb(90, 52, 20), 0.7f * edge);
    });
    const int colours[4] = {2, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        float cx = s * (i % 2 == 0 ? 0.3f : 0.7f), cy = s * (i < 2 ? 0.3f : 0.7f);
        float r = s * 0.17f;
        PaintAll(c, [=](float x, float y) {
            float d = Distance(x, y, cx + 0.6f * k, cy + 0.9f * k);
            return d <= r ? Rgba{0, 0, 0, 0.4f} : Rgba{};
        });
        PaintAll(c, [=](float x, float y) {
            return ShadedDome(PegColour(colours[i]), x - cx, y - cy, r, 20.0f);
        });
    }
    return c;
}
