// Resource packs: the build packs pictures and a font description into packs_example.qdf (with the
// ardelix-pack tool); the program lists the pack's entries, then mounts it and builds an image
// strip, a picture and a font straight from its entries. Escape or closing the window quits.
#include "ardelix.h"
#include "example_frame.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr const char* kPackName = "packs_example.qdf";

// The entries' names and sizes, read with the pack reader before anything is mounted.
EngineString ListEntries() {
    ResourcePack* pack = OpenPack(kPackName);
    EngineString text;
    for (int32_t i = 0; i < GetPackEntryCount(pack); ++i) {
        LoadPackEntry(pack, i);
        text += EngineString(GetPackEntryName(pack, i)) + "  " +
                IntToString(GetPackEntrySize(pack, i)) + " bytes\n";
        ReleasePackEntry(pack, i);
    }
    if (GetPackVersion(pack) == 0) text = EngineString("cannot read ") + kPackName;
    ClosePack(pack);
    return text;
}

}  // namespace

int GameMain() {
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix packs");
    const EngineString listing = ListEntries();

    MountPack(kPackName);
    const int32_t pegs = LoadImageStripFromPack("pictures\\PINS.TGA", 32, 32, 0, 16);
    const int32_t head = LoadImageFromPack("pictures\\HEAD.BMP");
    const int32_t font = LoadFontFromPack("font.txt");
    UnmountPack();  // the objects made from the pack stay
    CentreImageHandle(head);

    while (BeginExampleFrame()) {
        const double t = example::Seconds();
        SetClearColorRGB(40, 32, 28);
        ClearScreen();

        SelectFont(font);
        SetDrawColorARGB(0xFFFFE0A0);
        DrawTextAt(kWidth / 2, 20, "Loaded from packs_example.qdf", 1, 1);

        // The peg strip: every frame, one bouncing.
        for (int32_t frame = 0; frame < 16; ++frame) {
            const int lift = frame == static_cast<int>(t * 8.0) % 16 ? 8 : 0;
            DrawImageFrame(pegs, 16 + (frame % 8) * 40, 48 + (frame / 8) * 40 - lift, frame);
        }
        DrawImageFrame(head, 390, 110, 0);

        // The directory as the reader saw it.
        SelectFont(1);
        SetDrawColorARGB(0xFFD0D0D0);
        int y = 150;
        for (int32_t start = 0; start < StringLength(listing);) {
            const int32_t end = FindSubstring(listing, "\n", start);
            const int32_t length = end < 0 ? StringLength(listing) - start : end;
            DrawTextAt(16, y, MidChars(listing, start, length), 0, 0);
            y += GetFontLineHeight() + 2;
            start += length + 1;
        }
        EndExampleFrame();
    }
    return 0;
}
