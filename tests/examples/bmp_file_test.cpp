// The BMP writer the 3D example and the scene tests share (examples/bmp_file.h), read back by the
// platform's own BMP reader: every pixel lands where the colour function put it, for widths whose
// 24-bit rows need padding to 4 bytes as well as for those that do not.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "bmp_file.h"
#include "support/temp_folder.h"

namespace {

uint32_t ColourAt(int x, int y) {
    return uint32_t(40 * x) << 16 | uint32_t(80 * y) << 8 | uint32_t(7 * x + 11 * y);
}

TEST(BmpFile, EveryWidthReadsBackPixelForPixel) {
    TempWorkingFolder folder;
    const int height = 3;
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(width);
        const std::string name = "w" + std::to_string(width) + ".bmp";
        ASSERT_TRUE(WriteBmp(name, width, height, ColourAt));
        HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0,
                                                         LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info = {};
        GetObjectA(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, width);
        EXPECT_EQ(info.bmHeight, height);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t want = ColourAt(x, y);
                const COLORREF got = GetPixel(dc, x, y);
                if (got != RGB(want >> 16, (want >> 8) & 0xFF, want & 0xFF) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got;
            }
        EXPECT_EQ(wrong, 0);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

}  // namespace
