// Locking and per-pixel access on a real device: the A8R8G8B8 round trip, the 16-bit texture
// formats, back-buffer reads that are always opaque, a locked and edited back buffer drawn back,
// accesses outside the locked area, whole-frame block copies that respect the row pitch and read
// nothing beyond their block, and transfers between buffers.
#include "support/image_device_fixture.h"

namespace {

// Pixels are reached in two ways here: single calls that work on an unlocked buffer, and a lock,
// many reads or writes, then an unlock. A handle names a plain image, a render image or the
// screen, and for an image the selected frame is the one locked. Plain images are edited in their
// own texture, while the screen and render images are edited in a copy that is drawn back on
// unlock, so their changes show only after that call. The tests check both sides of that order,
// then the limits of the area and the copies between buffers.
class PixelAccess : public ImageDevice {};

TEST_F(PixelAccess, ArgbRoundTripInAPlainImage) {
    const int32_t image = CreateImageFrames(16, 16, 2);
    // Frame 1 is locked rather than 0 so that a lock that ignored the selection would be noticed.
    ASSERT_EQ(LockDrawBuffer(SelectImageFrame(image, 1)), D3D_OK);
    EXPECT_LT(LockDrawBuffer(image), 0) << "a locked frame cannot be locked again";
    const struct {
        int x, y;
        uint32_t argb;
    } writes[] = {{0, 0, 0x80123456},
                  {15, 0, 0xFFFFFFFF},
                  {0, 15, 0x00000001},
                  {15, 15, 0x7F00FF00},
                  {7, 9, 0xDEADBEEF}};
    for (const auto& w : writes)
        WriteLockedPixel(w.x, w.y, w.argb, image);
    for (const auto& w : writes)
        EXPECT_EQ(ReadLockedPixel(w.x, w.y, image), w.argb) << w.x << "," << w.y;
    // Changing the frame under a lock is refused with 0, as the locked bits belong to frame 1 and
    // the unlock must find the same frame.
    EXPECT_EQ(SelectImageFrame(image, 0), 0) << "the locked frame stays selected";
    UnlockDrawBuffer(image);
    // These unlocked reads still look at frame 1, which shows that the refused selection changed
    // nothing and that the writes reached the texture.
    for (const auto& w : writes)
        EXPECT_EQ(ReadBufferPixel(w.x, w.y, image), w.argb);
    EXPECT_EQ(ReadLockedPixel(0, 0, image), 0u) << "no lock, no pixels";
    DeleteImage(image);
}

TEST_F(PixelAccess, OutsideTheLockedAreaNothingIsReadOrWritten) {
    const int32_t image = CreateImageFrames(8, 8, 1);
    ASSERT_EQ(LockDrawBuffer(image), D3D_OK);
    // The limits come from the record after locking, because the locked area is what bounds the
    // access. The points at lockWidth and lockHeight are the first ones outside it, and INT32_MIN
    // catches an offset computed before the range check.
    const uint32_t lockWidth = LookupImage(image)->lockWidth,
                   lockHeight = LookupImage(image)->lockHeight;
    const int points[][2] = {{-1, 0},
                             {0, -1},
                             {static_cast<int>(lockWidth), 0},
                             {0, static_cast<int>(lockHeight)},
                             {100000, 100000},
                             {INT32_MIN, 3}};
    for (const auto& p : points) {
        WriteLockedPixel(p[0], p[1], 0xFFFFFFFF, image);
        EXPECT_EQ(ReadLockedPixel(p[0], p[1], image), 0u);
    }
    UnlockDrawBuffer(image);
    DeleteImage(image);
}

TEST_F(PixelAccess, SixteenBitFormatsKeepTheTopBitsOfEachChannel) {
    GraphicsDeviceState& gd = GraphicsDevice();
    // New images take their format from this device field, so the test swaps it for each case and
    // must put it back at the end.
    const D3DFORMAT kept = gd.textureFormat;
    const struct {
        D3DFORMAT format;
        uint32_t written, stored, read;
    } cases[] = {
        {D3DFMT_A4R4G4B4, 0xFF8040C0, 0xF84C, 0x0F08040C},
        {D3DFMT_A1R5G5B5, 0xFF8040C0, 0x8000 | (0x10 << 10) | (0x08 << 5) | 0x18, 0x01100818},
    };
    for (const auto& c : cases) {
        // A format that the adapter cannot use for textures is skipped, as creating the image
        // would fail for reasons unrelated to pixel access.
        if (FAILED(gd.direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, gd.desktopFormat, 0,
                                                  D3DRTYPE_TEXTURE, c.format))) {
            continue;
        }
        // For 0xFF8040C0, A4R4G4B4 keeps the top four bits of each byte, F, 8, 4 and C, and reads
        // back 0x0F08040C. A1R5G5B5 keeps five bits, 0x80 >> 3 = 0x10, 0x40 >> 3 = 0x08 and 0xC0
        // >> 3 = 0x18, plus one alpha bit, and reads back 0x01100818.
        gd.textureFormat = c.format;
        const int32_t image = CreateImageFrames(8, 8, 1);
        ASSERT_EQ(LockDrawBuffer(image), D3D_OK);
        WriteLockedPixel(3, 2, c.written, image);
        const ImageRecord* record = LookupImage(image);
        // The raw texel is found by hand: two rows down in pitch bytes, then three texels of two
        // bytes. The pitch must be used because a row may be longer than the 16 bytes its 8 texels
        // need.
        const uint16_t stored = *reinterpret_cast<const uint16_t*>(
            static_cast<const BYTE*>(record->lockBits) + 2 * record->lockPitch + 3 * 2);
        EXPECT_EQ(stored, c.stored) << c.format;
        EXPECT_EQ(ReadLockedPixel(3, 2, image), c.read) << c.format;
        UnlockDrawBuffer(image);
        DeleteImage(image);
    }
    gd.textureFormat = kept;
}

