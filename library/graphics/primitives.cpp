// Points, lines, rectangles and ellipses in the drawing colour, each one DrawPrimitiveUP of a few
// pre-transformed vertices. Pixel centres sit on integer coordinates; triangles cover their left
// and top edges but not their right and bottom ones, which makes them exact where lines are not.
#include "ardelix/graphics.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/ellipse_trace.h"
#include "graphics/sprite_batch.h"
#include "graphics/state_cache.h"

namespace {

float F(int v) {
    return static_cast<float>(v);
}

// What every primitive sets before its one draw call.
bool BeginPrimitive() {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return false;
    FlushSpriteBatch();  // sprites drawn before the primitive stay under it
    EnsureSceneBegun();
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, nullptr);
    return true;
}

// Covers columns x .. x + width - 1 and rows y .. y + height - 1: the strip's far edges lie one
// past the last pixel because the fill rule leaves out right and bottom edges.
void FillRectangle(int x, int y, int width, int height) {
    const std::uint32_t c = DrawColor();
    const int x2 = x + width;
    const int y2 = y + height;
    const ScreenVertex v[4] = {
        {F(x), F(y2), c}, {F(x), F(y), c}, {F(x2), F(y2), c}, {F(x2), F(y), c}};
    DrawScreenVertices(D3DPT_TRIANGLESTRIP, 2, v);
}

// The border as a ring of eight triangles between the outer edge and the hole, so the same fill
// rule as above makes it exact: a closed line strip through the corner pixels depends on how the
// rasteriser settles lines that start on a pixel centre, and some leave out a corner. Inner
// vertices come first so every triangle winds clockwise and survives the default culling.
void OutlineRectangle(int x, int y, int width, int height) {
    const std::uint32_t c = DrawColor();
    const float ox1 = F(x), oy1 = F(y), ox2 = F(x + width), oy2 = F(y + height);
    const float ix1 = F(x + 1), iy1 = F(y + 1), ix2 = F(x + width - 1), iy2 = F(y + height - 1);
    const ScreenVertex v[10] = {{ix1, iy1, c}, {ox1, oy1, c}, {ix2, iy1, c}, {ox2, oy1, c},
                                {ix2, iy2, c}, {ox2, oy2, c}, {ix1, iy2, c}, {ox1, oy2, c},
                                {ix1, iy1, c}, {ox1, oy1, c}};
    DrawScreenVertices(D3DPT_TRIANGLESTRIP, 8, v);
}

}  // namespace

void DrawPoint(int x, int y) {
    if (!BeginPrimitive()) return;
    const ScreenVertex v(F(x), F(y), DrawColor());
    DrawScreenVertices(D3DPT_POINTLIST, 1, &v);
}

void DrawLine(int x1, int y1, int x2, int y2) {
    if (!BeginPrimitive()) return;
    const std::uint32_t c = DrawColor();
    const ScreenVertex v[2] = {{F(x1), F(y1), c}, {F(x2), F(y2), c}};
    DrawScreenVertices(D3DPT_LINELIST, 1, v);
}

void DrawRectangle(int x, int y, int width, int height, unsigned char filled) {
    if (width <= 0 || height <= 0) return;  // no pixel to cover
    if (!BeginPrimitive()) return;
    // A border one or two pixels wide or high leaves no hole: it is its own filling.
    if (filled || width <= 2 || height <= 2) {
        FillRectangle(x, y, width, height);
    } else {
        OutlineRectangle(x, y, width, height);
    }
}

void DrawEllipse(int x, int y, unsigned width, unsigned height, unsigned char filled) {
    if (filled) {
        // Each row covers left .. right inclusive, mirrored exactly around the centre.
        TraceEllipseRows(x, y, width, height, [](int row, int left, int right) {
            DrawRectangle(left, row, right - left + 1, 1, 1);
        });
    } else {
        TraceEllipseOutline(x, y, width, height, [](int px, int py) { DrawPoint(px, py); });
    }
}
