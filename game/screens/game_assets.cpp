// LoadGameAssets: the game font, the pictures out of "ZR.qdf" sized to the screen, and the help
// plate drawn once into a render image. The pack is mounted only while loading.
#include "ardelix.h"
#include "ardelix/packs.h"
#include "asset_frames.h"
#include "screens/screens.h"

GameAssets gameAssets;

ScreenSize CurrentScreen() {
    return ScreenSize{GetScreenWidth(), GetScreenHeight()};
}

namespace {

// Remembers the first picture that failed, so the error can name it.
bool Loaded(int32_t handle, const char* name, EngineString* failedPicture) {
    if (handle != 0) return true;
    if (failedPicture->IsEmpty()) *failedPicture = name;
    return false;
}

}  // namespace

bool LoadGameAssets(EngineString* failedPicture) {
    const ScreenSize screen = CurrentScreen();
    bool complete = true;
    *failedPicture = "";

    gameAssets.gameFont = LoadFontFace("smalle.fon", 10, 0, 0, 0);
    SelectFont(gameAssets.gameFont);

    MountPack(PACK_FILE_NAME);

    gameAssets.bigPegs = LoadImageStripFromPack(PEG_PICTURE_NAME, PEG_FRAME_SIZE, PEG_FRAME_SIZE, 0,
                                                PEG_FRAME_COUNT);
    complete &= Loaded(gameAssets.bigPegs, PEG_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.bigPegs, ScaleX(screen, 32), ScaleY(screen, 32));
    CentreImageHandle(gameAssets.bigPegs);

    gameAssets.smallPegs = LoadImageStripFromPack(PEG_PICTURE_NAME, PEG_FRAME_SIZE, PEG_FRAME_SIZE,
                                                  0, PEG_FRAME_COUNT);
    complete &= Loaded(gameAssets.smallPegs, PEG_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.smallPegs, ScaleX(screen, 16), ScaleY(screen, 16));
    CentreImageHandle(gameAssets.smallPegs);

    gameAssets.headPicture = LoadImageFromPack(HEAD_PICTURE_NAME);
    complete &= Loaded(gameAssets.headPicture, HEAD_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.headPicture, ScaleX(screen, HEAD_PICTURE_SIZE),
                 ScaleY(screen, HEAD_PICTURE_SIZE));
    CentreImageHandle(gameAssets.headPicture);

    // The help plate: a translucent black rectangle made once and drawn under the help text.
    gameAssets.helpPanel = CreateRenderImage(160, 96);
    SetDrawTarget(SelectImageFrame(gameAssets.helpPanel, 0));
    SetClearColorARGB(0x77000000);
    ClearScreen();
    SetDrawTarget(BackBufferHandle());

    gameAssets.background = LoadImageFromPack(BOARD_PICTURE_NAME);
    complete &= Loaded(gameAssets.background, BOARD_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.background, screen.width, ScaleY(screen, BOARD_PICTURE_HEIGHT));

    gameAssets.menuStrip = LoadImageStripFromPack(MENU_PICTURE_NAME, MENU_FRAME_WIDTH,
                                                  MENU_FRAME_HEIGHT, 0, MENU_FRAME_COUNT);
    complete &= Loaded(gameAssets.menuStrip, MENU_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.menuStrip, ScaleX(screen, MENU_FRAME_WIDTH),
                 ScaleY(screen, MENU_FRAME_HEIGHT));

    SetClearColorRGB(BACKDROP_RED, BACKDROP_GREEN, BACKDROP_BLUE);
    UnmountPack();
    return complete;
}
