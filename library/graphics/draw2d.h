// What every 2D draw of the library shares: the pre-transformed ScreenVertex, the scene that is
// opened on demand and closed by PresentFrame, the drawing colour, and the one call that sends a
// short run of ScreenVertex to the device.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>

#include "graphics/colours.h"
#include "graphics/screen_vertex.h"

constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144
static_assert(kScreenVertexFvf == 0x144, "ScreenVertex format");

// Opens the frame's scene unless it is open already or a render image holds its own scene.
void EnsureSceneBegun();

// DrawColor(): the drawing colour primitives and text use (ARGB).

// SetFVF(ScreenVertex) and one DrawPrimitiveUP of primitiveCount primitives from vertices.
// The caller has opened the scene and set the texture and states it needs.
void DrawScreenVertices(D3DPRIMITIVETYPE type, UINT primitiveCount, const ScreenVertex* vertices);
