// The 2D primitives on a real device: after each draw the back buffer is read back and the set of
// covered pixels compared with the pixels the call names. Rectangles cover exactly width x height
// pixels filled or outlined; ellipses cover exactly the points and rows of the ellipse stepper.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ardelix/graphics.h"
#include "support/back_buffer_pixels.h"
#include "support/display_mode_fixture.h"
#include "graphics/ellipse_trace.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

class Primitives : public DisplayModeSuite<256, 192, DisplayKind::TwoD> {
protected:
    // Clears to black, runs the draw in opaque white and returns the pixels it changed.
    static PixelSet Draw(const std::function<void()>& draw) {
        SetClearColorARGB(0xFF000000);
        ClearScreen();
        SetDrawColorARGB(0xFFFFFFFF);
        draw();
        return ReadBackBuffer().Covered();
    }
};

std::string Diff(const PixelSet& got, const PixelSet& want) {
    std::string out = "missing:";
    for (const auto& p : want)
        if (!got.count(p)) out += " " + std::to_string(p.first) + "," + std::to_string(p.second);
    out += " extra:";
    for (const auto& p : got)
        if (!want.count(p)) out += " " + std::to_string(p.first) + "," + std::to_string(p.second);
    return out;
}

PixelSet Block(int x, int y, int w, int h) {
    PixelSet s;
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
            s.insert({px, py});
    return s;
}

PixelSet Border(int x, int y, int w, int h) {
    PixelSet s;
    for (const auto& p : Block(x, y, w, h))
        if (p.first == x || p.first == x + w - 1 || p.second == y || p.second == y + h - 1)
            s.insert(p);
    return s;
}

struct Rect {
    int x, y, w, h;
};

TEST_F(Primitives, RectanglesCoverExactlyTheNamedPixels) {
    const Rect rects[] = {{10, 10, 20, 20}, {3, 4, 1, 1},     {50, 60, 1, 7},   {70, 20, 9, 1},
                          {100, 100, 2, 2}, {5, 150, 37, 13}, {0, 0, 256, 192}, {120, 10, 3, 3},
                          {140, 10, 2, 9},  {160, 10, 9, 2}};
    for (const Rect& r : rects) {
        const PixelSet filled = Draw([&] { DrawRectangle(r.x, r.y, r.w, r.h, 1); });
        EXPECT_TRUE(filled == Block(r.x, r.y, r.w, r.h))
            << "filled " << r.x << "," << r.y << " " << r.w << "x" << r.h << " "
            << Diff(filled, Block(r.x, r.y, r.w, r.h));
        const PixelSet outlined = Draw([&] { DrawRectangle(r.x, r.y, r.w, r.h, 0); });
        EXPECT_TRUE(outlined == Border(r.x, r.y, r.w, r.h))
            << "outlined " << r.x << "," << r.y << " " << r.w << "x" << r.h << " "
            << Diff(outlined, Border(r.x, r.y, r.w, r.h));
    }
}

TEST_F(Primitives, RectanglesWithoutAreaCoverNothing) {
    const Rect rects[] = {{10, 10, 0, 5}, {10, 10, 5, 0}, {40, 40, -3, 4}, {40, 40, 4, -3}};
    for (const Rect& r : rects)
        for (unsigned char filled : {0, 1})
            EXPECT_TRUE(Draw([&] { DrawRectangle(r.x, r.y, r.w, r.h, filled); }).empty())
                << r.w << "x" << r.h;
}

TEST_F(Primitives, PointsCoverTheirPixel) {
    const PixelSet points = {{0, 0}, {255, 191}, {17, 33}, {128, 96}};
    EXPECT_EQ(Draw([&] {
                  for (const auto& p : points)
                      DrawPoint(p.first, p.second);
              }),
              points);
}

