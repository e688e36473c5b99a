// GameMain, the program's entry the library's WinMain calls: the command line, the display, the
// log, the settings, the assets out of the pack, the world, the sounds and the network session,
// then the frame loop; at the end the session is left and the extracted files are deleted.
#include "screens/game_loop.h"

int GameMain() {
    const std::optional<CommandLine> command = ParseCommandLine(GetCommandLineText().c_str());
    // With the minimise box: the window can be minimised, which costs the device its objects.
    InitDisplay3D(kScreenWidth, kScreenHeight, 32, 2, 1);
    if (!command)
        FailWithRuntimeError(
            "usage: Gemcrest [host NAME | join NAME [ADDRESS]] [--autopilot SEED] "
            "[--seconds N] [--linger N] [--last-frame FILE]");
    StartGameLog();
    SeedRandom(GetMilliseconds());
    const GameSettings settings = LoadSettings();
    const std::string name = command->name.empty() ? settings.name : command->name;
    SetWindowTitle(("Gemcrest - " + name).c_str());

    GameAssets assets;
    if (!LoadGameAssets(assets) || !BuildWorld(assets)) {
        ReleaseGameAssets(assets);
        FailWithRuntimeError(
            "Gemcrest cannot start: its resource pack \"gemcrest.qdf\" is missing or damaged. It "
            "must be in the folder the game is started from.");
    }
    LoadSounds(assets, settings);
    if (command->mode != PlayMode::Single) StartSession(*command, name);

    RunGame(*command, settings, name, assets);

    EndSession();
    GameLog("ended");
    FlushTraceLines();
    ReleaseGameAssets(assets);
    return 0;
}