TEST_F(PixelAccess, ScreenReadsAreOpaque) {
    ClearTo(0x00123456);
    EXPECT_EQ(ReadBufferPixel(10, 10, BackBufferHandle()), 0xFF123456u);
    // Picking also makes the pixel the current drawing colour, which the red getter then reports.
    // (799, 599) is the last pixel of the 800 x 600 screen.
    EXPECT_EQ(PickDrawColor(799, 599), 0xFF123456u);
    EXPECT_EQ(GetDrawColorRed(), 0x12);
    EXPECT_EQ(ReadBufferPixel(800, 0, BackBufferHandle()), 0u) << "outside the screen";
    EXPECT_EQ(ReadBufferPixel(-1, 0, BackBufferHandle()), 0u);
}

TEST_F(PixelAccess, EditedBackBufferCopyIsDrawnBack) {
    ClearTo(0xFF0000FF);
    ASSERT_EQ(LockDrawBuffer(BackBufferHandle()), D3D_OK);
    EXPECT_EQ(ReadLockedPixel(5, 5, BackBufferHandle()), 0xFF0000FFu);
    WriteLockedPixel(10, 10, 0xFFFF0000, BackBufferHandle());
    WriteLockedPixel(799, 599, 0xFF00FF00, BackBufferHandle());
    EXPECT_EQ(ScreenAt(10, 10), 0x0000FFu) << "not drawn back before the unlock";
    UnlockDrawBuffer(BackBufferHandle());
    const BackBufferPixels screen = ReadBackBuffer();
    // Exactly the two edited pixels may differ from the clear colour. A copy drawn back one pixel
    // off, or blended with its neighbours, would add or move points, most visibly at the far
    // corner.
    EXPECT_EQ(screen.Covered(0xFF0000FF), (std::set<std::pair<int, int>>{{10, 10}, {799, 599}}));
    EXPECT_EQ(screen.At(10, 10), 0xFF0000u);
    EXPECT_EQ(screen.At(799, 599), 0x00FF00u);
    UnlockDrawBuffer(BackBufferHandle());  // a second unlock does nothing
    EXPECT_EQ(ReadBackBuffer().argb, screen.argb);
}

