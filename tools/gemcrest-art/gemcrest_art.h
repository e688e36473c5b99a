// The pieces of Gemcrest's artwork, each written as a file into a folder: the terrain's height,
// shade and colour maps, the sky, the craft's skin, the HUD's gem icon, the gem model and the
// scoreboard animation. Each returns false when its file cannot be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The terrain's height at a height-map pixel (0 .. 511 each way), 0 .. 255: a ring of hills
// around rolling ground; the colour map follows the same function.
int32_t TerrainHeightAt(int32_t x, int32_t y);

bool WriteTerrainMaps(const std::string& folder);
bool WritePictures(const std::string& folder);
bool WriteGemModel(const std::string& folder);
