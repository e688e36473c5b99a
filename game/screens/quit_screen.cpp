// ShowQuitScreen: the head picture and the two prompt lines, shown until Enter (quit), Escape
// (back to the game) or the end of the frame pump (the window was closed, which also quits).
#include "ardelix.h"
#include "screens/screens.h"

bool ShowQuitScreen() {
    const ScreenSize screen = CurrentScreen();
    const int32_t centreX = screen.width >> 1;
    ClearScreen();
    DrawImageFrame(gameAssets.headPicture, centreX, screen.height >> 1, 0);
    DrawTextAt(centreX, static_cast<int32_t>(screen.height * 0.65), "hit ENTER to Quit", 1, 0);
    DrawTextAt(centreX, static_cast<int32_t>(screen.height * 0.65 + 10), "or ESC to Cancel", 1, 0);

    // Forget the key or click that opened this screen, so it cannot answer it as well.
    ClearKeyState();
    ClearMouseButtons();
    float accumulator = 0.0f;
    while (PumpFrame()) {
        PresentFrame();
        if (WasKeyHit(KeyEscape)) return false;
        if (WasKeyHit(KeyEnter)) return true;
        PaceFrame(accumulator);
    }
    return true;
}
