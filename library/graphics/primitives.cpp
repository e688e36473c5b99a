// Points, lines, rectangles and ellipses in the drawing colour, each one DrawPrimitiveUP of at most
// five pre-transformed vertices. Pixel centres sit on integer coordinates; triangles cover their
// left and top edges but not their right and bottom ones, and a line leaves out its last pixel.
#include "ardelix/graphics.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/ellipse_trace.h"
#include "graphics/state_cache.h"

namespace {

float F(int v) { return static_cast<float>(v); }

// What every primitive sets before its one draw call.
bool BeginPrimitive() {
  IDirect3DDevice9* device = D3DDevice();
  if (!device) return false;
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
  const ScreenVertex v[4] = {{F(x), F(y2), c}, {F(x), F(y), c}, {F(x2), F(y2), c}, {F(x2), F(y), c}};
  DrawScreenVertices(D3DPT_TRIANGLESTRIP, 2, v);
}

// A closed line strip through the corner pixels: each side leaves out its last pixel, which the
// next side starts on, so the whole border from x .. x + width - 1, y .. y + height - 1 is covered.
void OutlineRectangle(int x, int y, int width, int height) {
  const std::uint32_t c = DrawColor();
  const int x2 = x + width - 1;
  const int y2 = y + height - 1;
  const ScreenVertex v[5] = {{F(x), F(y), c}, {F(x2), F(y), c}, {F(x2), F(y2), c}, {F(x), F(y2), c}, {F(x), F(y), c}};
  DrawScreenVertices(D3DPT_LINESTRIP, 4, v);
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
  // A border one pixel wide or high is its own filling; a line strip of that shape degenerates
  // (a 1 x 1 outline would be five identical vertices and cover nothing).
  if (filled || width == 1 || height == 1) {
    FillRectangle(x, y, width, height);
  } else {
    OutlineRectangle(x, y, width, height);
  }
}

void DrawEllipse(int x, int y, unsigned width, unsigned height, unsigned char filled) {
  if (filled) {
    // Each row covers left .. right inclusive, mirrored exactly around the centre.
    TraceEllipseRows(x, y, width, height,
                     [](int row, int left, int right) { DrawRectangle(left, row, right - left + 1, 1, 1); });
  } else {
    TraceEllipseOutline(x, y, width, height, [](int px, int py) { DrawPoint(px, py); });
  }
}
