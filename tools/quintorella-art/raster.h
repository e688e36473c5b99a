// Floating-point RGBA canvases and the anti-aliased painting the artwork is made with: every
// shape is sampled on a sub-pixel grid, so edges get partial coverage instead of stair steps.
// Colours are straight (not premultiplied) 0..1 values; painting composites "over".
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba MakeRgb(int red, int green, int blue, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);  // t = 0 gives a, 1 gives b
Rgba Scaled(const Rgba& c, float factor);         // colour channels only
Rgba WithAlpha(const Rgba& c, float alpha);

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width; }
    int Height() const { return height; }
    const Rgba& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Rgba& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    // Composites colour over the pixel with the given extra coverage (0..1).
    void Blend(int x, int y, const Rgba& colour, float coverage);
    // Copies another canvas onto this one with its top-left corner at (x, y), compositing.
    void Paste(const Canvas& other, int x, int y);
    // The 8-bit, straight-alpha RGBA bytes of the canvas, rows top to bottom.
    std::vector<uint8_t> ToRgba8() const;
    // Gives fully transparent pixels the colour of their visible neighbours, so that filtered
    // (scaled) drawing does not pull black fringes in from the invisible part of a sprite.
    void BleedColourIntoTransparency(int passes);

private:
    int width, height;
    std::vector<Rgba> pixels;
};

// A shape as a function of a point in pixel units (pixel centres at +0.5): the colour there,
// with alpha 0 outside the shape. Paint samples it 4 x 4 times per pixel within [x0, x1) x [y0,
// y1).
using Shader = std::function<Rgba(float x, float y)>;
void Paint(Canvas& canvas, int x0, int y0, int x1, int y1, const Shader& shader);
void PaintAll(Canvas& canvas, const Shader& shader);

// Geometry helpers for shaders.
float Distance(float x0, float y0, float x1, float y1);
// Signed distance to a rounded rectangle (negative inside).
float RoundedBoxDistance(float x, float y, float left, float top, float right, float bottom,
                         float radius);
float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);
