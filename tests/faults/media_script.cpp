// The media and files run: what it reads is written or copied into the working folder before the
// counting starts, so every platform call the run makes is one the library makes for the script.
// Success is checked by what came out (the stream's bytes, the screenshot's file, the terrain's
// height), so a failure the library swallowed shows up as something missing.
#include "faults/media_script.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "ardelix/files.h"
#include "ardelix/images.h"
#include "ardelix/movies.h"
#include "ardelix/packs.h"
#include "ardelix/scene3d.h"
#include "ardelix/sound.h"
#include "faults/com_faults.h"
#include "packs/pack_writer.h"
#include "support/test_pictures.h"
#include "support/test_sounds.h"

namespace {

// One quad with a texture, every edge shared by both triangles' outline only: a closed enough
// model for the platform's mesh code (see the model loading tests).
const char kModel[] = R"(xof 0303txt 0032
Material Skin { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "skin.tga"; } }
Mesh {
 4; -4.0;0.0;0.0;, 4.0;0.0;0.0;, 4.0;8.0;0.0;, -4.0;8.0;0.0;;
 2; 3;0,3,2;, 3;0,2,1;;
 MeshMaterialList { 1; 2; 0, 0;; {Skin} }
 MeshNormals { 1; 0.0;0.0;-1.0;; 2; 3;0,0,0;, 3;0,0,0;; }
 MeshTextureCoords { 4; 0.0;1.0;, 1.0;1.0;, 1.0;0.0;, 0.0;0.0;; }
}
)";

constexpr float kModelRadius = 8.0f;
constexpr uint8_t kHeightByte = 200;
constexpr float kHeightScale = 0.05f;

void WriteFile(const char* name, const void* data, size_t size) {
    std::ofstream(name, std::ios::binary)
        .write(static_cast<const char*>(data), std::streamsize(size));
}

void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    WriteFile(name, bytes.data(), bytes.size());
}

// A 512 x 512 24-bit BMP of one grey: the terrain's heights are all kHeightByte.
std::vector<uint8_t> HeightBmp() {
    constexpr uint32_t kSide = 512, kPixels = kSide * kSide * 3;
    std::vector<uint8_t> file(54 + kPixels, kHeightByte);
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = uint8_t(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    put32(26, 1 | 24 << 16);  // one plane, 24 bits
    for (size_t at = 30; at < 54; at += 4)
        put32(at, 0);
    return file;
}

bool CopyFixture(const char* variable, const char* name, std::string* why) {
    const char* folder = std::getenv(variable);
    std::string path = std::string(folder ? folder : ".") + "/" + name;
    if (path[0] == '/') path = "Z:" + path;
    if (CopyFileA(path.c_str(), name, FALSE)) return true;
    *why = "no fixture " + path;
    return false;
}

// The script's own look at a path. FileKind answers a failed look as a missing path, by design
// without a trace, so the looks that check the round are not failed.
int32_t Look(const char* path) {
    PauseComFaults(true);
    const int32_t kind = FileKind(path);
    PauseComFaults(false);
    return kind;
}

}  // namespace

bool PrepareMediaFiles(std::string* why) {
    WriteFile("tone.wav", SquareWaveWav(2205));
    const std::vector<uint8_t> tga = MakeTga(
        24, 24, [](int x, int y) { return 0xFF000000u | uint32_t(x * 10) << 16 | y * 10u; });
    WriteFile("pic.tga", tga);
    WriteFile("skin.tga", SolidTga(8, 8, 0xFFC08040));
    WriteFile("model.x", kModel, sizeof kModel - 1);
    WriteFile("height.bmp", HeightBmp());
    PackLayout layout;
    layout.files.push_back({"pic.tga", tga});
    std::string error;
    if (!WritePackFile("media.qdf", 210, layout, PackEncoding::Lz, &error)) {
        *why = error;
        return false;
    }
    return CopyFixture("ARDELIX_SOUND_FIXTURES", "tone_mono.ogg", why) &&
           CopyFixture("ARDELIX_SOUND_FIXTURES", "tone.mp3", why) &&
           CopyFixture("ARDELIX_MOVIE_FIXTURES", "frames.gif", why) &&
           CopyFixture("ARDELIX_MOVIE_FIXTURES", "msvideo1.avi", why);
}

