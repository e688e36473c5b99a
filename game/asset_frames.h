// The pictures the game loads from its pack, with their sizes and the meaning of their frames.
// Shared by the game, which draws the frames, and the artwork generator, which paints them.
#pragma once

#include <cstdint>

constexpr const char* PACK_FILE_NAME = "ZR.qdf";

// "PINS.TGA": 16 frames of 32 x 32, four to a row of a 128-pixel-wide sheet.
constexpr const char* PEG_PICTURE_NAME = "PINS.TGA";
constexpr int32_t PEG_FRAME_SIZE = 32;
constexpr int32_t PEG_SHEET_COLUMNS = 4;
constexpr int32_t PEG_FRAME_COUNT = 16;
// Frames 0-7 are the peg colours; at half size frame 0 is the white and frame 1 the black score
// peg.
constexpr int32_t WHITE_SCORE_FRAME = 0;
constexpr int32_t BLACK_SCORE_FRAME = 1;
constexpr int32_t EMPTY_HOLE_FRAME = 8;
constexpr int32_t CHECK_READY_FRAME = 10;      // the current row is complete
constexpr int32_t CHECK_NOT_READY_FRAME = 11;  // it is not
constexpr int32_t CURRENT_ROW_FRAME = 12;      // drawn under each hole of the row being filled

// "menuitems.tga": three 160 x 32 frames stacked in one column.
constexpr const char* MENU_PICTURE_NAME = "menuitems.tga";
constexpr int32_t MENU_FRAME_WIDTH = 160;
constexpr int32_t MENU_FRAME_HEIGHT = 32;
constexpr int32_t MENU_FRAME_COUNT = 3;
constexpr int32_t NEW_GAME_MENU_FRAME = 0;
constexpr int32_t QUIT_MENU_FRAME = 1;
constexpr int32_t SECRET_COVER_MENU_FRAME = 2;

// "panel.tga": the board behind grid rows 0-15.
constexpr const char* BOARD_PICTURE_NAME = "panel.tga";
constexpr int32_t BOARD_PICTURE_WIDTH = 160;
constexpr int32_t BOARD_PICTURE_HEIGHT = 512;

// "HEAD.BMP": the picture of the quit screen.
constexpr const char* HEAD_PICTURE_NAME = "HEAD.BMP";
constexpr int32_t HEAD_PICTURE_SIZE = 128;

// The board's brown, which the game clears the screen with.
constexpr int32_t BACKDROP_RED = 96, BACKDROP_GREEN = 57, BACKDROP_BLUE = 19;

// Icon resource of the program.
constexpr uint16_t GAME_ICON_RESOURCE = 101;
