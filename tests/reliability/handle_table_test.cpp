// Every public function that takes a handle, called with handles that name nothing: 0, -1, one past
// the registry's end, far past it, a deleted handle and a live handle of another kind. Each call
// must give its failure value and change nothing (no drawing, no file, no lost or altered object);
// the program goes on. The rows are checked against the public headers, so a function added later
// without a row fails the suite by name.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3dx9.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ardelix/fonts.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/files.h"
#include "ardelix/movies.h"
#include "ardelix/net.h"
#include "ardelix/scene3d.h"
#include "ardelix/sound.h"
#include "images/draw_target.h"
#include "images/image_record.h"
#include "reliability/header_scan.h"
#include "scene3d/scene_device_fixture.h"
#include "scene3d/scene_records.h"
#include "support/back_buffer_pixels.h"
#include "support/display_mode_fixture.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/test_pictures.h"

namespace {

// A row's kind ties the table to the two tests that walk it.
// EveryRowGivesItsFailureValueAndChangesNothing passes it to BadHandles to get the values to try,
// and LiveHandlesGiveAnotherAnswer switches on it to pick a live object from the shared World.
// Image and Buffer draw on the same registry and differ in one value: -1 names the back buffer, so
// it is bad for an Image and valid for a Buffer.
enum class Kind {
    Image,
    Buffer,
    Font,
    PlayerSlot,
    Stream,
    Bank,
    Machine,
    Sound,
    Movie,
    Entity,   // any entity kind
    Mesh,     // meshes only: a live light or camera is refused too
    Light,    // lights only
    Camera,   // cameras only
    Parent,   // an optional parent entity: a bad one gives a mesh without a parent
    Terrain,  // terrains have their own registry
};

// One function and one of its handle parameters; a function with two handles has two rows. The
// function and parameter names must match the public header exactly, because the coverage test
// compares the pairs. Rows are filled by position, so a new field belongs at the end with a
// default, as live and liveAnswerDiffers have.
struct HandleRow {
    const char* function;
    const char* parameter;
    Kind kind;
    std::function<int64_t(int32_t)> call;
    // The value a handle that names nothing must give; none for functions without a result, which
    // are judged by what they leave unchanged.
    std::optional<int64_t> failure;
    // The live handle that gives another answer (the kind's usual live object when 0; pixel tests
    // need a lockable picture).
    int32_t live = 0;
    // False where a live handle rightly gives the failure value too (motion is always zero).
    bool liveAnswerDiffers = true;
};

// The objects every row works next to. Registries end up with holes in different places so that a
// live handle of one kind names an empty slot of the other:
//   images 1 picture, 2 deleted, 3 canvas, 4 picture, 5 deleted, 6 canvas (end 6)
//   fonts  1 default, 2 deleted, 3 live, 4 deleted, 5 live              (end 5)
struct World {
    // With the creation order in SetUpTestSuite these become 1, 3, 4 and 6. picture2 = 4 doubles
    // as the handle of a deleted font, which is why the Font list uses it as its live handle of
    // another kind.
    int32_t picture = 0, canvas = 0, picture2 = 0, canvas2 = 0;
    // A stream at position 2 of 8 bytes and a closed one; banks 1 and 3 live, 2 released; one
    // machine in state "idle". No sound device is needed: no sound is open.
    int32_t stream = 0, closedStream = 0, bank = 0, otherBank = 0, deletedBank = 0, machine = 0;
    // deletedImage is 2 and liveFont is 5. Image slot 5 has been emptied as well, so passing the
    // live font as an image reaches a hole in the middle of the registry and not a place past its
    // end.
    int32_t deletedImage = 0, deletedFont = 0, liveFont = 0;
    // The highest handles given out, 6 for images and 5 for fonts, so end + 1 is the first value
    // that was never handed out.
    int32_t imageEnd = 0, fontEnd = 0;
    uint32_t baseWidth = 0, liveFontWidth = 0;
    // The cleared back buffer as it stood at the end of the set-up. ChangedState compares the
    // whole screen with it after every call, so a row that draws on purpose has to clear the
    // screen again before it returns.
    std::vector<uint32_t> screen;
    // The source for WriteImagePixels: 64 * 64 * 4 = 16384 bytes, more than the 32 x 32 canvas
    // takes at four bytes a pixel (4096), so a handle wrongly taken for a live picture does not
    // make the test itself read past its buffer.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 64 * 4, 0x7F);
    // The 3D scene, with its holes placed so that the live terrain names an emptied entity slot
    // and the live cube an emptied terrain slot:
    //   entities 1 camera, 2 deleted, 3 cube, 4 spot light, 5 deleted, 6 sphere child of the cube
    //   terrains 1 deleted, 2 height field, 3 deleted
    int32_t camera = 0, cube = 0, light = 0, sphere = 0, deletedEntity = 0, entityEnd = 0;
    // 2, 1 and 3 after BuildScene. The live terrain's 2 is also the first deleted entity's handle,
    // and the cube's 3 is also the second deleted terrain's.
    int32_t terrain = 0, deletedTerrain = 0, terrainEnd = 0;
    float terrainHeight = 0.0f;
    // The centre pixel of the two immediate draws without a texture.
    uint32_t untexturedPrimitives = 0, untexturedBillboard = 0;
};
// Shared by all tests of the suite and filled once in SetUpTestSuite. Rows() copies some members
// while it builds the table and other rows read w when they are called, so the table may be built
// only after the set-up has finished.
World w;
// Created before the display mode is set and deleted after it is torn down, because the set-up and
// the rows open their files by bare names such as "picture.tga".
TempWorkingFolder* folder = nullptr;

constexpr uint32_t kBackground = 0xFF102030;
// ChangedState reads canvas pixel (1, 1) back and expects this whole value, alpha byte included.
// The rows write 0xFFFFFFFF there, so a write that reaches the canvas by mistake cannot look like
// the original colour.
constexpr uint32_t kCanvasColour = 0xFF00C000;

// Covers the whole 32 x 32 canvas and then gives drawing back to the back buffer. Without the last
// step everything drawn later would land on the canvas, and ChangedState would report a moved draw
// target for every row. The draw colour stays at kCanvasColour.
void PaintCanvas(int32_t canvas) {
    SetDrawTarget(canvas);
    SetDrawColorARGB(kCanvasColour);
    DrawRectangle(0, 0, 32, 32, 1);
    SetDrawTarget(BackBufferHandle());
}

// 0 when the getter wrote the zero vector into its out argument and returned that argument.
int64_t ZeroVectorOrNot(D3DXVECTOR3* (*get)(D3DXVECTOR3*, int32_t), int32_t h) {
    // Filled with 7s so that a getter which returns early without writing gives 1 and is not
    // mistaken for one that wrote zeros.
    D3DXVECTOR3 out(7.0f, 7.0f, 7.0f);
    // A getter that returns some other pointer gives 2, which differs from the failure value 0
    // just as 1 does but tells the two mistakes apart in the test's output.
    if (get(&out, h) != &out) return 2;
    return int64_t{out.x != 0.0f || out.y != 0.0f || out.z != 0.0f};
}

// The centre pixel of what a draw leaves on a cleared screen; the screen is cleared again after.
uint32_t CentrePixelOf(const std::function<void()>& draw) {
    ClearScreen();
    draw();
    // The middle of the 320 x 240 mode the suite runs in, where the origin of the scene appears
    // because the camera stands at (0, 0, -10). A suite with another size needs another point
    // here.
    const uint32_t pixel = ReadBackBuffer().At(160, 120);
    // The screen must be back to the plain background before ChangedState compares it with
    // w.screen; otherwise the two drawing rows would be reported for their own picture.
    ClearScreen();
    return pixel;
}

// 1 when a new mesh has a parent, 0 when it has none; the mesh is deleted again.
int64_t MadeWithParent(int32_t mesh) {
    const Entity* made = FindEntity(mesh);
    // -1 is neither of the two normal answers, so a creator that returns no entity at all fails
    // its row. This matters for LoadMeshModel, whose file "absent.x" the set-up does not create:
    // the row still demands an entity, and one without a parent.
    if (!made) return -1;
    // The parent is read before DeleteEntity, because made points into the entity that is about to
    // go.
    const int64_t linked = made->parent != nullptr;
    // A mesh left behind would fill one of the emptied entity slots or lengthen the registry, and
    // SceneFacts reports both as a change.
    DeleteEntity(mesh);
    return linked;
}

// A 4 x 4 square at the origin, both windings, in front of the camera.
void DrawSquare(int32_t image) {
    // The index carries the position: corners 2 and 3 are on the right, and odd corners are at the
    // top. The texture coordinates below are worked out from the index by that rule.
    static const D3DXVECTOR3 corners[4] = {{-2, -2, 0}, {-2, 2, 0}, {2, -2, 0}, {2, 2, 0}};
    // Two triangles, 0-1-2 and 2-1-3, followed by the same two in reverse order. One of the two
    // sets faces the camera whichever way the device culls, so the square is visible in any case.
    static const int order[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
    D3DXVECTOR3 positions[12], normals[12];
    float uv[24];
    for (int i = 0; i < 12; ++i) {
        positions[i] = corners[order[i]];
        normals[i] = D3DXVECTOR3(0, 0, -1);
        // Corner 3, for example, is (2, 2, 0) and gets u = 1, v = 0; corner 0 is (-2, -2, 0) and
        // gets u = 0, v = 1. The picture therefore stands upright with its first line at the top.
        uv[2 * i] = order[i] >= 2 ? 1.0f : 0.0f;
        uv[2 * i + 1] = order[i] % 2 ? 0.0f : 1.0f;
    }
    // The 12 vertices make 4 triangles, as a triangle list takes three for each. The two counts
    // have to be changed together with the order table above.
    DrawPrimitivesAt(0, 0, 0, positions, normals, uv, D3DPT_TRIANGLELIST, 12, 4, image, 0);
}

// ImageBoxesOverlap and friends are set up so that a live handle in the bad one's place would
// overlap: a wrongly accepted handle shows as a true result.
std::vector<HandleRow> Rows() {
    // Copied into the lambdas that need a second, valid handle. The canvas (3) serves for locks
    // and box tests; the picture (1) serves for ImagePixelsOverlap, where it is also the row's own
    // live handle.
    const int32_t c = w.canvas, p = w.picture;
    const int32_t back = BackBufferHandle();
    std::vector<HandleRow> rows = {
        {"DuplicateImage", "image", Kind::Image,
         [](int32_t h) {
             const int32_t copy = DuplicateImage(h);
             // With a live handle the copy is real and has to be deleted again, or it would remain
             // in the image registry whose size and holes ChangedState checks. The handle number
             // is still returned afterwards, as a value that differs from 0.
             if (copy != 0) DeleteImage(copy);
             return copy;
         },
         0},
        {"DeleteImage", "image", Kind::Image, [](int32_t h) { return DeleteImage(h), 0; }, {}},
        {"GetImageWidth", "image", Kind::Image, [](int32_t h) { return GetImageWidth(h); }, 0},
        {"GetImageHeight", "image", Kind::Image, [](int32_t h) { return GetImageHeight(h); }, 0},
        {"SetImageSize",
         "image",
         Kind::Image,
         [](int32_t h) { return SetImageSize(h, 9, 9), 0; },
         {}},
        {"ScaleImageSize",
         "image",
         Kind::Image,
         [](int32_t h) { return ScaleImageSize(h, 2.0f, 3.0f), 0; },
         {}},
        {"SetImageHandle",
         "image",
         Kind::Image,
         [](int32_t h) { return SetImageHandle(h, 1, 2), 0; },
         {}},
        {"CentreImageHandle",
         "image",
         Kind::Image,
         [](int32_t h) { return CentreImageHandle(h), 0; },
         {}},
        {"GetImageHandleX", "image", Kind::Image, [](int32_t h) { return GetImageHandleX(h); }, 0},
        {"GetImageHandleY", "image", Kind::Image, [](int32_t h) { return GetImageHandleY(h); }, 0},
        {"SetImageTint",
         "image",
         Kind::Image,
         [](int32_t h) { return SetImageTint(h, 1, 2, 3), 0; },
         {}},
        {"SetImageAlpha",
         "image",
         Kind::Image,
         [](int32_t h) { return SetImageAlpha(h, 5), 0; },
         {}},
        // The back- and front-buffer handles pass through by design; every other bad value gives 0.
        {"SelectImageFrame", "image", Kind::Image,
         [](int32_t h) {
             // For -1 the expected answer is -1 itself, while the row has a single failure value
             // for all handles. The comparison maps it: getting -1 back gives 0, and anything else
             // gives 1 and fails.
             return h == -1 ? int64_t{SelectImageFrame(h, 0) != -1} : SelectImageFrame(h, 0);
         },
         0},
        {"DrawImageFrame",
         "image",
         Kind::Image,
         [](int32_t h) { return DrawImageFrame(h, 10, 10, 0), 0; },
         {}},
        {"DrawImageFrameOpaque",
         "image",
         Kind::Image,
         [](int32_t h) { return DrawImageFrameOpaque(h, 10, 10, 0), 0; },
         {}},
        {"DrawImageRegion",
         "image",
         Kind::Image,
         [](int32_t h) { return DrawImageRegion(h, 10, 10, 0, 0, 8, 8, 0), 0; },
         {}},
        {"DrawImageRegionOpaque",
         "image",
         Kind::Image,
         [](int32_t h) { return DrawImageRegionOpaque(h, 10, 10, 0, 0, 8, 8, 0), 0; },
         {}},
        {"TileImageFrame",
         "image",
         Kind::Image,
         [](int32_t h) { return TileImageFrame(h, 0, 0, 0), 0; },
         {}},
        {"TileImageFrameOpaque",
         "image",
         Kind::Image,
         [](int32_t h) { return TileImageFrameOpaque(h, 0, 0, 0), 0; },
         {}},
        {"DrawImageWrapped",
         "image",
         Kind::Image,
         [](int32_t h) { return DrawImageWrapped(h, 10, 10, 3, 3, 0), 0; },
         {}},
        {"ImageBoxesOverlap", "image1", Kind::Image,
         [c](int32_t h) { return int64_t{ImageBoxesOverlap(h, 0, 0, c, 0, 0)}; }, 0},
        {"ImageBoxesOverlap", "image2", Kind::Image,
         [c](int32_t h) { return int64_t{ImageBoxesOverlap(c, 0, 0, h, 0, 0)}; }, 0},
        {"ImageBoxOverlapsRect", "image", Kind::Image,
         [](int32_t h) { return int64_t{ImageBoxOverlapsRect(h, 0, 0, 0, 0, 8, 8)}; }, 0},
        {"ImagePixelsOverlap", "image1", Kind::Image,
         [p](int32_t h) { return int64_t{ImagePixelsOverlap(h, 0, 0, 0, p, 0, 0, 0)}; }, 0, p},
        {"ImagePixelsOverlap", "image2", Kind::Image,
         [p](int32_t h) { return int64_t{ImagePixelsOverlap(p, 0, 0, 0, h, 0, 0, 0)}; }, 0, p},
        {"SetDrawTarget",
         "buffer",
         Kind::Buffer,
         [](int32_t h) { return SetDrawTarget(h), 0; },
         {}},
        {"LoadFileIntoBuffer",
         "buffer",
         Kind::Buffer,
         [](int32_t h) { return LoadFileIntoBuffer(h, "picture.tga"), 0; },
         {}},
        {"SaveBufferToFile",
         "buffer",
         Kind::Buffer,
         [](int32_t h) { return SaveBufferToFile(h, "written.png"), 0; },
         {}},
        {"SaveImageFrame",
         "image",
         Kind::Image,
         [](int32_t h) { return SaveImageFrame(h, "written.png", 0), 0; },
         {}},
        {"LockDrawBuffer", "buffer", Kind::Buffer,
         [](int32_t h) {
             // Any negative result counts as a refusal and is folded into -1, so the row does not
             // depend on which error code comes back. A lock that succeeds is released at once,
             // since a buffer left locked would disturb the rows after it.
             const int32_t hr = LockDrawBuffer(h);
             if (hr >= 0) UnlockDrawBuffer(h);
             return int64_t{hr < 0 ? -1 : 0};
         },
         -1},
        {"UnlockDrawBuffer",
         "buffer",
         Kind::Buffer,
         [c](int32_t h) {
             // The canvas is locked around the call, so the bad handle is given to
             // UnlockDrawBuffer while a lock is really held. The last line then ends the canvas's
             // own lock.
             LockDrawBuffer(c);
             UnlockDrawBuffer(h);
             UnlockDrawBuffer(c);
             return 0;
         },
         {}},
        {"ReadLockedPixel", "buffer", Kind::Buffer,
         [c](int32_t h) {
             // The canvas is the locked buffer whichever handle is tried. A bad handle must then
             // read 0, although a pixel of kCanvasColour lies ready in the lock; with the live
             // canvas the same call reads that colour, which gives the different answer the live
             // test needs.
             LockDrawBuffer(h == c ? h : c);
             const uint32_t v = ReadLockedPixel(1, 1, h);
             UnlockDrawBuffer(h == c ? h : c);
             return int64_t{v};
         },
         0},
        {"WriteLockedPixel",
         "buffer",
         Kind::Buffer,
         [c](int32_t h) {
             LockDrawBuffer(c);
             // White goes to (1, 1), the very pixel ChangedState reads. If the call ignored its
             // handle and wrote to whatever buffer is locked, the canvas would no longer show
             // kCanvasColour there.
             WriteLockedPixel(1, 1, 0xFFFFFFFF, h);
             UnlockDrawBuffer(c);
             return 0;
         },
         {}},
        {"ReadBufferPixel", "buffer", Kind::Buffer,
         [](int32_t h) { return int64_t{ReadBufferPixel(1, 1, h)}; }, 0},
        {"WriteImagePixels",
         "image",
         Kind::Image,
         [](int32_t h) { return WriteImagePixels(h, w.pixels.data(), 0), 0; },
         {}},
        {"PutPixelColor",
         "buffer",
         Kind::Buffer,
         [](int32_t h) { return PutPixelColor(5, 5, 0xFFFFFFFF, h), 0; },
         {}},
        {"TransferPixel",
         "source",
         Kind::Buffer,
         [back](int32_t h) { return TransferPixel(1, 1, h, 5, 5, back), 0; },
         {}},
        {"TransferPixel",
         "target",
         Kind::Buffer,
         [c](int32_t h) { return TransferPixel(1, 1, c, 5, 5, h), 0; },
         {}},
        {"TransferPixelLocked",
         "source",
         Kind::Buffer,
         [c](int32_t h) {
             // The target is a live, locked buffer, so the source handle is the one thing wrong
             // with the call.
             LockDrawBuffer(c);
             TransferPixelLocked(1, 1, h, 2, 2, c);
             UnlockDrawBuffer(c);
             return 0;
         },
         {}},
        {"TransferPixelLocked",
         "target",
         Kind::Buffer,
         [c](int32_t h) {
             // The mirror of the row before: a live, locked source and a bad target.
             LockDrawBuffer(c);
             TransferPixelLocked(1, 1, c, 2, 2, h);
             UnlockDrawBuffer(c);
             return 0;
         },
         {}},
        {"BlitBufferRect",
         "source",
         Kind::Buffer,
         [back](int32_t h) { return BlitBufferRect(0, 0, 16, 16, 10, 10, h, back), 0; },
         {}},
        {"BlitBufferRect",
         "target",
         Kind::Buffer,
         [c](int32_t h) { return BlitBufferRect(0, 0, 16, 16, 10, 10, c, h), 0; },
         {}},
        {"GrabBufferIntoImage",
         "image",
         Kind::Image,
         [](int32_t h) { return GrabBufferIntoImage(h, 0, 0, 0), 0; },
         {}},
        {"SelectFont", "font", Kind::Font, [](int32_t h) { return (SelectFont)(h), 0; }, {}},
        {"DeleteFont", "font", Kind::Font, [](int32_t h) { return (DeleteFont)(h), 0; }, {}},
        {"NetPlayerName", "slot", Kind::PlayerSlot,
         [](int32_t h) { return NetPlayerName(h).Length(); }, 0},
        {"NetPlayerAddress", "slot", Kind::PlayerSlot,
         [](int32_t h) { return NetPlayerAddress(h).Length(); }, 0},
        {"NetPlayerTextCount", "slot", Kind::PlayerSlot,
         [](int32_t h) { return NetPlayerTextCount(h); }, 0},
        {"NetPlayerText", "slot", Kind::PlayerSlot,
         [](int32_t h) { return NetPlayerText(h, 0).Length(); }, 0},
        {"NetPlayerVectorCount", "slot", Kind::PlayerSlot,
         [](int32_t h) { return NetPlayerVectorCount(h); }, 0},
        {"NetPlayerVector", "slot", Kind::PlayerSlot,
         [](int32_t h) {
             const NetVector v = NetPlayerVector(h, 0);
             // The failure value of this function is the vector (-1, -1, -1), not zero. The result
             // is 0 when all three parts are -1, and 1 when one of them is not.
             return int64_t{!(v.x == -1.0f && v.y == -1.0f && v.z == -1.0f)};
         },
         0},
        {"NetPlayerBlockCount", "slot", Kind::PlayerSlot,
         [](int32_t h) { return NetPlayerBlockCount(h); }, 0},
        {"NetPlayerBlock", "slot", Kind::PlayerSlot,
         [](int32_t h) {
             const NetBlock b = NetPlayerBlock(h, 0);
             // Adds up the bytes so that an empty block gives 0. A block made of zero bytes gives
             // 0 as well, so the row proves that no data came back and not that the length is 0.
             int64_t sum = 0;
             for (uint8_t byte : b.bytes)
                 sum += byte;
             return sum;
         },
         0},
        {"NetPlayerData", "slot", Kind::PlayerSlot,
         [](int32_t h) { return int64_t{NetPlayerData(h) != nullptr}; }, 0},
        {"NetPlayerDataSize", "slot", Kind::PlayerSlot,
         [](int32_t h) { return NetPlayerDataSize(h); }, 0},
        {"SendNetTextTo",
         "slot",
         Kind::PlayerSlot,
         [](int32_t h) { return SendNetTextTo(h, "x"), 0; },
         {}},
        {"CloseStream", "stream", Kind::Stream, [](int32_t h) { return CloseStream(h), 0; }, {}},
        {"StreamPosition", "stream", Kind::Stream, [](int32_t h) { return StreamPosition(h); }, 0},
        {"StreamSize", "stream", Kind::Stream, [](int32_t h) { return StreamSize(h); }, 0},
        {"SeekStream", "stream", Kind::Stream, [](int32_t h) { return SeekStream(h, 1); }, 0},
        {"StreamAtEnd", "stream", Kind::Stream, [](int32_t h) { return int64_t{StreamAtEnd(h)}; },
         0},
        {"StreamRemaining", "stream", Kind::Stream, [](int32_t h) { return StreamRemaining(h); },
         0},
        {"StreamPath", "stream", Kind::Stream, [](int32_t h) { return StreamPath(h).Length(); }, 0},
        {"ReadStreamByte", "stream", Kind::Stream, [](int32_t h) { return ReadStreamByte(h); }, 0},
        {"ReadStreamShort", "stream", Kind::Stream, [](int32_t h) { return ReadStreamShort(h); },
         0},
        {"ReadStreamInt", "stream", Kind::Stream, [](int32_t h) { return ReadStreamInt(h); }, 0},
        {"ReadStreamFloat", "stream", Kind::Stream,
         [](int32_t h) { return int64_t{ReadStreamFloat(h) != 0.0f}; }, 0},
        {"ReadStreamString", "stream", Kind::Stream,
         [](int32_t h) { return ReadStreamString(h).Length(); }, 0},
        {"ReadStreamLine", "stream", Kind::Stream,
         [](int32_t h) { return ReadStreamLine(h).Length(); }, 0},
        {"ReadStreamBytes", "stream", Kind::Stream,
         [](int32_t h) {
             uint8_t into[8] = {};
             return ReadStreamBytes(into, h, 0, 4);
         },
         0},
        {"WriteStreamByte",
         "stream",
         Kind::Stream,
         [](int32_t h) { return WriteStreamByte(h, 7), 0; },
         {}},
        {"WriteStreamShort",
         "stream",
         Kind::Stream,
         [](int32_t h) { return WriteStreamShort(h, 7), 0; },
         {}},
        {"WriteStreamInt",
         "stream",
         Kind::Stream,
         [](int32_t h) { return WriteStreamInt(h, 7), 0; },
         {}},
        {"WriteStreamFloat",
         "stream",
         Kind::Stream,
         [](int32_t h) { return WriteStreamFloat(h, 7), 0; },
         {}},
        {"WriteStreamString",
         "stream",
         Kind::Stream,
         [](int32_t h) { return WriteStreamString(h, "x"), 0; },
         {}},
        {"WriteStreamLine",
         "stream",
         Kind::Stream,
         [](int32_t h) { return WriteStreamLine(h, "x"), 0; },
         {}},
        {"WriteStreamBytes",
         "stream",
         Kind::Stream,
         [](int32_t h) { return WriteStreamBytes("abcd", h, 0, 4), 0; },
         {}},
        {"WriteBankToStream",
         "bank",
         Kind::Bank,
         [](int32_t h) { return WriteBankToStream(h, w.stream, 0, 4), 0; },
         {}},
        {"WriteBankToStream",
         "stream",
         Kind::Stream,
         [](int32_t h) { return WriteBankToStream(w.bank, h, 0, 4), 0; },
         {}},
        {"ReadBankFromStream", "bank", Kind::Bank,
         [](int32_t h) { return ReadBankFromStream(h, w.stream, 0, 4); }, 0},
        {"ReadBankFromStream", "stream", Kind::Stream,
         [](int32_t h) { return ReadBankFromStream(w.bank, h, 0, 4); }, 0},
        {"ReleaseBank", "bank", Kind::Bank, [](int32_t h) { return ReleaseBank(h), 0; }, {}},
        {"GetBankLength", "bank", Kind::Bank, [](int32_t h) { return GetBankLength(h); }, 0},
        {"ChangeBankLength",
         "bank",
         Kind::Bank,
         [](int32_t h) { return ChangeBankLength(h, 4), 0; },
         {}},
        {"CopyBankBytes",
         "sourceBank",
         Kind::Bank,
         [](int32_t h) { return CopyBankBytes(h, 0, w.bank, 0, 4), 0; },
         {}},
        {"CopyBankBytes",
         "destinationBank",
         Kind::Bank,
         [](int32_t h) { return CopyBankBytes(w.bank, 0, h, 0, 4), 0; },
         {}},
        {"ReadBankByte", "bank", Kind::Bank, [](int32_t h) { return ReadBankByte(h, 0); }, 0},
        {"ReadBankShort", "bank", Kind::Bank, [](int32_t h) { return ReadBankShort(h, 0); }, 0},
        {"ReadBankInt", "bank", Kind::Bank, [](int32_t h) { return ReadBankInt(h, 0); }, 0},
        {"ReadBankFloat", "bank", Kind::Bank,
         [](int32_t h) { return int64_t{ReadBankFloat(h, 0) != 0.0f}; }, 0},
        {"WriteBankByte",
         "bank",
         Kind::Bank,
         [](int32_t h) { return WriteBankByte(h, 0, 9), 0; },
         {}},
        {"WriteBankShort",
         "bank",
         Kind::Bank,
         [](int32_t h) { return WriteBankShort(h, 0, 9), 0; },
         {}},
        {"WriteBankInt",
         "bank",
         Kind::Bank,
         [](int32_t h) { return WriteBankInt(h, 0, 9), 0; },
         {}},
        {"WriteBankFloat",
         "bank",
         Kind::Bank,
         [](int32_t h) { return WriteBankFloat(h, 0, 9), 0; },
         {}},
        {"WriteBankBlock",
         "bank",
         Kind::Bank,
         [](int32_t h) { return WriteBankBlock(h, 0, "abcd", 4), 0; },
         {}},
        {"ReadBankBlock", "bank", Kind::Bank,
         [](int32_t h) {
             // The 0xAB pattern shows whether the call touched the caller's buffer. The row gives
             // 0 while the first and last of the four bytes still hold it, so a refused read must
             // leave the buffer alone and must not clear it.
             uint8_t into[4] = {0xAB, 0xAB, 0xAB, 0xAB};
             ReadBankBlock(h, 0, into, 4);
             return int64_t{into[0] != 0xAB || into[3] != 0xAB};
         },
         0},
        {"GetBankAddress", "bank", Kind::Bank,
         [](int32_t h) { return int64_t{GetBankAddress(h) != nullptr}; }, 0},
        {"NextDirectoryEntry", "directory", Kind::Stream,
         [](int32_t h) { return NextDirectoryEntry(h).Length(); }, 0},
        {"CloseDirectory",
         "directory",
         Kind::Stream,
         [](int32_t h) { return CloseDirectory(h), 0; },
         {}},
        {"AddMachineState",
         "machine",
         Kind::Machine,
         [](int32_t h) { return AddMachineState(h, "busy", 2), 0; },
         {}},
        {"AddMachineTransition",
         "machine",
         Kind::Machine,
         [](int32_t h) { return AddMachineTransition(h, "idle", 1, "busy"), 0; },
         {}},
        {"GetMachineState", "machine", Kind::Machine,
         [](int32_t h) { return GetMachineState(h).Length(); }, 0},
        {"SetMachineState",
         "machine",
         Kind::Machine,
         [](int32_t h) { return SetMachineState(h, "busy"), 0; },
         {}},
        {"StepMachine", "machine", Kind::Machine,
         [](int32_t h) { return StepMachine(h, 1).Length(); }, 0},
        {"ReleaseSound", "sound", Kind::Sound, [](int32_t h) { return ReleaseSound(h), 0; }, {}},
        {"StartSound", "sound", Kind::Sound, [](int32_t h) { return StartSound(h); }, 0},
        {"MarkSoundLooping",
         "sound",
         Kind::Sound,
         [](int32_t h) { return MarkSoundLooping(h), 0; },
         {}},
        {"SetSoundFrequency",
         "sound",
         Kind::Sound,
         [](int32_t h) { return SetSoundFrequency(h, 11025), 0; },
         {}},
        {"SetSoundVolume",
         "sound",
         Kind::Sound,
         [](int32_t h) { return SetSoundVolume(h, 0.5f), 0; },
         {}},
        {"SetSoundPan",
         "sound",
         Kind::Sound,
         [](int32_t h) { return SetSoundPan(h, 0.5f), 0; },
         {}},
        {"HaltChannel", "channel", Kind::Sound, [](int32_t h) { return HaltChannel(h), 0; }, {}},
        {"SuspendChannel",
         "channel",
         Kind::Sound,
         [](int32_t h) { return SuspendChannel(h), 0; },
         {}},
        {"ContinueChannel",
         "channel",
         Kind::Sound,
         [](int32_t h) { return ContinueChannel(h), 0; },
         {}},
        {"IsChannelActive", "channel", Kind::Sound,
         [](int32_t h) { return int64_t{IsChannelActive(h)}; }, 0},
        {"SetChannelFrequency",
         "channel",
         Kind::Sound,
         [](int32_t h) { return SetChannelFrequency(h, 11025), 0; },
         {}},
        {"SetChannelVolume",
         "channel",
         Kind::Sound,
         [](int32_t h) { return SetChannelVolume(h, 0.5f), 0; },
         {}},
        {"SetChannelPan",
         "channel",
         Kind::Sound,
         [](int32_t h) { return SetChannelPan(h, 0.5f), 0; },
         {}},
        // Movies are named by their image's handle: a live image that is no movie must be refused
        // too.
        {"AdvanceMovie", "movie", Kind::Movie, [](int32_t h) { return int64_t{AdvanceMovie(h)}; },
         0},
        {"MovieFrameIndex", "movie", Kind::Movie, [](int32_t h) { return MovieFrameIndex(h); }, 0},
        {"ReleaseMovie", "movie", Kind::Movie, [](int32_t h) { return ReleaseMovie(h), 0; }, {}},
        {"DrawMoviePicture",
         "movie",
         Kind::Image,
         [](int32_t h) { return DrawMoviePicture(h, 10, 10), 0; },
         {}},
        // ---- 3D scene ----
        {"DeleteEntity", "handle", Kind::Entity, [](int32_t h) { return DeleteEntity(h), 0; }, {}},
        {"SetEntityPosition", "handle", Kind::Entity,
         [](int32_t h) { return SetEntityPosition(h, 9, 9, 9), 0; }, {}},
        {"ShiftEntity", "handle", Kind::Entity, [](int32_t h) { return ShiftEntity(h, 1, 1, 1), 0; },
         {}},
        {"AdvanceEntity", "handle", Kind::Entity,
         [](int32_t h) { return AdvanceEntity(h, 1, 1, 1), 0; }, {}},
        {"TurnEntityOwnAxes", "handle", Kind::Entity,
         [](int32_t h) { return TurnEntityOwnAxes(h, 10, 20, 30, 0), 0; }, {}},
        // All three angles 0 would reset a wrongly taken entity's turn.
        {"TurnEntityWorldAxes", "handle", Kind::Entity,
         [](int32_t h) { return TurnEntityWorldAxes(h, 0, 0, 0, 0), 0; }, {}},
        {"AimEntityAt", "handle", Kind::Entity, [](int32_t h) { return AimEntityAt(h, 5, 5, 5), 0; },
         {}},
        {"EnableEntity", "handle", Kind::Entity, [](int32_t h) { return EnableEntity(h), 0; }, {}},
        {"DisableEntity", "handle", Kind::Entity, [](int32_t h) { return DisableEntity(h), 0; }, {}},
        {"GetEntityPositionX", "handle", Kind::Entity,
         [](int32_t h) { return int64_t{GetEntityPositionX(h, 0) != 0.0f}; }, 0},
        {"GetEntityPositionY", "handle", Kind::Entity,
         [](int32_t h) { return int64_t{GetEntityPositionY(h, 1) != 0.0f}; }, 0},
        {"GetEntityPositionZ", "handle", Kind::Entity,
         [](int32_t h) { return int64_t{GetEntityPositionZ(h, 0) != 0.0f}; }, 0},
        {"GetEntityPosition", "handle", Kind::Entity,
         [](int32_t h) {
             // GetEntityPosition has a third argument that ZeroVectorOrNot does not know. The
             // lambda fixes it at 1; it has to stay without captures, since only then does it
             // convert to the plain function pointer the helper takes.
             return ZeroVectorOrNot([](D3DXVECTOR3* out, int32_t e) {
                 return GetEntityPosition(out, e, 1);
             }, h);
         },
         0},
        {"GetEntityPitch", "handle", Kind::Entity,
         [](int32_t h) { return int64_t{GetEntityPitch(h) != 0.0f}; }, 0},
        {"GetEntityYaw", "handle", Kind::Entity,
         [](int32_t h) { return int64_t{GetEntityYaw(h) != 0.0f}; }, 0},
        {"GetEntityRoll", "handle", Kind::Entity,
         [](int32_t h) { return int64_t{GetEntityRoll(h) != 0.0f}; }, 0},
        {"GetEntityRightAxis", "handle", Kind::Entity,
         [](int32_t h) { return ZeroVectorOrNot(GetEntityRightAxis, h); }, 0},
        {"GetEntityUpAxis", "handle", Kind::Entity,
         [](int32_t h) { return ZeroVectorOrNot(GetEntityUpAxis, h); }, 0},
        {"GetEntityForwardAxis", "handle", Kind::Entity,
         [](int32_t h) { return ZeroVectorOrNot(GetEntityForwardAxis, h); }, 0},
        {"GetEntityName", "handle", Kind::Entity,
         [](int32_t h) {
             // The string starts with five characters, so a call that leaves it alone gives 5. To
             // give 0 the function must empty it and also return the address it was given; another
             // address gives -1.
             EngineString out("stale");
             return GetEntityName(&out, h) == &out ? out.Length() : -1;
         },
         0},
        {"SetEntityName", "handle", Kind::Entity,
         [](int32_t h) { return SetEntityName(h, "Renamed"), 0; }, {}},
        {"SetEntityRadius", "handle", Kind::Entity,
         [](int32_t h) { return SetEntityRadius(h, 40.0f), 0; }, {}},
        {"GetEntityRadius", "handle", Kind::Entity,
         [](int32_t h) { return int64_t{GetEntityRadius(h) != 0.0f}; }, 0},
        // Every entity's motion is zero, so a live handle gives the failure value too.
        {"GetEntityMotion", "handle", Kind::Entity,
         [](int32_t h) { return ZeroVectorOrNot(GetEntityMotion, h); }, 0, 0, false},
        {"IsEntityInFrustum", "handle", Kind::Mesh,
         [](int32_t h) { return int64_t{IsEntityInFrustum(h)}; }, 0},
        {"GetEntityViewDepth", "handle", Kind::Mesh,
         [](int32_t h) { return int64_t{GetEntityViewDepth(h) != 0.0f}; }, 0},
        {"SetEntityMatrix", "handle", Kind::Entity,
         [](int32_t h) {
             // Scales by 2 and moves x to 50, a matrix unlike that of any entity in the scene, so
             // taking the handle for a live one changes the frame bytes in EntityFacts.
             D3DMATRIX m = {};
             m._11 = m._22 = m._33 = m._44 = 2.0f;
             m._41 = 50.0f;
             return SetEntityMatrix(h, &m), 0;
         },
         {}},
        // 0 when the out matrix holds the identity.
        {"GetEntityMatrix", "handle", Kind::Entity,
         [](int32_t h) {
             D3DMATRIX out;
             // Filled with a byte pattern first, so an output that was not written, or written in
             // part, cannot equal the identity by chance.
             std::memset(&out, 0x55, sizeof(out));
             if (GetEntityMatrix(&out, h) != &out) return int64_t{2};
             const D3DMATRIX identity = ToDeviceMatrix(IdentityMatrix());
             // A comparison of bytes, stricter than one of numbers: an element of -0.0 where the
             // identity has 0.0 counts as a difference.
             return int64_t{std::memcmp(&out, &identity, sizeof(out)) != 0};
         },
         0},
        // The other handle names the cube, which touches itself and its neighbours.
        {"EntitiesTouch", "handleA", Kind::Entity,
         [](int32_t h) { return int64_t{EntitiesTouch(h, w.cube)}; }, 0},
        {"EntitiesTouch", "handleB", Kind::Entity,
         [](int32_t h) { return int64_t{EntitiesTouch(w.cube, h)}; }, 0},
        {"EntityTouchesSphere", "handle", Kind::Entity,
         [](int32_t h) { return int64_t{EntityTouchesSphere(1, 2, 3, 1, h)}; }, 0},
        {"DuplicateMesh", "handle", Kind::Mesh,
         [](int32_t h) {
             const int32_t copy = DuplicateMesh(h);
             // As with DuplicateImage, a copy made from the live cube is deleted before its handle
             // is returned, so the scene keeps its holes.
             if (copy != 0) DeleteEntity(copy);
             return copy;
         },
         0},
        {"GetEntityKind", "handle", Kind::Entity, [](int32_t h) { return GetEntityKind(h); }, 0},
        // A parent that names no entity gives a mesh without a parent (the new mesh may take the
        // very slot the bad handle names).
        {"NewCubeMesh", "parent", Kind::Parent,
         [](int32_t h) { return MadeWithParent(NewCubeMesh(h)); }, 0},
        {"NewSphereMesh", "parent", Kind::Parent,
         [](int32_t h) { return MadeWithParent(NewSphereMesh(6, h)); }, 0},
        {"LoadMeshModel", "parent", Kind::Parent,
         [](int32_t h) { return MadeWithParent(LoadMeshModel("absent.x", h)); }, 0},
        {"SetMeshTexture", "handle", Kind::Mesh,
         [](int32_t h) { return SetMeshTexture(h, "picture.tga", 0, 0), 0; }, {}},
        {"ScaleMeshVertices", "handle", Kind::Mesh,
         [](int32_t h) { return ScaleMeshVertices(h, 3, 3, 3), 0; }, {}},
        {"SetMeshColour", "handle", Kind::Mesh,
         [](int32_t h) { return SetMeshColour(h, 0.1f, 0.2f, 0.3f), 0; }, {}},
        {"SetMeshAlpha", "handle", Kind::Mesh, [](int32_t h) { return SetMeshAlpha(h, 0.5f), 0; },
         {}},
        {"SetMeshSpecularPower", "handle", Kind::Mesh,
         [](int32_t h) { return SetMeshSpecularPower(h, 8), 0; }, {}},
        {"DrawEntity", "handle", Kind::Mesh, [](int32_t h) { return DrawEntity(h, 1), 0; }, {}},
        {"SetLightColour", "handle", Kind::Light,
         [](int32_t h) { return SetLightColour(h, 10, 20, 30), 0; }, {}},
        {"SetLightReach", "handle", Kind::Light,
         [](int32_t h) { return SetLightReach(h, 3), 0; }, {}},
        {"SetLightCone", "handle", Kind::Light,
         [](int32_t h) { return SetLightCone(h, 0.1f, 0.2f), 0; }, {}},
        {"SetCameraProjection", "camera", Kind::Camera,
         [](int32_t h) { return SetCameraProjection(h, 2, 3, 1, 50), 0; }, {}},
        {"SaveCameraTransforms", "camera", Kind::Camera,
         [](int32_t h) { return SaveCameraTransforms(h), 0; }, {}},
        // The live camera's saved transforms differ from the device's: a wrong restore shows.
        {"RestoreCameraTransforms", "camera", Kind::Camera,
         [](int32_t h) { return RestoreCameraTransforms(h), 0; }, {}},
        {"SetTerrainTextures", "handle", Kind::Terrain,
         [](int32_t h) { return SetTerrainTextures(h, "picture.tga", "picture.tga"), 0; }, {}},
        {"DrawTerrain", "handle", Kind::Terrain, [](int32_t h) { return DrawTerrain(h), 0; }, {}},
        {"TerrainSegmentHit", "handle", Kind::Terrain,
         [](int32_t h) {
             // A vertical segment through the point x = 3.3, z = 4.7, from 100 down to -100. It
             // has to cross the live terrain's surface on the way, so the live handle gives 1 and
             // a handle that names nothing gives 0.
             const D3DXVECTOR3 above(3.3f, 100, 4.7f), below(3.3f, -100, 4.7f);
             return int64_t{TerrainSegmentHit(h, &above, &below)};
         },
         0},
        {"SampleTerrainHeight", "handle", Kind::Terrain,
         [](int32_t h) { return int64_t{SampleTerrainHeight(h, 3, 4) != 0.0f}; }, 0},
        {"DeleteTerrain", "handle", Kind::Terrain, [](int32_t h) { return DeleteTerrain(h), 0; },
         {}},
        // An image handle that names no picture draws untextured.
        {"DrawPrimitivesAt", "image", Kind::Image,
         [](int32_t h) { return int64_t{CentrePixelOf([h] { DrawSquare(h); })}; },
         int64_t{w.untexturedPrimitives}},
        {"DrawBillboard", "image", Kind::Image,
         [](int32_t h) {
             // The failure value is a colour here: the pixel that image 0 gave in BuildScene. The
             // live canvas is a plain green texture, so using it gives another centre pixel.
             return int64_t{CentrePixelOf([h] { DrawBillboard(0, 0, 0, 2, 0xFFFFFFFF, h, 0); })};
         },
         int64_t{w.untexturedBillboard}},
    };
    return rows;
}

// what appears in the failure message next to the number, which by itself would not tell why the
// value is a bad one.
struct BadHandle {
    const char* what;
    int32_t value;
};

// Gives the values that must be refused for one kind. They are computed from World and not written
// as constants where the registry's size decides them: with imageEnd = 6 the first image value
// past the end is 7.
std::vector<BadHandle> BadHandles(Kind kind) {
    switch (kind) {
        case Kind::Image:
        case Kind::Buffer: {
            std::vector<BadHandle> bad = {{"zero", 0},
                                          {"past the end", w.imageEnd + 1},
                                          {"far past the end", INT_MAX},
                                          {"deleted", w.deletedImage},
                                          {"a live font", w.liveFont}};
            // -1 names the back buffer wherever a buffer is expected.
            if (kind == Kind::Image) bad.push_back({"minus one", -1});
            return bad;
        }
        case Kind::Font:
            // The live picture here is 4, and font 4 has been deleted, so the call hits an emptied
            // font slot with a number that is valid elsewhere.
            return {{"zero", 0},
                    {"minus one", -1},
                    {"past the end", w.fontEnd + 1},
                    {"far past the end", INT_MAX},
                    {"deleted", w.deletedFont},
                    {"a live image", w.picture2}};
        case Kind::Stream:
            // 256 entries shared by streams and folder listings.
            return {{"zero", 0},
                    {"minus one", -1},
                    {"past the table", 257},
                    {"far past the end", INT_MAX},
                    {"closed", w.closedStream},
                    {"a live image", w.canvas2}};
        case Kind::Bank:
            // Three banks are allocated in the set-up, so otherBank + 1 is the first number past
            // them, and the bank between the two live ones is the released one.
            return {{"zero", 0},
                    {"minus one", -1},
                    {"past the end", w.otherBank + 1},
                    {"far past the end", INT_MAX},
                    {"released", w.deletedBank},
                    {"a live image", w.canvas2}};
        case Kind::Machine:
            // This list has no deleted entry: the set-up makes a single machine, and none of the
            // rows releases one.
            return {{"zero", 0},
                    {"minus one", -1},
                    {"past the end", w.machine + 1},
                    {"far past the end", INT_MAX},
                    {"a live image", w.canvas2}};
        case Kind::Sound:
            // No sound is open (none is needed): every positive value names nothing.
            return {{"zero", 0},
                    {"minus one", -1},
                    {"past the end", 1},
                    {"far past the end", INT_MAX},
                    {"a live image", w.canvas2}};
        case Kind::Movie:
            return {{"zero", 0},
                    {"minus one", -1},
                    {"past the end", w.imageEnd + 1},
                    {"far past the end", INT_MAX},
                    {"a deleted image", w.deletedImage},
                    {"a live image that is no movie", w.canvas}};
        case Kind::Entity:
        case Kind::Parent:
            // The live terrain is 2, which is the first deleted cube's slot, and deletedEntity is
            // 5, the second. The two entries together try both holes of the entity registry.
            return {{"zero", 0},
                    {"minus one", -1},
                    {"past the end", w.entityEnd + 1},
                    {"far past the end", INT_MAX},
                    {"deleted", w.deletedEntity},
                    {"a live terrain", w.terrain}};
        case Kind::Mesh:
        case Kind::Light:
        case Kind::Camera: {
            // Meshes, lights and cameras share the entity registry. Finding an entity under the
            // handle is therefore not enough for these functions; they must also refuse a live one
            // of the wrong sort, which the entries added below try.
            std::vector<BadHandle> bad = {{"zero", 0},
                                          {"minus one", -1},
                                          {"past the end", w.entityEnd + 1},
                                          {"far past the end", INT_MAX},
                                          {"deleted", w.deletedEntity},
                                          {"a live terrain", w.terrain}};
            if (kind == Kind::Mesh) bad.push_back({"a live light", w.light});
            if (kind == Kind::Light) bad.push_back({"a live mesh", w.cube});
            if (kind == Kind::Camera) {
                bad.push_back({"a live mesh", w.cube});
                bad.push_back({"a live light", w.light});
            }
            return bad;
        }
        case Kind::Terrain:
            // The live mesh is the cube, handle 3, and terrain 3 has been deleted. With
            // deletedTerrain = 1 both holes of the terrain registry are tried.
            return {{"zero", 0},
                    {"minus one", -1},
                    {"past the end", w.terrainEnd + 1},
                    {"far past the end", INT_MAX},
                    {"deleted", w.deletedTerrain},
                    {"a live mesh", w.cube}};
        case Kind::PlayerSlot:
            // No session is open: every slot is empty, and 10 is past the table.
            return {{"empty slot zero", 0},
                    {"minus one", -1},
                    {"past the end", 10},
                    {"far past the end", INT_MAX},
                    {"a live image", w.canvas}};
    }
    // Reached only by a kind without a case above. Its rows would then be tried with no handle at
    // all and pass, so a new Kind needs its own list here.
    return {};
}

std::vector<uint32_t> Screen() {
    return ReadBackBuffer().argb;
}

// The four values that SetImageSize, ScaleImageSize, SetImageHandle and CentreImageHandle could
// alter in a picture, read through the public getters.
struct ImageFacts {
    int32_t width, height, handleX, handleY;
    bool operator==(const ImageFacts& o) const {
        return width == o.width && height == o.height && handleX == o.handleX &&
               handleY == o.handleY;
    }
};

ImageFacts Facts(int32_t image) {
    return {GetImageWidth(image), GetImageHeight(image), GetImageHandleX(image),
            GetImageHandleY(image)};
}

// Appends the object's own memory, so it suits plain values only. For a pointer the address is
// stored and not what it points to, which is enough to notice that an entity got another parent.
template <typename T>
void AddBytes(std::string& to, const T& value) {
    to.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void AddFrame(std::string& to, const EntityFrame& f) {
    AddBytes(to, f.matrix);
    for (const Vec3& v : {f.position, f.previousPosition, f.motion, f.forward, f.up, f.right})
        AddBytes(to, v);
    // The marker shows whether a target is waiting. The target itself is added only in that case,
    // so a leftover value that no longer counts cannot make two equal frames look different.
    to += f.targetPending ? 'T' : '-';
    if (f.targetPending) AddBytes(to, f.target);
}

// Everything a handle-taking 3D call could change in an entity, as bytes.
std::string EntityFacts(int32_t handle) {
    const Entity* e = FindEntity(handle);
    // A fixed text instead of a failure: a live entity that a call deleted then differs from its
    // earlier facts and is reported under its own name.
    if (!e) return "gone";
    // The separator ends the name, whose length varies, before the raw bytes begin.
    std::string facts = std::string(e->name.c_str()) + '|';
    AddFrame(facts, e->frame);
    AddBytes(facts, e->parent);
    AddBytes(facts, e->radius);
    AddBytes(facts, e->enabled);
    AddBytes(facts, e->kind);
    // The Find functions are asked in turn for the details of the special kinds, and the block is
    // entered only for the kind that matches. For the cube this adds the surfaces down to the
    // single vertices, which is where ScaleMeshVertices and SetMeshColour would leave their mark.
    if (const MeshEntity* mesh = FindMesh(handle)) {
        AddBytes(facts, mesh->inFrustum);
        AddBytes(facts, mesh->viewDepth);
        for (const auto& surface : mesh->surfaces) {
            AddBytes(facts, surface->material);
            AddBytes(facts, surface->textures);
            AddBytes(facts, surface->textureModes);
            AddBytes(facts, surface->hasAlpha);
            AddBytes(facts, surface->boundRadius);
            for (const MeshVertex& v : surface->vertices)
                AddBytes(facts, v);
        }
    }
    if (const LightEntity* light = FindLight(handle)) AddBytes(facts, light->light);
    if (const CameraEntity* camera = FindCamera(handle)) {
        AddBytes(facts, camera->cameraWorld);
        AddBytes(facts, camera->savedView);
        AddBytes(facts, camera->savedProjection);
        AddBytes(facts, camera->savedWorld);
        AddBytes(facts, camera->skyHandle);
    }
    return facts;
}

// The scene as a whole, by part: every live entity, the registry's size and holes, the camera
// list and current camera, the light slots, the transparent queue, the device's view and
// projection and the live terrain's heights.
std::map<std::string, std::string> SceneFacts() {
    // Kept by part and not as one string, so ChangedState can name the part that differs.
    std::map<std::string, std::string> facts;
    facts["camera"] = EntityFacts(w.camera);
    facts["cube"] = EntityFacts(w.cube);
    facts["light"] = EntityFacts(w.light);
    facts["sphere"] = EntityFacts(w.sphere);
    const SceneState& scene = Scene();
    AddBytes(facts["entity registry"], scene.entities.IsStarted() ? scene.entities.Count() : -1);
    // deletedEntity is 5 and the terrain's handle is 2, so the two lookups cover both emptied
    // entity slots. The size alone would not show a new entity that settled in one of them.
    facts["entity registry"] += FindEntity(w.deletedEntity) || FindEntity(w.terrain) ? "+" : "-";
    for (size_t i = 0; i < scene.cameras.Size(); ++i)
        AddBytes(facts["camera list"], scene.cameras.At(i));
    // The current camera follows the list in the same part, so both a reordered list and another
    // choice of camera show as a change of "camera list".
    AddBytes(facts["camera list"], CurrentCamera());
    AddBytes(facts["light slots"], scene.lightSlots);
    AddBytes(facts["transparent queue"], scene.transparent.Count());
    D3DMATRIX view, projection;
    D3DDevice()->GetTransform(D3DTS_VIEW, &view);
    D3DDevice()->GetTransform(D3DTS_PROJECTION, &projection);
    AddBytes(facts["view"], view);
    AddBytes(facts["projection"], projection);
    // BuildScene makes sure that the height at (3, 4) is not 0, so a deleted terrain, which gives
    // 0, changes this value. The second point is there to notice changes elsewhere in the field.
    AddBytes(facts["terrain"], SampleTerrainHeight(w.terrain, 3, 4));
    AddBytes(facts["terrain"], SampleTerrainHeight(w.terrain, -50, 70));
    return facts;
}
// Taken once, as the last step of SetUpTestSuite. Anything that alters the scene on purpose has to
// happen before that.
std::map<std::string, std::string> sceneBefore;

// What a call with a bad handle must leave as it was. Empty when all is well.
std::string ChangedState(const std::vector<ImageFacts>& before) {
    std::string changed;
    // The order must be that of the before vector in the test, which is compared index by index.
    const int32_t live[] = {w.picture, w.canvas, w.picture2, w.canvas2};
    for (size_t i = 0; i < 4; ++i)
        if (!(Facts(live[i]) == before[i]))
            changed += " image " + std::to_string(live[i]) + " altered;";
    if (Images()->images.Count() != w.imageEnd) changed += " image registry grew;";
    // Together with the count above this shows that no image was added: handles 2 and 5 (the live
    // font's number) are the two holes a new image could have taken without making the registry
    // longer.
    if (LookupImage(w.deletedImage) || LookupImage(w.liveFont))
        changed += " a deleted slot was filled;";
    if (CurrentDrawTarget() != -1) changed += " draw target moved;";
    if (ReadBufferPixel(1, 1, w.canvas) != kCanvasColour) changed += " canvas pixel changed;";
    // Must run before SelectFont is called below. The width of a fixed word stands for the font in
    // use, so measuring it tells whether the bad handle changed the selection.
    if (MeasureTextWidth("Handles") != w.baseWidth) changed += " current font changed;";
    // The set-up left the stream at position 2 of 8. SeekStream(h, 1) or a read would move the
    // position, and a write would move it too or lengthen the file.
    if (StreamPosition(w.stream) != 2 || StreamSize(w.stream) != 8)
        changed += " live stream moved;";
    if (GetBankLength(w.bank) != 16 || ReadBankInt(w.bank, 0) != 0x11223344 ||
        GetBankLength(w.otherBank) != 16)
        changed += " live bank changed;";
    if (std::string(GetMachineState(w.machine).c_str()) != "idle") changed += " machine moved;";
    (SelectFont)(w.liveFont);
    // Tells a live font that was deleted or replaced, by selecting it and measuring the same word.
    // The default font 1 is selected again afterwards, because the next call's check of the
    // current font starts from it.
    if (MeasureTextWidth("Handles") != w.liveFontWidth) changed += " live font lost;";
    (SelectFont)(1);
    // The rows that save use this one file name. The file is removed after being reported, so the
    // next calls are not blamed for it.
    if (GetFileAttributesA("written.png") != INVALID_FILE_ATTRIBUTES) {
        changed += " a file was written;";
        DeleteFileA("written.png");
    }
    // Walks the parts of the present scene and looks each up in the snapshot; a part that was
    // missing there would compare with an empty string and be reported.
    for (const auto& [part, facts] : SceneFacts())
        if (sceneBefore[part] != facts) changed += " 3D " + part + " changed;";
    if (Screen() != w.screen) changed += " back buffer drawn on;";
    return changed;
}

// A 3D mode: the scene's functions need it, and 2D drawing works in it as well.
class HandleTable : public DisplayModeSuite<320, 240, DisplayKind::ThreeD> {
protected:
    static void SetUpTestSuite() {
        folder = new TempWorkingFolder();
        DisplayModeSuite::SetUpTestSuite();
        // A fatal assertion in the base class returns from that function only, so its outcome has
        // to be asked for here before anything needs the device.
        if (HasFatalFailure()) return;
        // An opaque red picture, kept on disk as well as in memory. The file must exist because
        // rows such as LoadFileIntoBuffer and SetMeshTexture name it: the bad handle, and not an
        // absent file, must be the reason why nothing happens.
        const std::vector<uint8_t> tga = SolidTga(16, 16, 0xFFFF0000);
        std::FILE* file = std::fopen("picture.tga", "wb");
        std::fwrite(tga.data(), 1, tga.size(), file);
        std::fclose(file);
        w.picture = LoadImageMemory(tga.data(), uint32_t(tga.size()));
        // The images are created in a row and get 1 to 6; this one is 2. Both doomed images are
        // deleted only after the last creation, as an earlier hole could be filled by the next new
        // image and the numbers would shift.
        const int32_t doomed = CreateImageFrames(8, 8, 1);
        w.canvas = CreateRenderImage(32, 32);
        w.picture2 = LoadImageMemory(tga.data(), uint32_t(tga.size()));
        const int32_t doomed2 = CreateImageFrames(8, 8, 1);
        w.canvas2 = CreateRenderImage(32, 32);
        // The number is checked because the whole scheme rests on it: live handles of one kind
        // must fall on emptied slots of another.
        ASSERT_EQ(w.canvas2, 6);
        DeleteImage(doomed);
        DeleteImage(doomed2);
        w.deletedImage = doomed;
        w.imageEnd = 6;
        // Handle points other than (0, 0) make the live answers of GetImageHandleX and
        // GetImageHandleY differ from the failure value 0. The live test uses the canvas, with 3
        // and 2.
        SetImageHandle(w.picture, 4, 5);
        SetImageHandle(w.canvas, 3, 2);
        PaintCanvas(w.canvas);
        PaintCanvas(w.canvas2);

        // With the default font at 1 the four loads must give 2 to 5, which the assertion checks
        // by the last one. Deleting the first and third leaves holes at 2 and 4.
        int32_t fonts[4];
        for (int32_t& f : fonts)
            f = LoadFontFace("Arial", 20, 0, 0, 0);
        ASSERT_EQ(fonts[3], 5);
        (DeleteFont)(fonts[0]);
        (DeleteFont)(fonts[2]);
        // SelectFont and DeleteFont are written in parentheses where they are called, because
        // windowsx.h defines function-like macros of these names; such a macro is not expanded
        // when a closing parenthesis follows its name.
        w.deletedFont = fonts[0];
        w.liveFont = fonts[3];
        w.fontEnd = 5;
        (SelectFont)(1);
        w.baseWidth = MeasureTextWidth("Handles");
        (SelectFont)(w.liveFont);
        w.liveFontWidth = MeasureTextWidth("Handles");
        (SelectFont)(1);
        ASSERT_NE(w.baseWidth, w.liveFontWidth) << "the two fonts must be told apart";

        {
            const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            std::FILE* data = std::fopen("live.bin", "wb");
            std::fwrite(bytes, 1, 8, data);
            std::fclose(data);
        }
        w.stream = OpenFileForUpdate("live.bin");
        ASSERT_NE(w.stream, 0);
        // Moves the stream to position 2. Standing away from the start, it also shows a call that
        // wrongly sets the position back to 0.
        ReadStreamShort(w.stream);
        // Opened while the first stream is still open, so it gets an entry of its own, and closing
        // it leaves a handle that was once valid.
        w.closedStream = OpenFileForReading("live.bin");
        ASSERT_NE(w.closedStream, 0);
        CloseStream(w.closedStream);
        w.bank = AllocateBank(16);
        w.deletedBank = AllocateBank(16);
        w.otherBank = AllocateBank(16);
        // Released after the third allocation, so that the hole lies between two live banks and is
        // not filled by the last one.
        ReleaseBank(w.deletedBank);
        WriteBankInt(w.bank, 0, 0x11223344);
        w.machine = CreateStateMachine("idle");
        // The product is 0 as soon as one of the three handles is 0, so one check covers them all.
        ASSERT_NE(w.bank * w.otherBank * w.machine, 0);

        // The clear colour must be set before BuildScene, whose test draws clear the screen and
        // compare the result with this background.
        SetClearColorARGB(kBackground);
        BuildScene();
        ClearScreen();
        // The snapshots come last, when the scene is complete and the screen is cleared. They are
        // what every later call is measured against.
        w.screen = Screen();
        sceneBefore = SceneFacts();
    }

    static void BuildScene() {
        // The creation order fixes the handles: camera 1, doomed cube 2, cube 3, light 4, doomed
        // cube 5, sphere 6. As with the images, the deletions wait until all six exist.
        w.camera = NewCamera();
        const int32_t doomed = NewCubeMesh(0);
        w.cube = NewCubeMesh(0);
        w.light = NewLight(3);
        const int32_t doomed2 = NewCubeMesh(0);
        w.sphere = NewSphereMesh(8, w.cube);
        ASSERT_EQ(w.sphere, 6);
        DeleteEntity(doomed);
        DeleteEntity(doomed2);
        w.deletedEntity = doomed2;
        w.entityEnd = 6;
        SetEntityPosition(w.camera, 0, 0, -10);
        // Three coordinates and, below, three angles that are all other than 0, so the position
        // and angle getters have something to return for the live cube that differs from their
        // failure value. The name serves GetEntityName in the same way.
        SetEntityPosition(w.cube, 1, 2, 3);
        TurnEntityWorldAxes(w.cube, 10, 20, 30, 0);
        SetEntityName(w.cube, "Crate");
        SetMeshTexture(w.cube, "picture.tga", 0, 0);
        SetEntityPosition(w.sphere, 0, 1, 0);
        SetEntityPosition(w.light, 0, 5, -5);

        // Integer division makes the value climb by one every four columns, from 0x40 + 0 = 64 at
        // x = 0 to 64 + 511 / 4 = 191 at x = 511. It fits in a byte and is not 0 anywhere, so the
        // field is neither flat nor at zero height.
        ASSERT_TRUE(WriteBmp("heights.bmp", 512, 512, [](int x, int) { return 0x40u + x / 4; }));
        // The terrains get 1, 2 and 3, with the height field in the middle. Both flat ones are
        // deleted once the third exists, which leaves holes on either side of the live terrain.
        const int32_t doomedTerrain = NewFlatTerrain(16, 0);
        w.terrain = LoadHeightTerrain("heights.bmp", "white", 128, 0.1f);
        const int32_t doomedTerrain2 = NewFlatTerrain(16, 0);
        ASSERT_EQ(doomedTerrain2, 3);
        DeleteTerrain(doomedTerrain);
        DeleteTerrain(doomedTerrain2);
        w.deletedTerrain = doomedTerrain;
        w.terrainEnd = 3;
        ASSERT_EQ(w.terrain, 2);
        // The live terrain names an emptied entity slot and the live cube an emptied terrain slot.
        ASSERT_EQ(FindEntity(w.terrain), nullptr);
        // The cube's handle 3 used as a terrain must find nothing, and the real terrain must give
        // a height. Otherwise the height of 0 expected from bad handles would prove nothing.
        ASSERT_EQ(SampleTerrainHeight(w.cube, 3, 4), 0.0f);
        ASSERT_NE(SampleTerrainHeight(w.terrain, 3, 4), 0.0f);

        // Saved with another projection than the device keeps, so a wrong restore shows.
        SetProjectionRange(2.0f, 900.0f);
        UpdateScene();
        // At this moment the range 2 to 900 is in force; the lines below go back to 1 to 1000. The
        // camera keeps the first projection while the device keeps the second, and SceneFacts
        // records both.
        SaveCameraTransforms(w.camera);
        SetProjectionRange(1.0f, 1000.0f);
        UpdateScene();
        // The view depth is expected to be filled in by the update above. It must not be 0,
        // because the live test tells GetEntityViewDepth's answer for the cube from the failure
        // value 0.
        ASSERT_NE(GetEntityViewDepth(w.cube), 0.0f);

        // Image 0 sets the standard: every other bad image handle must give the same pixel. Rows()
        // copies these two values into the table, and they need the camera and projection set up
        // above.
        w.untexturedPrimitives = CentrePixelOf([] { DrawSquare(0); });
        w.untexturedBillboard = CentrePixelOf([] { DrawBillboard(0, 0, 0, 2, 0xFFFFFFFF, 0, 0); });
        // The background is compared without its alpha byte, as 0x102030, to match pixels read
        // from the back buffer with a zero top byte. If the square did not show, the drawing rows
        // would compare one empty screen with another.
        ASSERT_NE(w.untexturedPrimitives, kBackground & 0xFFFFFFu) << "the square must show";
        ASSERT_NE(w.untexturedBillboard, kBackground & 0xFFFFFFu) << "the billboard must show";
    }
    static void TearDownTestSuite() {
        DisplayModeSuite::TearDownTestSuite();
        delete folder;
    }
};

TEST_F(HandleTable, EveryRowGivesItsFailureValueAndChangesNothing) {
    // Taken before the first call and in the order of the live array in ChangedState: picture,
    // canvas, picture2, canvas2.
    const std::vector<ImageFacts> before = {Facts(w.picture), Facts(w.canvas), Facts(w.picture2),
                                            Facts(w.canvas2)};
    int calls = 0;
    for (const HandleRow& row : Rows()) {
        for (const BadHandle& bad : BadHandles(row.kind)) {
            const int64_t result = row.call(bad.value);
            ++calls;
            const std::string where = std::string(row.function) + "(" + row.parameter + " = " +
                                      bad.what + " " + std::to_string(bad.value) + ")";
            // Rows without a failure value skip this comparison and are judged by ChangedState
            // alone.
            if (row.failure) {
                EXPECT_EQ(result, *row.failure) << where;
            }
            // Checked after each single call and not after each row, so the message names the
            // exact function, parameter and value that caused the change.
            const std::string changed = ChangedState(before);
            EXPECT_EQ(changed, "") << where;
        }
    }
    std::printf("handle table: %zu rows, %d calls with bad handles\n", Rows().size(), calls);
}

// The failure values above mean something only if a live handle gives another answer.
TEST_F(HandleTable, LiveHandlesGiveAnotherAnswer) {
    for (const HandleRow& row : Rows()) {
        // Leaving out rows without a failure value also keeps DeleteImage, DeleteEntity and the
        // other functions without a result from being called with live handles, which would
        // destroy the objects the later rows use.
        if (!row.failure || !row.liveAnswerDiffers) continue;
        // The row's own live handle counts only for Image and Buffer, where 0 means the canvas.
        // For ImagePixelsOverlap it is the picture; the other kinds overwrite it.
        int32_t live = row.live;
        switch (row.kind) {
            case Kind::Image:
            case Kind::Buffer:
                live = live ? live : w.canvas;
                break;
            case Kind::Font:
                live = w.liveFont;
                break;
            case Kind::Entity:
            case Kind::Mesh:
            case Kind::Parent:
                // The cube serves as entity, as mesh and as parent. As a parent it makes
                // MadeWithParent give 1, where a bad handle gives 0.
                live = w.cube;
                break;
            case Kind::Light:
                live = w.light;
                break;
            case Kind::Camera:
                live = w.camera;
                break;
            case Kind::Terrain:
                live = w.terrain;
                break;
            // Player slots, streams, banks, machines, sounds and movies are not checked here;
            // their rows are passed over.
            default:
                continue;
        }
        EXPECT_NE(row.call(live), *row.failure) << row.function << "(" << row.parameter << ")";
    }
}

TEST_F(HandleTable, CoversEveryHandleParameterOfThePublicHeaders) {
    // The working folder is on another drive: a Unix path needs the drive that maps the root.
    std::string dir = std::string(ARDELIX_TESTS_DIR) + "/../include/ardelix/";
    // Wine maps the Unix root to drive Z:, so "/src/tests" becomes "Z:/src/tests". A path that
    // already starts with a drive letter is left as it is.
    if (dir[0] == '/') dir = "Z:" + dir;
    std::set<HandleParameter> declared;
    std::set<std::string> declaredFunctions;
    int headers = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "*.h").c_str(), &found);
    // FindFirstFileA reports failure with INVALID_HANDLE_VALUE and not with a null handle.
    // Stopping here matters, because without any header the declared set would be empty and no
    // function could be reported as missing.
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << dir;
    // The first header was already delivered by FindFirstFileA, so the body runs before the first
    // call of FindNextFileA.
    do {
        ++headers;
        for (const HandleParameter& p :
             ScanHandleParameters(ReadWholeFile<std::string>(dir + found.cFileName))) {
            declared.insert(p);
            declaredFunctions.insert(p.function);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);

    std::set<HandleParameter> covered;
    std::set<std::string> coveredFunctions;
    for (const HandleRow& row : Rows()) {
        // Function and parameter are stored as a pair, so a row for image1 of ImageBoxesOverlap
        // does not cover image2.
        covered.insert({row.function, row.parameter});
        coveredFunctions.insert(row.function);
    }
    std::string missing, stale;
    // The sets are compared in both directions. This one finds a new function, or a new handle
    // parameter of an old one, that has no row yet.
    for (const HandleParameter& p : declared)
        if (!covered.count(p)) missing += " " + p.function + "(" + p.parameter + ")";
    // The other direction finds rows whose function or parameter was renamed or removed in the
    // headers, and misspelt rows too.
    for (const HandleParameter& p : covered)
        if (!declared.count(p)) stale += " " + p.function + "(" + p.parameter + ")";
    EXPECT_EQ(missing, "") << "public functions taking a handle without a row in the table";
    EXPECT_EQ(stale, "") << "rows naming no declared function";
    std::printf("handle table: %zu of %zu handle parameters, %zu of %zu functions, %d headers\n",
                covered.size() - (stale.empty() ? 0 : 1), declared.size(), coveredFunctions.size(),
                declaredFunctions.size(), headers);
}

// The scanner itself: the declaration forms the headers use, and names it must not take.
TEST(HeaderScan, FindsHandleParametersInEveryDeclarationForm) {
    // Each piece tries one form: a doc comment that looks like a parameter list, a name in
    // parentheses, a list that runs over two lines and two handles in one function. The rest must
    // be passed over: an empty list, a pointer named source, and int32_t parameters such as x,
    // frame, sourceOffset and count that are no handles.
    const std::string text =
        "/// doc (int32_t image)\nvoid DrawImageFrame(int32_t image, int32_t x, int32_t frame);\n"
        "void(SelectFont)(int32_t font);\n"
        "bool ImageBoxesOverlap(int32_t image1, int32_t x1,\n    int32_t image2);\n"
        "int32_t GetMouseX();\nvoid CompressBlock(const uint8_t* source, uint32_t n);\n"
        "float GetEntityX(int32_t entity, uint8_t global);\n"
        "void CopyBankBytes(int32_t sourceBank, int32_t sourceOffset, int32_t count);\n"
        "bool EntitiesTouch(int32_t handleA, int32_t handleB);\n";
    const std::vector<HandleParameter> found = ScanHandleParameters(text);
    std::vector<std::string> names;
    for (const HandleParameter& p : found)
        names.push_back(p.function + "/" + p.parameter);
    // The order counts as well: parameters are expected in the order they stand in the text, with
    // both images of ImageBoxesOverlap next to each other. GetMouseX and CompressBlock must not
    // appear at all.
    EXPECT_EQ(names,
              (std::vector<std::string>{"DrawImageFrame/image", "SelectFont/font",
                                        "ImageBoxesOverlap/image1", "ImageBoxesOverlap/image2",
                                        "GetEntityX/entity", "CopyBankBytes/sourceBank",
                                        "EntitiesTouch/handleA", "EntitiesTouch/handleB"}));
}

}  // namespace
