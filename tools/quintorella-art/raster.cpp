// Anti-aliased painting on float canvases for the generated artwork.
#include "raster.h"

#include <algorithm>
#include <cmath>

// Turns shapes given as functions into pixels. Paint samples a shader across each pixel, reduces
// the samples to one colour and a coverage, and passes both to Canvas::Blend, which composites
// over what is there; the order of paint calls is therefore the stacking order. Colours stay
// floating-point through all layers and are rounded once, in ToRgba8. BleedColourIntoTransparency
// belongs after the painting, since it fills in pixels that are still fully transparent.
Rgba MakeRgb(int red, int green, int blue, float alpha) {
    return Rgba{red / 255.0f, green / 255.0f, blue / 255.0f, alpha};
}

// t is not clamped, so values outside 0..1 extrapolate beyond the two colours.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
}

Rgba Scaled(const Rgba& c, float factor) {
    return Rgba{c.r * factor, c.g * factor, c.b * factor, c.a};
}

Rgba WithAlpha(const Rgba& c, float alpha) {
    return Rgba{c.r, c.g, c.b, alpha};
}

Canvas::Canvas(int width, int height)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height) {}

void Canvas::Blend(int x, int y, const Rgba& colour, float coverage) {
    // Points off the canvas are ignored, which lets Paste place a picture partly over the edge.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    float srcA = Clamp01(colour.a * coverage);
    if (srcA <= 0.0f) return;
    Rgba& dst = At(x, y);
    // Half-opaque over half-opaque gives 0.5 + 0.5 * 0.5 = 0.75.
    float outA = srcA + dst.a * (1.0f - srcA);
    if (outA <= 0.0f) return;
    // Colours are not premultiplied, so the weighted sum is divided by the new alpha. White over
    // black, both at 0.5, gives 0.5 / 0.75, about 0.67.
    auto channel = [&](float s, float d) { return (s * srcA + d * dst.a * (1.0f - srcA)) / outA; };
    dst = Rgba{channel(colour.r, dst.r), channel(colour.g, dst.g), channel(colour.b, dst.b), outA};
}

// Fully transparent source pixels are skipped by Blend, so colour bled into them is not carried
// over. MakePegSheet assigns pixels directly and keeps it.
void Canvas::Paste(const Canvas& other, int x, int y) {
    for (int sy = 0; sy < other.Height(); ++sy)
        for (int sx = 0; sx < other.Width(); ++sx)
            Blend(x + sx, y + sy, other.At(sx, sy), 1.0f);
}

std::vector<uint8_t> Canvas::ToRgba8() const {
    std::vector<uint8_t> out;
    out.reserve(pixels.size() * 4);
    // Clamps before converting, then rounds to nearest: 0.5 becomes 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    for (const Rgba& p : pixels) {
        out.push_back(byte(p.r));
        out.push_back(byte(p.g));
        out.push_back(byte(p.b));
        out.push_back(byte(p.a));
    }
    return out;
}

void Canvas::BleedColourIntoTransparency(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        // Reads come from the old pixels and writes go to the copy, so each pass spreads colour by
        // exactly one pixel whatever the scan order.
        std::vector<Rgba> next = pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y).a > 0.0f) continue;
                float r = 0, g = 0, b = 0, weight = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const Rgba& n = At(nx, ny);
                        // Colour already bled in counts a little, so the fill spreads outwards.
                        float w = n.a > 0.0f ? n.a : (n.r + n.g + n.b > 0.0f ? 0.05f : 0.0f);
                        r += n.r * w;
                        g += n.g * w;
                        b += n.b * w;
                        weight += w;
                    }
                }
                if (weight > 0.0f)
                    next[static_cast<size_t>(y) * width + x] =
                        Rgba{r / weight, g / weight, b / weight, 0.0f};
            }
        }
        pixels.swap(next);
    }
}

void Paint(Canvas& canvas, int x0, int y0, int x1, int y1, const Shader& shader) {
    constexpr int kGrid = 4;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.Width());
    y1 = std::min(y1, canvas.Height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kGrid; ++sy) {
                for (int sx = 0; sx < kGrid; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction.
                    Rgba c = shader(x + (sx + 0.5f) / kGrid, y + (sy + 0.5f) / kGrid);
                    float ca = Clamp01(c.a);
                    // Weighting by alpha keeps the black of transparent samples out of the edge
                    // colour. With 4 of 16 samples on an opaque red shape, the average stays pure
                    // red and the coverage is 0.25.
                    r += c.r * ca;
                    g += c.g * ca;
                    b += c.b * ca;
                    a += ca;
                }
            }
            if (a <= 0.0f) continue;
            Rgba average{r / a, g / a, b / a, 1.0f};
            canvas.Blend(x, y, average, a / (kGrid * kGrid));
        }
    }
}

void PaintAll(Canvas& canvas, const Shader& shader) {
    Paint(canvas, 0, 0, canvas.Width(), canvas.Height(), shader);
}

float Distance(float x0, float y0, float x1, float y1) {
    return std::hypot(x1 - x0, y1 - y0);
}

float RoundedBoxDistance(float x, float y, float left, float top, float right, float bottom,
                         float radius) {
    float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    // Half-sizes of the box shrunk by the radius; the distance is measured to that inner box and
    // the radius subtracted at the end. For a box 0..10 with radius 2, the centre gives -3 - 2 =
    // -5.
    float hx = (right - left) * 0.5f - radius, hy = (bottom - top) * 0.5f - radius;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The edges must differ, or the division breaks down. The curve is flat at both ends: a quarter of
// the way gives about 0.16, halfway 0.5.
float SmoothStep(float edge0, float edge1, float v) {
    float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}