TEST_F(PixelAccess, RenderImagesAreEditedThroughTheScratchCopy) {
    const int32_t canvas = CreateRenderImage(32, 32);
    SetDrawTarget(canvas);
    SetDrawColorARGB(0xFF404040);
    DrawRectangle(0, 0, 32, 32, 1);
    // Drawing goes back to the screen before the lock, so the canvas is no longer the render
    // target while its pixels are copied.
    SetDrawTarget(BackBufferHandle());
    ASSERT_EQ(LockDrawBuffer(canvas), D3D_OK);
    EXPECT_EQ(ReadLockedPixel(4, 4, canvas), 0xFF404040u);
    WriteLockedPixel(4, 4, 0xFFFF00FF, canvas);
    EXPECT_EQ(ReadLockedPixel(4, 4, BackBufferHandle()), 0u) << "the scratch belongs to the canvas";
    // Unlocking a buffer that does not hold the lock must leave the canvas's lock alone; the
    // magenta pixel read below proves that its edit was still drawn back.
    UnlockDrawBuffer(BackBufferHandle());
    UnlockDrawBuffer(canvas);
    EXPECT_EQ(ReadBufferPixel(4, 4, canvas), 0xFFFF00FFu);
    EXPECT_EQ(ReadBufferPixel(5, 4, canvas), 0xFF404040u);
    EXPECT_EQ(ScreenAt(4, 4), 0u) << "the screen is untouched";
    DeleteImage(canvas);
}

