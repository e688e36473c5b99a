// Banks, sounds and movies from packs on a real display mode: banks hold the entry's bytes, sounds
// are decoded from a file that is gone again once they are loaded, a movie's file lives exactly as
// long as the movie, entry names never place a file outside the temporary folder, and missing or
// damaged entries give 0 without writing anything. The temporary folder is a fresh one per test.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ardelix/files.h"
#include "ardelix/movies.h"
#include "ardelix/packs.h"
#include "ardelix/shell_services.h"
#include "ardelix/sound.h"
#include "media/gif_builder.h"
#include "media/sound_record.h"
#include "media/sound_system.h"
#include "pack_test_files.h"
#include "packs/pack_mount.h"
#include "support/image_device_fixture.h"
#include "support/test_sounds.h"

namespace {

using packtest::WriteAll;
using packtest::WritePack;

// A 6 x 4 GIF of two frames, 100 ms each.
Bytes TinyGif() {
    const Bytes colours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    GifImageSpec first, second;
    for (GifImageSpec* frame : {&first, &second}) {
        frame->width = 6;
        frame->height = 4;
        frame->minCodeSize = 2;
        frame->control = true;
        frame->delay = 10;
    }
    first.indexes.assign(24, 1);
    second.indexes.assign(24, 2);
    return GifBuilder(6, 4, colours).Image(first).Image(second).Finish();
}

const Bytes kBankBytes = {0, 1, 2, 0x7F, 0x80, 0xFE, 0xFF, 'a', 'b', 0};

// Every entry in the root folder, so a 2.10 entry's record offset sits at a fixed place.
PackLayout MediaLayout() {
    PackLayout layout;
    layout.files = {{"ten.bin", kBankBytes},
                    {"beep.wav", SquareWaveWav(2000)},
                    {"frames.gif", TinyGif()},
                    {"empty.bin", Bytes{}}};
    return layout;
}

// Files (not folders) under folder and its subfolders, as paths relative to it.
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    std::function<void(const std::string&)> walk = [&](const std::string& relative) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + relative + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                walk(relative + name + "\\");
            } else {
                files.push_back(relative + name);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    };
    walk("");
    return files;
}

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(folder + name + "\\");
            } else {
                DeleteFileA((folder + name).c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

bool SoundDecoded(int32_t handle) {
    auto* sound = dynamic_cast<BufferSound*>(LookupSound(handle));
    return sound != nullptr && sound->Buffer() != nullptr;
}

// The temporary folder is <scratch>\a\b\, so a file that climbs out of it by one or two folders
// still lands inside the scratch tree, where the tests look for it.
class PackMediaLoaders : public ImageDevice {
protected:
    void SetUp() override {
        ImageDevice::SetUp();
        UnmountPack();
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        scratch = std::string(base) + "ardelix_pack_media_" +
                  std::to_string(GetCurrentProcessId()) + "\\";
        RemoveTree(scratch);
        for (const char* folder : {"", "a\\", "a\\b\\"})
            ASSERT_TRUE(CreateDirectoryA((scratch + folder).c_str(), nullptr)) << folder;
        tempFolder = scratch + "a\\b\\";
        for (const char* variable : {"TMP", "TEMP"}) {
            char value[MAX_PATH] = {};
            GetEnvironmentVariableA(variable, value, MAX_PATH);
            saved.push_back(value);
            SetEnvironmentVariableA(variable, tempFolder.c_str());
        }
        ASSERT_EQ(std::string(GetSpecialFolder("tempdir").c_str()), tempFolder);
        WritePack("media210.qdf", 210, MediaLayout(), PackEncoding::Lz);
        WritePack("media103.qdf", 103, MediaLayout(), PackEncoding::Lz);
    }
    void TearDown() override {
        UnmountPack();
        ReleaseAllMovies();
        SetEnvironmentVariableA("TMP", saved[0].c_str());
        SetEnvironmentVariableA("TEMP", saved[1].c_str());
        RemoveTree(scratch);
        for (const char* f : {"media210.qdf", "media103.qdf", "damaged.qdf", "names.qdf", "x.wav"})
            DeleteFileA(f);
    }

    std::string scratch, tempFolder;
    std::vector<std::string> saved;
};

TEST_F(PackMediaLoaders, NothingLoadsWithoutAReadablePack) {
    for (bool mountMissing : {false, true}) {
        if (mountMissing) MountPack("no-such-pack.qdf");
        EXPECT_EQ(LoadBankFromPack("ten.bin"), 0);
        EXPECT_EQ(LoadBankFromPackEntry(0), 0);
        EXPECT_EQ(LoadSoundFromPack("beep.wav"), 0);
        EXPECT_EQ(LoadSoundFromPackEntry(1), 0);
        EXPECT_EQ(LoadMovieFromPack("frames.gif"), 0);
        EXPECT_EQ(LoadMovieFromPackEntry(2), 0);
    }
    EXPECT_TRUE(FilesUnder(scratch).empty());
}

TEST_F(PackMediaLoaders, BankHoldsTheEntrysBytes) {
    for (const char* pack : {"media210.qdf", "media103.qdf"}) {
        SCOPED_TRACE(pack);
        MountPack(pack);
        const int32_t byName = LoadBankFromPack("TEN.bin");
        const int32_t byIndex = LoadBankFromPackEntry(0);
        for (int32_t bank : {byName, byIndex}) {
            ASSERT_NE(bank, 0);
            ASSERT_EQ(GetBankLength(bank), 10);
            EXPECT_EQ(Bytes(GetBankAddress(bank), GetBankAddress(bank) + 10), kBankBytes);
        }
        EXPECT_NE(byName, byIndex);
        // The entry's bytes are freed once the bank has its copy.
        if (GetPackVersion(MountedPack()) == 210) {
            EXPECT_EQ(GetPackEntryData(MountedPack(), 0), nullptr);
        }
        // An empty entry decodes to no bytes at all; an empty bank is still a bank.
        const int32_t empty = LoadBankFromPack("empty.bin");
        EXPECT_EQ(GetBankLength(empty), 0);
        UnmountPack();
        EXPECT_EQ(ReadBankByte(byName, 3), 0x7F) << "banks outlive their pack";
        for (int32_t bank : {byName, byIndex, empty})
            ReleaseBank(bank);
    }
}

TEST_F(PackMediaLoaders, SoundsAreDecodedAndLeaveNoFileBehind) {
    for (const char* pack : {"media210.qdf", "media103.qdf"}) {
        SCOPED_TRACE(pack);
        MountPack(pack);
        const int32_t byName = LoadSoundFromPack("beep.wav");
        EXPECT_TRUE(FilesUnder(scratch).empty());
        const int32_t byIndex = LoadSoundFromPackEntry(1);
        EXPECT_TRUE(FilesUnder(scratch).empty());
        for (int32_t sound : {byName, byIndex}) {
            ASSERT_NE(sound, 0);
            EXPECT_TRUE(SoundDecoded(sound)) << "the file was there when the sound was opened";
            EXPECT_EQ(StartSound(sound), sound);
        }
        EXPECT_NE(byName, byIndex);
        UnmountPack();
        ReleaseSound(byName);
        ReleaseSound(byIndex);
    }
}

TEST_F(PackMediaLoaders, EntryNamesNeverPlaceAFileOutsideTheTemporaryFolder) {
    // Names a 1.03 pack stores as they are.
    PackLayout layout;
    layout.files = {{"..\\..\\x.wav", SquareWaveWav(500)},
                    {"../../x.wav", SquareWaveWav(500)},
                    {"C:x.wav", SquareWaveWav(500)},
                    {"x.wav:hidden", SquareWaveWav(500)}};
    WritePack("names.qdf", 103, layout, PackEncoding::Raw);
    // A file of the reduced name already in the temporary folder is not overwritten or erased.
    const Bytes bystander = {'k', 'e', 'e', 'p'};
    WriteAll(tempFolder + "x.wav", bystander);
    MountPack("names.qdf");
    for (int32_t index = 0; index < 4; ++index) {
        for (bool byIndex : {false, true}) {
            SCOPED_TRACE(std::to_string(index) + (byIndex ? " by index" : " by name"));
            const int32_t sound = byIndex ? LoadSoundFromPackEntry(index)
                                          : LoadSoundFromPack(layout.files[index].path.c_str());
            ASSERT_NE(sound, 0);
            EXPECT_TRUE(SoundDecoded(sound));
            EXPECT_EQ(FilesUnder(scratch), std::vector<std::string>{"a\\b\\x.wav"});
            EXPECT_EQ(ReadWholeFile(tempFolder + "x.wav"), bystander);
            EXPECT_EQ(GetFileAttributesA("x.wav"), INVALID_FILE_ATTRIBUTES);
            ReleaseSound(sound);
        }
    }
}

TEST_F(PackMediaLoaders, AMoviesFileLivesAsLongAsTheMovie) {
    MountPack("media210.qdf");
    const int32_t byName = LoadMovieFromPack("frames.gif");
    ASSERT_NE(byName, 0);
    EXPECT_EQ(GetImageWidth(byName), 6);
    EXPECT_EQ(GetImageHeight(byName), 4);
    const std::vector<std::string> nameFiles = FilesUnder(scratch);
    ASSERT_EQ(nameFiles.size(), 1u);
    EXPECT_EQ(nameFiles[0].rfind("a\\b\\", 0), 0u) << nameFiles[0];
    EXPECT_EQ(ReadWholeFile(scratch + nameFiles[0]), TinyGif());
    EXPECT_TRUE(AdvanceMovie(byName));
    ReleaseMovie(byName);
    EXPECT_TRUE(FilesUnder(scratch).empty()) << "released with its movie";

    const int32_t byIndex = LoadMovieFromPackEntry(2);
    ASSERT_NE(byIndex, 0);
    EXPECT_EQ(FilesUnder(scratch).size(), 1u);
    UnmountPack();
    EXPECT_TRUE(AdvanceMovie(byIndex)) << "the movie reads its own file, not the pack";
    EXPECT_EQ(FilesUnder(scratch).size(), 1u);
    EnterModeAgain();  // shuts the previous mode down first
    EXPECT_TRUE(FilesUnder(scratch).empty()) << "deleted at shutdown";
    EXPECT_FALSE(AdvanceMovie(byIndex));
}

// An MP3 streams from its file, which cannot be erased while the player holds it: the file goes
// with the sound, on release or at shutdown, and never stays behind.
TEST_F(PackMediaLoaders, AnMp3sFileGoesWithTheSound) {
    const Bytes mp3 = ReadWholeFile(ARDELIX_SOUND_FIXTURES "/tone.mp3");
    ASSERT_FALSE(mp3.empty());
    PackLayout layout;
    layout.files = {{"tone.mp3", mp3}};
    WritePack("mp3.qdf", 210, layout, PackEncoding::Raw);
    MountPack("mp3.qdf");
    const int32_t released = LoadSoundFromPack("tone.mp3");
    ASSERT_NE(released, 0);
    const int32_t kept = LoadSoundFromPackEntry(0);
    ASSERT_NE(kept, 0);
    UnmountPack();
    ReleaseSound(released);
    EXPECT_LE(FilesUnder(scratch).size(), 1u) << "the released sound's file is gone";
    EnterModeAgain();  // shuts the previous mode down first
    EXPECT_TRUE(FilesUnder(scratch).empty()) << "the other goes at shutdown";
    DeleteFileA("mp3.qdf");
}

TEST_F(PackMediaLoaders, MissingOrDamagedEntriesGiveZeroAndWriteNothing) {
    Bytes pack = ReadWholeFile("media210.qdf");
    // Root node at 20 (value, subfolder count, file count), then one 264-byte entry per file
    // whose last 4 bytes hold the offset of its record, which starts with the decoded size.
    for (int entry : {0, 1, 2}) {
        const size_t record = packtest::Read32(pack, 32 + size_t(entry) * 264 + 260);
        packtest::Patch32(&pack, record, packtest::Read32(pack, record) + 1);
    }
    WriteAll("damaged.qdf", pack);
    MountPack("damaged.qdf");
    ASSERT_EQ(GetPackVersion(MountedPack()), 210);
    const int32_t count = GetPackEntryCount(MountedPack());
    ASSERT_EQ(count, 4);
    const struct {
        const char* what;
        std::function<int32_t(const char*)> byName;
        std::function<int32_t(int32_t)> byIndex;
        const char* damaged;
        int32_t damagedIndex;
    } loaders[] = {
        {"bank", [](const char* n) { return LoadBankFromPack(n); }, LoadBankFromPackEntry,
         "ten.bin", 0},
        {"sound", [](const char* n) { return LoadSoundFromPack(n); }, LoadSoundFromPackEntry,
         "beep.wav", 1},
        {"movie", [](const char* n) { return LoadMovieFromPack(n); }, LoadMovieFromPackEntry,
         "frames.gif", 2},
    };
    for (const auto& loader : loaders) {
        SCOPED_TRACE(loader.what);
        EXPECT_EQ(loader.byName(loader.damaged), 0);
        EXPECT_EQ(loader.byIndex(loader.damagedIndex), 0);
        EXPECT_EQ(loader.byName("none.wav"), 0);
        EXPECT_EQ(loader.byName(""), 0);
        for (int32_t index : {count, -1, AllEntries, INT32_MIN})
            EXPECT_EQ(loader.byIndex(index), 0) << index;
    }
    EXPECT_TRUE(FilesUnder(scratch).empty());
    // The undamaged entry still loads.
    const int32_t empty = LoadBankFromPackEntry(3);
    EXPECT_NE(empty, 0);
    ReleaseBank(empty);
}

}  // namespace
