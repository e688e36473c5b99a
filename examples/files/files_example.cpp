// Files and banks: a memory bank holding a wave of bytes that is saved with a header into a file
// stream and read back, the folder it lives in listed, the bank squeezed with gzip, and a named
// state machine (a traffic light) stepped once a second. Escape or closing the window quits.
#include <cmath>
#include <cstdlib>

#include "ardelix.h"
#include "example_frame.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr int32_t kBankSize = 128;
constexpr const char* kFolder = "files_example";
constexpr const char* kSave = "files_example\\wave.sav";

// Writes a header, the bank's size and the bank itself; false when the file cannot be made.
bool SaveWave(int32_t bank) {
    const int32_t stream = OpenFileForWriting(kSave);
    if (stream == 0) return false;
    WriteStreamString(stream, "ARDELIX WAVE");
    WriteStreamInt(stream, GetBankLength(bank));
    WriteStreamFloat(stream, 2.5f);
    WriteBankToStream(bank, stream, 0, GetBankLength(bank));
    CloseStream(stream);
    return true;
}

// Reads the file back into a new bank; the description of what was read goes to *report.
int32_t LoadWave(EngineString* report) {
    const int32_t stream = OpenFileForReading(kSave);
    if (stream == 0) {
        *report = "cannot open the save file";
        return 0;
    }
    const EngineString header = ReadStreamString(stream);
    const int32_t size = ReadStreamInt(stream);
    const float version = ReadStreamFloat(stream);
    const int32_t bank = AllocateBank(size);
    const int32_t read = ReadBankFromStream(bank, stream, 0, size);
    *report = header + ", " + IntToString(read) + " bytes, version " + FloatToString(version);
    CloseStream(stream);
    return bank;
}

EngineString ListFolder() {
    EngineString listing;
    const int32_t directory = OpenDirectory(kFolder);
    for (EngineString name = NextDirectoryEntry(directory); !name.IsEmpty();
         name = NextDirectoryEntry(directory)) {
        if (name == "." || name == "..") continue;
        const EngineString path = EngineString(kFolder) + "\\" + name;
        listing += name + " (" + IntToString(FileLength(path)) + " bytes)  ";
    }
    CloseDirectory(directory);
    return listing;
}

}  // namespace

int GameMain() {
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix files and banks");
    if (FileKind(kFolder) != 2) MakeDirectory(kFolder);

    const int32_t wave = AllocateBank(kBankSize);
    for (int32_t i = 0; i < kBankSize; ++i)
        WriteBankByte(wave, i, int32_t(128 + 100 * std::sin(i * 0.15) * std::cos(i * 0.031)));
    EngineString report;
    const int32_t loaded = SaveWave(wave) ? LoadWave(&report) : 0;
    if (loaded == 0 && report.IsEmpty()) report = "cannot write the save file";
    const EngineString listing = ListFolder();

    uint32_t packedSize = 0;
    uint8_t* packed =
        GzipMemoryBlock(GetBankAddress(loaded), uint32_t(GetBankLength(loaded)), &packedSize);
    std::free(packed);

    const int32_t light = CreateStateMachine("red");
    AddMachineState(light, "red", 1);
    AddMachineState(light, "green", 1);
    AddMachineState(light, "amber", 1);
    AddMachineTransition(light, "red", 1, "green");
    AddMachineTransition(light, "green", 1, "amber");
    AddMachineTransition(light, "amber", 1, "red");
    int32_t lastSecond = 0;

    while (BeginExampleFrame()) {
        const int32_t second = int32_t(example::Seconds());
        if (second != lastSecond) {
            StepMachine(light, 1);
            lastSecond = second;
        }
        SetClearColorRGB(24, 30, 24);
        ClearScreen();

        // The bank read back from the file, one bar per byte, scrolling.
        const int32_t shift = int32_t(example::Seconds() * 20.0);
        for (int32_t i = 0; i < kBankSize; ++i) {
            const int32_t value = ReadBankByte(loaded, (i + shift) % kBankSize);
            SetDrawColorRGBA(80 + value / 2, 160, 255 - value / 2, 255);
            DrawRectangle(16 + i * 3, 200 - value / 2, 2, value / 2, 1);
        }

        const EngineString state = GetMachineState(light);
        const uint32_t colours[] = {0xFFFF3030, 0xFFFFB020, 0xFF30E040};
        const char* names[] = {"red", "amber", "green"};
        for (int i = 0; i < 3; ++i) {
            SetDrawColorARGB(state == names[i] ? colours[i] : 0xFF303030);
            DrawEllipse(420, 30 + i * 50, 40, 40, 1);
        }

        SetDrawColorARGB(0xFFFFFFFF);
        DrawTextAt(16, 220, EngineString("read back: ") + report, 0, 0);
        DrawTextAt(16, 240, EngineString("in ") + kFolder + ": " + listing, 0, 0);
        DrawTextAt(16, 260,
                   EngineString("gzip: ") + IntToString(GetBankLength(loaded)) + " bytes -> " +
                       UnsignedToString(packedSize),
                   0, 0);
        DrawTextAt(16, 280, EngineString("state machine: ") + state, 0, 0);
        EndExampleFrame();
    }
    ReleaseBank(loaded);
    ReleaseBank(wave);
    EraseFile(kSave);
    DeleteDirectory(kFolder);
    return 0;
}
