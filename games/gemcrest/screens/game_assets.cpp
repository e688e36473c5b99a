// The game's one resource pack: images, the HUD font and the scoreboard movie come straight from
// it through the pack loaders; the terrain maps, textures and the gem model are read by loaders
// that take file names, so those entries are copied (through memory banks and file streams) into
// a temporary folder of this copy's own, deleted again at exit.
#include "screens/gemcrest.h"

namespace {

// Entries the scene reads by file name (through the texture folder or as paths).
const char* const kFileEntries[] = {"heights.bmp", "shades.bmp", "ground.bmp", "detail.bmp",
                                    "sky.bmp",     "craft.bmp",  "gem.x",      "win.mp3"};

// Two copies on one machine share the temporary folder: each makes a folder of its own.
std::string MakeOwnFolder() {
    const std::string temp = GetSpecialFolder("tempdir").c_str();
    for (int32_t attempt = 0; attempt < 100; ++attempt) {
        const std::string folder =
            temp + "gemcrest-" + std::to_string(GetMilliseconds() % 100000u + RandomBelow(1000));
        if (FileKind(folder.c_str()) == 0 && MakeDirectory(folder.c_str())) return folder + "\\";
    }
    return "";
}

bool ExtractEntry(const char* name, const std::string& folder) {
    const int32_t bank = LoadBankFromPack(name);
    if (bank == 0) return false;
    const int32_t stream = OpenFileForWriting((folder + name).c_str());
    if (stream != 0) {
        WriteBankToStream(bank, stream, 0, GetBankLength(bank));
        CloseStream(stream);
    }
    ReleaseBank(bank);
    return stream != 0 && FileLength((folder + name).c_str()) > 0;
}

bool Need(int32_t handle, const char* what) {
    if (handle == 0) GameLog(std::string("cannot load ") + what + " from " + kPackFile);
    return handle != 0;
}

}  // namespace

bool LoadGameAssets(GameAssets& assets) {
    MountPack(kPackFile);
    assets.folder = MakeOwnFolder();
    bool complete = !assets.folder.empty();
    if (!complete) GameLog("cannot make a temporary folder");
    for (const char* entry : kFileEntries) {
        if (complete && !ExtractEntry(entry, assets.folder)) {
            GameLog(std::string("cannot extract ") + entry + " from " + kPackFile);
            complete = false;
        }
    }
    assets.hudFont = LoadFontFromPack("hud.fnt");
    complete &= Need(assets.hudFont, "hud.fnt");
    assets.titleFont = LoadFontFace("Arial", 44, 1, 0, 0);
    assets.gemIcon = LoadImageFromPack("gemicon.bmp");
    complete &= Need(assets.gemIcon, "gemicon.bmp");
    assets.scoreboardMovie = LoadMovieFromPack("board.gif");
    complete &= Need(assets.scoreboardMovie, "board.gif");
    return complete;
}

void ReleaseGameAssets(GameAssets& assets) {
    UnmountPack();
    if (assets.folder.empty()) return;
    for (const char* entry : kFileEntries)
        EraseFile((assets.folder + entry).c_str());
    DeleteDirectory(assets.folder.substr(0, assets.folder.size() - 1).c_str());
    assets.folder.clear();
}