// Lines cover every pixel between their ends and nothing off the segment. Whether each end pixel
// is drawn is up to the device's line rules (a line list leaves out its last pixel, and Wine's
// rasteriser also leaves out the first pixel of a line drawn upwards), so the ends are not checked.
TEST_F(Primitives, LinesCoverTheSegment) {
    struct Line {
        int x1, y1, x2, y2;
    };
    const Line lines[] = {{5, 100, 100, 100}, {100, 50, 5, 50}, {20, 10, 20, 90}, {30, 90, 30, 10}};
    for (const Line& l : lines) {
        SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2);
        const PixelSet covered = Draw([&] { DrawLine(l.x1, l.y1, l.x2, l.y2); });
        const int dx = (l.x2 > l.x1) - (l.x2 < l.x1), dy = (l.y2 > l.y1) - (l.y2 < l.y1);
        PixelSet inner;
        for (int x = l.x1 + dx, y = l.y1 + dy; x != l.x2 || y != l.y2; x += dx, y += dy)
            inner.insert({x, y});
        PixelSet whole = inner;
        whole.insert({l.x1, l.y1});
        whole.insert({l.x2, l.y2});
        for (const auto& p : inner)
            EXPECT_TRUE(covered.count(p)) << "missing " << p.first << "," << p.second;
        for (const auto& p : covered)
            EXPECT_TRUE(whole.count(p)) << "off the line " << p.first << "," << p.second;
    }
}

struct EllipseBox {
    int x, y;
    unsigned w, h;
};
const EllipseBox kEllipses[] = {{20, 20, 40, 20},  {100, 30, 20, 40}, {150, 100, 11, 11},
                                {10, 120, 60, 30}, {200, 20, 0, 0},   {210, 20, 1, 3},
                                {220, 20, 2, 2},   {60, 150, 3, 30}};

TEST_F(Primitives, EllipseOutlinePlotsExactlyTheStepperPoints) {
    for (const EllipseBox& e : kEllipses) {
        PixelSet expected;
        TraceEllipseOutline(e.x, e.y, e.w, e.h, [&](int x, int y) { expected.insert({x, y}); });
        EXPECT_EQ(Draw([&] { DrawEllipse(e.x, e.y, e.w, e.h, 0); }), expected) << e.w << "x" << e.h;
    }
}

TEST_F(Primitives, FilledEllipseCoversExactlyTheStepperRows) {
    for (const EllipseBox& e : kEllipses) {
        PixelSet expected;
        TraceEllipseRows(e.x, e.y, e.w, e.h, [&](int y, int left, int right) {
            for (int x = left; x <= right; ++x)
                expected.insert({x, y});
        });
        EXPECT_EQ(Draw([&] { DrawEllipse(e.x, e.y, e.w, e.h, 1); }), expected) << e.w << "x" << e.h;
    }
}

TEST_F(Primitives, DrawnInTheDrawingColour) {
    const std::uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF336699};
    for (std::uint32_t c : colours) {
        SetClearColorARGB(0xFF000000);
        ClearScreen();
        SetDrawColorARGB(c);
        DrawRectangle(10, 10, 5, 5, 1);
        DrawPoint(40, 40);
        DrawLine(50, 50, 60, 50);
        DrawEllipse(80, 80, 10, 10, 0);
        const BackBufferPixels pixels = ReadBackBuffer();
        EXPECT_EQ(pixels.At(12, 12), c & 0xFFFFFF);
        EXPECT_EQ(pixels.At(40, 40), c & 0xFFFFFF);
        EXPECT_EQ(pixels.At(55, 50), c & 0xFFFFFF);
        EXPECT_EQ(pixels.At(90, 85), c & 0xFFFFFF);  // right extreme of the ellipse
    }
}

TEST_F(Primitives, ClearScreenUsesTheClearColour) {
    SetClearColorRGB(10, 20, 30);
    EXPECT_EQ(ClearScreen(), 0);
    const BackBufferPixels pixels = ReadBackBuffer();
    EXPECT_EQ(pixels.At(0, 0), 0x0A141Eu);
    EXPECT_EQ(pixels.At(255, 191), 0x0A141Eu);
}

}  // namespace
