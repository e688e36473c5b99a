// The game's screens and main loop: assets, the board screen with its controls, the help plate
// and the quit confirmation. Everything runs inside GameMain, which the library's WinMain calls.
#pragma once

#include <cstdint>

#include "ardelix/strings.h"
#include "layout.h"

// Handles of everything LoadGameAssets makes; they live until the library shuts down.
struct GameAssets {
    int32_t gameFont = 0;
    int32_t bigPegs = 0;      // PINS.TGA at grid-cell size, centred handle
    int32_t smallPegs = 0;    // PINS.TGA at half size for the score pegs, centred handle
    int32_t headPicture = 0;  // HEAD.BMP, centred handle
    int32_t helpPanel = 0;    // translucent black 160 x 96 plate behind the help text
    int32_t background = 0;   // panel.tga, top-left handle
    int32_t menuStrip = 0;    // menuitems.tga, top-left handle
};
extern GameAssets gameAssets;

// The current screen size, which the layout scales the reference grid to.
ScreenSize CurrentScreen();

// Loads the font and the pictures from the pack and sets the board's clear colour. Returns false
// when a picture could not be loaded; *failedPicture then names the first one.
bool LoadGameAssets(EngineString* failedPicture);
// Runs frames until the player confirms quitting or the window is closed.
void RunGameLoop();
// Grid rows 2-16: the code or its cover, the thirteen rows with their scores, the check field.
void DrawBoard();
void DrawHelpOverlay();
// Modal confirmation: true to quit (Enter or a closed window), false to go back (Escape).
bool ShowQuitScreen();
// Waits (asleep, spinning only the last moment) until at least 1/60 s has passed since the
// previous call ended.
void PaceFrame(float& accumulator);
