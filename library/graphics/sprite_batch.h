// The sprite batch: image quads drawn one after another with the same texture, blending, states
// and draw target are gathered and sent in one indexed call, because a device call costs far more
// than the four vertices it carries. Everything that could observe or change what a pending run
// would draw sends it first (FlushSpriteBatch), so order and pixels stay as if unbatched.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "graphics/draw2d.h"

// Draws a textured quad given in strip order (bottom-left, top-left, bottom-right, top-right)
// with the states in force, in the open scene. Opaque quads are drawn with alpha blending off and
// leave it on afterwards. With batching on the quad joins the pending run (sending the run first
// when texture or blending differ); with batching off it is one strip call of its own.
void DrawSpriteQuad(IDirect3DTexture9* texture, const ScreenVertex (&quad)[4], bool opaque);

// Sends the pending run, if any, and lets go of its texture.
void FlushSpriteBatch();

// Batching on (the default) or off: off draws every quad at once by itself, for comparisons and
// benches. Switching sends the pending run first.
void SetSpriteBatching(bool enabled);
bool SpriteBatchingEnabled();

// How many quads wait in the pending run (0 once it was sent).
uint32_t PendingSpriteQuads();
