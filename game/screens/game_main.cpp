// GameMain, the program's entry that the library's WinMain calls: display mode, window title and
// icon, assets, then the one game loop. A pack that is missing or damaged ends the program with a
// message naming it instead of a board drawn with nothing on it.
#include <cstdio>
#include <ctime>

#include "ardelix.h"
#include "ardelix/time.h"
#include "asset_frames.h"
#include "screens/screens.h"

namespace {

bool FileExists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

EngineString AssetFailureMessage(const EngineString& failedPicture) {
    const EngineString pack = EngineString("\"") + PACK_FILE_NAME + "\"";
    if (!FileExists(PACK_FILE_NAME))
        return "Quintorella cannot start: its resource pack " + pack +
               " is missing. It must be in the folder the game is started from.";
    return "Quintorella cannot start: its resource pack " + pack + " is damaged (the picture \"" +
           failedPicture + "\" cannot be loaded from it). Please reinstall the game.";
}

}  // namespace

int GameMain() {
    SeedRandom(static_cast<uint32_t>(std::time(nullptr)));
    InitDisplay3D(REFERENCE_WIDTH, REFERENCE_HEIGHT, 32, 2, 0);
    SetWindowTitle("Quintorella");
    SetWindowIconResource(GAME_ICON_RESOURCE);
    EngineString failedPicture;
    if (!LoadGameAssets(&failedPicture)) FailWithRuntimeError(AssetFailureMessage(failedPicture));
    RunGameLoop();
    return 0;
}