void MediaScript::Make() {
    const auto ensure = [this](int32_t& handle, const char* function, auto make) {
        if (handle != 0) return;
        handle = make();
        if (handle == 0) Record(function);
    };
    ensure(wav, "OpenSoundFile", [] { return OpenSoundFile("tone.wav"); });
    ensure(ogg, "OpenSoundFile", [] { return OpenSoundFile("tone_mono.ogg"); });
    ensure(mp3, "OpenSoundFile", [] { return OpenSoundFile("tone.mp3"); });
    ensure(gif, "LoadMovieFile", [] { return LoadMovieFile("frames.gif", false); });
    ensure(avi, "LoadMovieFile", [] { return LoadMovieFile("msvideo1.avi", false); });
    ensure(picture, "LoadImageFile", [] { return LoadImageFile("pic.tga"); });
    if (packPicture == 0) {
        MountPack("media.qdf");
        packPicture = LoadImageFromPack("pic.tga");
        if (packPicture == 0) {
            Record("LoadImageFromPack");
            UnmountPack();  // a pack that failed to open stays closed until unmounted
        }
    }
    ensure(camera, "NewCamera", [] {
        const int32_t made = NewCamera();
        if (made != 0) {
            SetEntityPosition(made, 0, 30, -60);
            AimEntityAt(made, 0, 0, 0);
        }
        return made;
    });
    ensure(light, "NewDirectionalLight", [] { return NewDirectionalLight(); });
    if (model == 0) {
        model = LoadMeshModel("model.x", 0);
        // An unreadable model gives a mesh without surfaces by design, whose radius stays the
        // empty mesh's 0.5 where the quad's farthest corner is about 8.9 from its origin.
        if (model != 0 && GetEntityRadius(model) < kModelRadius) {
            DeleteEntity(model);
            model = 0;
        }
        if (model == 0) Record("LoadMeshModel");
    }
    if (terrain == 0) {
        terrain = LoadHeightTerrain("height.bmp", "white", 100, kHeightScale);
        if (terrain == 0) {
            Record("LoadHeightTerrain");
        } else if (std::fabs(SampleTerrainHeight(terrain, 10, 10) - kHeightByte * kHeightScale) >
                   0.01f) {
            // An unreadable height file gives a flat terrain by design: the failure is in the
            // trace, and the script loads the terrain again.
            Record("LoadHeightTerrain");
            DeleteTerrain(terrain);
            terrain = 0;
        }
    }
    if (!folders) {
        folders = FolderRound();
        if (!folders) Record("folder round");
    }
    if (!streamRoundTrip) {
        const int32_t out = OpenFileForWriting("numbers.bin");
        if (out != 0) {
            WriteStreamInt(out, 0x12345678);
            WriteStreamString(out, "ardelix");
            CloseStream(out);
        }
        const int32_t in = out != 0 ? OpenFileForReading("numbers.bin") : 0;
        if (in != 0) {
            streamRoundTrip =
                ReadStreamInt(in) == 0x12345678 && ReadStreamString(in) == EngineString("ardelix");
            CloseStream(in);
        }
        if (!streamRoundTrip) Record(out == 0 ? "OpenFileForWriting" : "stream round trip");
    }
}

// Every step through the library; a step that fails (traced there) fails the round, and the next
// round first clears what the last one left. The way back to the run's folder is the script's
// own, unfailed, so a failure never leaves the rest of the run in the wrong folder.
bool MediaScript::FolderRound() {
    if (Look("box\\copy.tga") == 1) EraseFile("box\\copy.tga");
    if (Look("box") == 2 && !DeleteDirectory("box")) return false;
    if (!MakeDirectory("box") || !DuplicateFile("pic.tga", "box\\copy.tga")) return false;
    bool listed = false;
    const int32_t listing = OpenDirectory("box");
    if (listing == 0) return false;
    for (EngineString name = NextDirectoryEntry(listing); name.Length() > 0;
         name = NextDirectoryEntry(listing))
        listed = listed || name == EngineString("copy.tga");
    CloseDirectory(listing);
    const int32_t length = FileLength("box\\copy.tga");
    char start[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, start);
    bool entered = ChangeDirectory("box");
    if (entered) {
        entered = Look("copy.tga") == 1;
        PauseComFaults(true);
        SetCurrentDirectoryA(start);
        PauseComFaults(false);
    }
    const int32_t temp = CreateTempFile();
    if (temp != 0) CloseStream(temp);
    EraseFile("box\\copy.tga");
    return listed && entered && temp != 0 && length > 0 && Look("box\\copy.tga") == 0 &&
           DeleteDirectory("box") && Look("box") == 0;
}

void MediaScript::Draw(int frame, bool takeScreenshot) {
    UpdateScene();
    if (terrain) DrawTerrain(terrain);
    if (model) DrawEntity(model, 0);
    for (const int32_t movie : {gif, avi}) {
        if (movie == 0) continue;
        AdvanceMovie(movie);
        DrawMoviePicture(movie, movie == gif ? 4 : 60, 4);
    }
    if (picture) DrawImageFrame(picture, 4, 60, 0);
    if (packPicture) DrawImageFrame(packPicture, 40, 60, 0);
    if (frame == 2) {
        for (const int32_t sound : {wav, ogg, mp3})
            if (sound) StartSound(sound);
    }
    if (frame == 3) {
        for (const int32_t sound : {wav, ogg, mp3}) {
            if (!sound) continue;
            SetSoundVolume(sound, 0.8f);
            SetSoundPan(sound, -0.25f);
            SetSoundFrequency(sound, 22050);
            IsChannelActive(sound);
            SuspendChannel(sound);
            ContinueChannel(sound);
            IsChannelActive(sound);
        }
    }
    if (takeScreenshot && !screenshot) {
        SaveScreenshotNumbered("shot.bmp");
        PauseComFaults(true);  // the script's own look, not the library's
        screenshot = GetFileAttributesA("shot0000.bmp") != INVALID_FILE_ATTRIBUTES;
        PauseComFaults(false);
        if (!screenshot) Record("SaveScreenshotNumbered");
    }
}

std::vector<std::string> MediaScript::Missing() const {
    std::vector<std::string> missing;
    const std::pair<const char*, bool> made[] = {{"wav", wav},
                                                 {"ogg", ogg},
                                                 {"mp3", mp3},
                                                 {"gif", gif},
                                                 {"avi", avi},
                                                 {"picture", picture},
                                                 {"pack", packPicture},
                                                 {"model", model},
                                                 {"terrain", terrain},
                                                 {"stream", streamRoundTrip},
                                                 {"screenshot", screenshot},
                                                 {"folders", folders}};
    for (const auto& [name, done] : made)
        if (!done) missing.push_back(name);
    return missing;
}

void MediaScript::Release() {
    for (const int32_t sound : {wav, ogg, mp3}) {
        if (!sound) continue;
        HaltChannel(sound);
        ReleaseSound(sound);
    }
    for (const int32_t movie : {gif, avi})
        if (movie) ReleaseMovie(movie);
    UnmountPack();
}