TEST_F(PixelAccess, BlockCopyFollowsThePitchAndReadsOnlyItsBlock) {
    // A 100 x 60 picture sits in a wider texture. The block ends right before a page that may not
    // be read, so a copy that reads past it (or ignores the pitch) fails here.
    const int32_t image = LoadPicture(SolidTga(100, 60, 0x00000000));
    ASSERT_NE(image, 0);
    const size_t blockBytes = 100 * 60 * 4;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    // The block's 24000 bytes are rounded up to whole pages and one more page is added. With
    // 4096-byte pages that is 6 * 4096 + 4096 = 28672.
    const size_t reserved = (blockBytes + page - 1) / page * page + page;
    BYTE* memory = static_cast<BYTE*>(
        VirtualAlloc(nullptr, reserved, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(memory, nullptr);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(memory + reserved - page, page, PAGE_NOACCESS, &old));
    // The block is pushed against the forbidden page so that its last byte is the last readable
    // one. With 4096-byte pages it starts at offset 28672 - 4096 - 24000 = 576.
    uint32_t* block = reinterpret_cast<uint32_t*>(memory + reserved - page - blockBytes);
    // Each pixel carries its own position, x in green and y in blue, so a misplaced row shows at
    // once: (99, 59) is 0xFF00633B.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            block[y * 100 + x] =
                0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
    WriteImagePixels(image, block, 0);
    EXPECT_EQ(ReadBufferPixel(0, 0, image), 0xFF000000u);
    EXPECT_EQ(ReadBufferPixel(0, 1, image), 0xFF000001u) << "second row starts at the left";
    EXPECT_EQ(ReadBufferPixel(99, 59, image), 0xFF00633Bu);
    EXPECT_EQ(ReadBufferPixel(100, 0, image), 0u) << "the texture beyond the picture is untouched";
    // A null block is ignored and the pixels written before it stay.
    WriteImagePixels(image, nullptr, 0);
    EXPECT_EQ(ReadBufferPixel(99, 59, image), 0xFF00633Bu);
    VirtualFree(memory, 0, MEM_RELEASE);
    DeleteImage(image);
}

TEST_F(PixelAccess, TransfersBetweenBuffers) {
    ClearTo(0xFF101010);
    const int32_t image = CreateImageFrames(16, 16, 1);
    PutPixelColor(3, 4, 0xFFABCDEF, image);
    EXPECT_EQ(ReadBufferPixel(3, 4, image), 0xFFABCDEFu);
    EXPECT_EQ(ScreenAt(3, 4), 0x101010u) << "a plain image takes the pixel, not the screen";
    TransferPixel(3, 4, image, 20, 30, BackBufferHandle());
    EXPECT_EQ(ScreenAt(20, 30), 0xABCDEFu);

    ASSERT_EQ(LockDrawBuffer(image), D3D_OK);
    ASSERT_EQ(LockDrawBuffer(BackBufferHandle()), D3D_OK);
    // Both buffers must be locked for this variant. It brings back the pixel that the unlocked
    // transfer put on the screen at (20, 30).
    TransferPixelLocked(20, 30, BackBufferHandle(), 0, 0, image);
    EXPECT_EQ(ReadLockedPixel(0, 0, image), 0xFFABCDEFu);
    UnlockDrawBuffer(BackBufferHandle());
    UnlockDrawBuffer(image);

    // Rectangles: cut to the images' sizes, the screen grabbed into a frame.
    const int32_t small = LoadPicture(SolidTga(8, 8, 0xFF00FF00));
    const int32_t big = CreateImageFrames(32, 32, 1);
    // The 100 x 100 request shrinks to the source's 8 x 8, so the target covers 4 to 11 in both
    // directions and 12 is the first pixel left alone.
    BlitBufferRect(0, 0, 100, 100, 4, 4, small, big);
    EXPECT_EQ(ReadBufferPixel(4, 4, big), 0xFF00FF00u);
    EXPECT_EQ(ReadBufferPixel(11, 11, big), 0xFF00FF00u);
    EXPECT_NE(ReadBufferPixel(12, 12, big), 0xFF00FF00u) << "only the source's 8 x 8 were copied";
    BlitBufferRect(0, 0, 8, 8, 50, 60, small, BackBufferHandle());
    EXPECT_EQ(ScreenAt(57, 67), 0x00FF00u);
    EXPECT_EQ(ScreenAt(58, 68), 0x101010u);
    const std::vector<uint32_t> before = ReadBackBuffer().argb;
    BlitBufferRect(0, 0, 10, 10, 0, 0, BackBufferHandle(), FrontBufferHandle());
    EXPECT_EQ(ReadBackBuffer().argb, before) << "screen to screen does nothing";

    // The grab starts at the green square's corner (50, 60), so frame pixel (8, 8) is screen pixel
    // (58, 68), just past the square.
    GrabBufferIntoImage(big, 50, 60, 0);
    EXPECT_EQ(ReadBufferPixel(0, 0, big) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(ReadBufferPixel(8, 8, big) & 0xFFFFFF, 0x101010u);

    const int32_t canvas = CreateRenderImage(16, 16);
    BlitBufferRect(50, 60, 16, 16, 0, 0, BackBufferHandle(), canvas);
    EXPECT_EQ(ReadBufferPixel(1, 1, canvas) & 0xFFFFFF, 0x00FF00u);
    // Before this copy, (9, 9) held the grey grabbed from the screen, so green there can only come
    // from the new square at 8 to 15. The next check makes sure that the canvas does not stay the
    // draw target.
    BlitBufferRect(0, 0, 8, 8, 8, 8, small, canvas);  // drawn into the render image
    EXPECT_EQ(ReadBufferPixel(9, 9, canvas), 0xFF00FF00u);
    EXPECT_FALSE(IsImageTargetActive());
    for (int32_t h : {image, small, big, canvas})
        DeleteImage(h);
}

}  // namespace
