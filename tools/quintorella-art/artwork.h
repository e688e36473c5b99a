// The pictures of the game, drawn procedurally: the peg sheet, the board, the menu strip, the
// quit-screen head and the window icon. Sizes and frame layouts are the ones the game loads.
#pragma once

#include "asset_frames.h"
#include "raster.h"

constexpr int kPegColourCount = 8;
constexpr int kBoardCell = 32;  // one cell of the game's grid, in pixels of panel.tga

// Peg colour i is frame i; colour 0 doubles as the white score peg and colour 1 as the black one.
Rgba PegColour(int colour);
// The brown the game clears its screen with; the head picture's surroundings use it too.
Rgba BoardBackdrop();

Canvas MakePegSheet();
Canvas MakeMenuStrip();
Canvas MakeBoardPanel();
Canvas MakeHeadPicture();
Canvas MakeIconImage(int size);

// Procedural wood: colour at a point; the seed varies the grain between pieces.
Rgba WoodColour(float x, float y, unsigned seed, const Rgba& light, const Rgba& dark);
// A shaded, domed disc seen from above, lit from the top-left; alpha 0 outside the radius.
Rgba ShadedDome(const Rgba& base, float dx, float dy, float radius, float shininess);
// Distance from a point to the segment (x0, y0)-(x1, y1).
float SegmentDistance(float x, float y, float x0, float y0, float x1, float y1);
