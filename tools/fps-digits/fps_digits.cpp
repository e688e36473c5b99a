// Shows every frames-per-second line the game can print ("0 fps" to "149 fps") in the game's own
// font, one per 64 x 16 cell of a 10-column grid (2 pixels down), until its window is closed.
// scripts/measure-idle-cpu reads the game's fps line by comparing it with these cells, since the
// font is too small to OCR.
#include "ardelix.h"

namespace {
constexpr int32_t kColumns = 10;
constexpr int32_t kCellWidth = 64;
constexpr int32_t kCellHeight = 16;
constexpr uint32_t kLines = 150;
}  // namespace

int GameMain() {
    InitDisplay3D(kColumns * kCellWidth, 16 * kCellHeight, 32, 2, 0);
    SetWindowTitle("fps-digits");
    // The face and size the game loads for its help plate.
    SelectFont(LoadFontFace("smalle.fon", 10, 0, 0, 0));
    SetClearColorARGB(0xFF000000u);
    while (PumpFrame()) {
        ClearScreen();
        for (uint32_t n = 0; n < kLines; ++n) {
            DrawTextAt(int32_t(n % kColumns) * kCellWidth, int32_t(n / kColumns) * kCellHeight + 2,
                       UnsignedToString(n) + " fps", 0, 0);
        }
        PresentFrame();
        DelayMilliseconds(50);
    }
    return 0;
}
