// Render images on a real device: drawing into one and back to the back buffer, the system-memory
// backup that keeps the picture, switching between render images, copies, deletion of the active
// target, and a full minimise / device reset / restore cycle after which pictures and fonts are
// back.
#include "support/image_device_fixture.h"

#include "runtime/lifecycle.h"

namespace {

// Reads the system-memory backup surface directly instead of going through ReadBufferPixel, so a
// test can tell that the backup itself was written. The handle must name a render image. A failed
// lock gives 0xDEADBEEF, which matches none of the colours expected here, so the comparison fails
// visibly.
uint32_t BackupPixel(int32_t image, int x, int y) {
    IDirect3DSurface9* backup = LookupImage(image)->renderTarget->backupSurface.Get();
    D3DLOCKED_RECT locked;
    if (FAILED(backup->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
    // Pitch counts bytes and may be larger than width * 4, so the row offset is added to a byte
    // pointer first; only then does x index 32-bit pixels.
    const uint32_t value = reinterpret_cast<const uint32_t*>(
        static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
    backup->UnlockRect();
    return value;
}

// Fills a rectangle of the current target through the primitives (opaque colour).
void Fill(int x, int y, int w, int h, uint32_t argb) {
    SetDrawColorARGB(argb);
    DrawRectangle(x, y, w, h, 1);
}

class RenderImages : public ImageDevice {};

TEST_F(RenderImages, DrawnPictureIsBackedUpAndDrawable) {
    const int32_t canvas = CreateRenderImage(64, 32);
    ASSERT_NE(canvas, 0);
    EXPECT_EQ(ReadBufferPixel(5, 5, canvas), 0u) << "a new canvas is transparent black";
    SetDrawTarget(SelectImageFrame(canvas, 0));
    EXPECT_TRUE(IsImageTargetActive());
    EXPECT_EQ(CurrentDrawTarget(), canvas);
    Fill(0, 0, 64, 32, 0xFFFF0000);
    Fill(10, 5, 4, 4, 0xFF00FF00);
    EXPECT_EQ(ScreenAt(11, 6), 0u) << "the back buffer is not touched";
    // Leaving the canvas is what finishes the render, so the backup checks have to come after this
    // call.
    SetDrawTarget(BackBufferHandle());
    EXPECT_FALSE(IsImageTargetActive());
    EXPECT_EQ(CurrentDrawTarget(), -1);
    EXPECT_EQ(BackupPixel(canvas, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(BackupPixel(canvas, 11, 6), 0xFF00FF00u);
    EXPECT_EQ(ReadBufferPixel(11, 6, canvas), 0xFF00FF00u);
    DrawImageFrame(canvas, 100, 100, 0);
    // The covered pixels must be exactly x 100 to 163 and y 100 to 131. Comparing the whole set
    // catches an edge that is one pixel off, which the two samples below could miss.
    EXPECT_EQ(ReadBackBuffer().Covered(), ([] {
                  std::set<std::pair<int, int>> s;
                  for (int y = 100; y < 132; ++y)
                      for (int x = 100; x < 164; ++x)
                          s.insert({x, y});
                  return s;
              }()));
    // Canvas pixel (11, 6) lands at (100 + 11, 100 + 6). Values from ScreenAt are compared without
    // an alpha byte, unlike those from BackupPixel and ReadBufferPixel.
    EXPECT_EQ(ScreenAt(111, 106), 0x00FF00u);
    EXPECT_EQ(ScreenAt(163, 131), 0xFF0000u);
    DeleteImage(canvas);
}

TEST_F(RenderImages, LoadedImagesAreNotDrawTargets) {
    const int32_t loaded = LoadPicture(SolidTga(8, 8, 0xFFFFFFFF));
    SetDrawTarget(loaded);
    EXPECT_FALSE(IsImageTargetActive());
    EXPECT_EQ(CurrentDrawTarget(), -1);
    Fill(0, 0, 4, 4, 0xFF0000FF);
    EXPECT_EQ(ScreenAt(1, 1), 0x0000FFu) << "drawing still goes to the back buffer";
    DeleteImage(loaded);
}

TEST_F(RenderImages, SelectingAnotherRenderImageFinishesTheFirst) {
    const int32_t first = CreateRenderImage(16, 16), second = CreateRenderImage(16, 16);
    SetDrawTarget(first);
    Fill(0, 0, 16, 16, 0xFF112233);
    SetDrawTarget(second);
    EXPECT_EQ(CurrentDrawTarget(), second);
    // Read while the second image is still the target, so the backup must come from the switch
    // itself and not from a later return to the back buffer.
    EXPECT_EQ(BackupPixel(first, 3, 3), 0xFF112233u)
        << "the first render was finished and backed up";
    Fill(0, 0, 16, 16, 0xFF445566);
    SetDrawTarget(BackBufferHandle());
    EXPECT_EQ(ReadBufferPixel(3, 3, first), 0xFF112233u);
    EXPECT_EQ(ReadBufferPixel(3, 3, second), 0xFF445566u);
    // Deleting the active target goes back to the back buffer.
    SetDrawTarget(second);
    // The image is still selected here; the drawing that follows would have no valid target if the
    // deletion did not select the back buffer.
    DeleteImage(second);
    EXPECT_FALSE(IsImageTargetActive());
    EXPECT_EQ(CurrentDrawTarget(), -1);
    Fill(0, 0, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(ScreenAt(1, 1), 0xFFFFFFu);
    DeleteImage(first);
}

TEST_F(RenderImages, DuplicateIsAnIndependentCanvasWithThePicture) {
    const int32_t canvas = CreateRenderImage(32, 16);
    SetImageHandle(canvas, 16, 8);  // must not shift the copied picture
    SetImageAlpha(canvas, 0x40);    // nor tint it
    SetDrawTarget(canvas);
    Fill(0, 0, 32, 16, 0xFF0000FF);
    // Marks the last 2 by 2 pixels, x 30 to 31 and y 14 to 15. Checking this corner as well as (0,
    // 0) reveals a copy shifted either way by the handle.
    Fill(30, 14, 2, 2, 0xFFFFFF00);
    SetDrawTarget(BackBufferHandle());
    const int32_t copy = DuplicateImage(canvas);
    ASSERT_NE(copy, 0);
    // The copy must be a render image too, or selecting it below would leave the back buffer as
    // the target, as it does for loaded images.
    ASSERT_NE(LookupImage(copy)->renderTarget, nullptr);
    EXPECT_EQ(ReadBufferPixel(0, 0, copy), 0xFF0000FFu);
    EXPECT_EQ(ReadBufferPixel(31, 15, copy), 0xFFFFFF00u);
    SetDrawTarget(copy);
    Fill(0, 0, 4, 4, 0xFF00FF00);
    SetDrawTarget(BackBufferHandle());
    EXPECT_EQ(ReadBufferPixel(1, 1, copy), 0xFF00FF00u);
    EXPECT_EQ(ReadBufferPixel(1, 1, canvas), 0xFF0000FFu) << "the source keeps its picture";
    DeleteImage(canvas);
    DeleteImage(copy);
}

TEST_F(RenderImages, PictureAndFontsSurviveAMinimiseAndDeviceReset) {
    const int32_t canvas = CreateRenderImage(40, 20);
    SetDrawTarget(canvas);
    Fill(0, 0, 40, 20, 0xFF203040);
    Fill(5, 5, 3, 3, 0xFFFF8000);
    // Still drawing into it when the window goes away: the last strokes must not be lost.
    InvalidateDeviceObjects();
    EXPECT_FALSE(IsImageTargetActive());
    // With the texture gone, the picture read after the restore has to be rebuilt from data kept
    // elsewhere.
    EXPECT_EQ(LookupImage(canvas)->textures[0].Get(), nullptr);
    EXPECT_EQ(MeasureTextWidth("Quintorella"), 0u) << "fonts are released";

    GraphicsDeviceState& gd = GraphicsDevice();
    gd.sceneOpen = false;
    // Direct3D 9 refuses a Reset while default-pool resources are still alive, so D3D_OK also
    // shows that InvalidateDeviceObjects released them.
    ASSERT_EQ(D3DDevice()->Reset(&gd.presentParameters), D3D_OK);
    ASSERT_TRUE(RestoreDeviceObjects());
    SetDrawTarget(BackBufferHandle());

    EXPECT_EQ(ReadBufferPixel(0, 0, canvas), 0xFF203040u);
    EXPECT_EQ(ReadBufferPixel(6, 6, canvas), 0xFFFF8000u);
    EXPECT_GT(MeasureTextWidth("Quintorella"), 0u);
    ClearTo(0xFF000000);
    DrawImageFrame(canvas, 0, 0, 0);
    EXPECT_EQ(ScreenAt(6, 6), 0xFF8000u);
    SetDrawColorARGB(0xFFFFFFFF);
    DrawTextAt(100, 100, "Quintorella", 0, 0);
    const BackBufferPixels screen = ReadBackBuffer();
    int lit = 0;
    // The window x 95 to 249, y 95 to 129 surrounds the text at (100, 100) and lies clear of the
    // 40 by 20 canvas drawn at the origin. After the black clear only text can light pixels here,
    // and the low limit avoids depending on exact glyph shapes.
    for (int y = 95; y < 130; ++y)
        for (int x = 95; x < 250; ++x)
            lit += screen.At(x, y) != 0;
    EXPECT_GT(lit, 20) << "text draws again";
    DeleteImage(canvas);
}

}  // namespace
