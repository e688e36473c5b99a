// quintorella-art OUTDIR: writes the game's pictures (PINS.TGA, menuitems.tga, panel.tga,
// HEAD.BMP) and its window icon (quintorella.ico) into OUTDIR. The build packs the pictures
// into ZR.qdf and compiles the icon into the program; nothing generated is kept in the sources.
#include <cstdio>
#include <string>
#include <vector>

#include "artwork.h"
#include "image_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quintorella-art OUTDIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";

    Canvas pegs = MakePegSheet();
    Canvas menu = MakeMenuStrip();
    Canvas panel = MakeBoardPanel();
    Canvas head = MakeHeadPicture();
    std::vector<Canvas> icons;
    for (int size : {16, 24, 32, 48, 64, 256})
        icons.push_back(MakeIconImage(size));

    struct Output {
        const char* name;
        std::vector<uint8_t> bytes;
    } outputs[] = {
        {PEG_PICTURE_NAME, EncodeTga32(pegs)},
        {MENU_PICTURE_NAME, EncodeTga32(menu)},
        {BOARD_PICTURE_NAME, EncodeTga32(panel)},
        {HEAD_PICTURE_NAME, EncodeBmp24(head, BoardBackdrop())},
        {"quintorella.ico", EncodeIco(icons)},
    };
    for (const Output& o : outputs) {
        if (!WriteBytes(dir + o.name, o.bytes)) {
            std::fprintf(stderr, "quintorella-art: cannot write %s%s\n", dir.c_str(), o.name);
            return 1;
        }
    }
    return 0;
}
