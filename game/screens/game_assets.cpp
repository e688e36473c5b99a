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

// The platform may refuse a make once (video memory short for a moment, the pack held by another
// program): each is tried again, up to three times in all, before the game gives up and blames
// the pack. A pack picture is asked for again with the pack mounted afresh, in case it was the
// mount that failed.
constexpr int kMakeAttempts = 3;

template <class Make>
int32_t MadeOnRetry(Make make, bool fromPack) {
    int32_t handle = make();
    for (int attempt = 1; handle == 0 && attempt < kMakeAttempts; ++attempt) {
        if (fromPack) {
            UnmountPack();
            MountPack(PACK_FILE_NAME);
        }
        handle = make();
    }
    return handle;
}

template <class Make>
int32_t FromPack(Make make) {
    return MadeOnRetry(make, true);
}

}  // namespace

bool LoadGameAssets(EngineString* failedPicture) {
    const ScreenSize screen = CurrentScreen();
    bool complete = true;
    *failedPicture = "";

    gameAssets.gameFont =
        MadeOnRetry([] { return LoadFontFace("smalle.fon", 10, 0, 0, 0); }, false);
    SelectFont(gameAssets.gameFont);

    MountPack(PACK_FILE_NAME);

    const auto pegs = [] {
        return LoadImageStripFromPack(PEG_PICTURE_NAME, PEG_FRAME_SIZE, PEG_FRAME_SIZE, 0,
                                      PEG_FRAME_COUNT);
    };
    gameAssets.bigPegs = FromPack(pegs);
    complete &= Loaded(gameAssets.bigPegs, PEG_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.bigPegs, ScaleX(screen, 32), ScaleY(screen, 32));
    CentreImageHandle(gameAssets.bigPegs);

    gameAssets.smallPegs = FromPack(pegs);
    complete &= Loaded(gameAssets.smallPegs, PEG_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.smallPegs, ScaleX(screen, 16), ScaleY(screen, 16));
    CentreImageHandle(gameAssets.smallPegs);

    gameAssets.headPicture = FromPack([] { return LoadImageFromPack(HEAD_PICTURE_NAME); });
    complete &= Loaded(gameAssets.headPicture, HEAD_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.headPicture, ScaleX(screen, HEAD_PICTURE_SIZE),
                 ScaleY(screen, HEAD_PICTURE_SIZE));
    CentreImageHandle(gameAssets.headPicture);

    // The help plate: a translucent black rectangle made once and drawn under the help text.
    gameAssets.helpPanel = MadeOnRetry([] { return CreateRenderImage(160, 96); }, false);
    SetDrawTarget(SelectImageFrame(gameAssets.helpPanel, 0));
    SetClearColorARGB(0x77000000);
    ClearScreen();
    SetDrawTarget(BackBufferHandle());

    gameAssets.background = FromPack([] { return LoadImageFromPack(BOARD_PICTURE_NAME); });
    complete &= Loaded(gameAssets.background, BOARD_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.background, screen.width, ScaleY(screen, BOARD_PICTURE_HEIGHT));

    gameAssets.menuStrip = FromPack([] {
        return LoadImageStripFromPack(MENU_PICTURE_NAME, MENU_FRAME_WIDTH, MENU_FRAME_HEIGHT, 0,
                                      MENU_FRAME_COUNT);
    });
    complete &= Loaded(gameAssets.menuStrip, MENU_PICTURE_NAME, failedPicture);
    SetImageSize(gameAssets.menuStrip, ScaleX(screen, MENU_FRAME_WIDTH),
                 ScaleY(screen, MENU_FRAME_HEIGHT));

    SetClearColorRGB(BACKDROP_RED, BACKDROP_GREEN, BACKDROP_BLUE);
    UnmountPack();
    return complete;
}
