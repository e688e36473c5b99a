// The soak's makers, checks and deletions for every kind of object. Each object carries a mark
// the library can be asked about later (a draw size, a line height, bank bytes, a playback rate,
// a position), so an object that was freed, overwritten or handed to a second caller shows up as
// a changed answer, not only as a crash.
#include "reliability/soak_world.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <vector>

#include "ardelix/files.h"
#include "ardelix/fonts.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/scene3d.h"
#include "ardelix/sound.h"
#include "files/bank_registry.h"
#include "images/image_record.h"
#include "media/sound_record.h"
#include "media/sound_system.h"
#include "scene3d/scene_records.h"
#include "support/test_pictures.h"

namespace {

// The negative value matches no kind a step can ask for, so Step, which lists handles by kind,
// cannot pick handle 1 for deletion. A listing of all kinds does return it, which is why DeleteAll
// filters it out and CheckIntact returns at once for it.
constexpr int32_t kKeptFont = -1;  // the default font: never deleted, so never checked as gone

const char* KindName(int32_t kind) {
    // Indexed by the kind's number, so the order must follow SoakKind. Entry 0 is blank because
    // kind 0 stands for "all kinds" in SoakSlots::Handles.
    static const char* const names[] = {
        "",     "image",  "picture",    "render image", "font",  "bank",   "sound",
        "cube", "sphere", "child cube", "mesh copy",    "light", "camera", "sky sphere"};
    return kind >= 1 && kind < kSoakKindEnd ? names[kind] : "default font";
}

// Most objects of a kind alive at once: enough to spread handles over many slots, few enough
// that creation and deletion stay balanced.
size_t Limit(SoakKind kind) {
    switch (kind) {
        case kSoakImage:
            return 16;
        case kSoakPicture:
        case kSoakRenderImage:
        case kSoakSound:
            return 12;
        case kSoakFont:
            return 6;
        case kSoakBank:
            return 24;
        case kSoakCube:
            return 10;
        case kSoakChildCube:
            return 8;
        case kSoakLight:
            return 8;  // one more than the seven light slots: the eighth is refused
        case kSoakCamera:
            return 4;
        case kSoakSky:
            return 2;
        default:
            return 6;
    }
}

// Everything but lights and cameras counts as a mesh, sky spheres included, so a sky can be drawn
// by DrawFrame and picked as the source of a mesh copy.
int32_t EntityKindOf(int32_t kind) {
    if (kind == kSoakLight) return EntityKindLight;
    if (kind == kSoakCamera) return EntityKindCamera;
    return EntityKindMesh;
}

// The bytes a bank made with this seed holds: a cheap generator, different for every seed.
std::vector<uint8_t> BankBytes(uint32_t seed, uint32_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed | 1u;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of a generator that wraps at 32 bits repeat
        // after a few steps. The same seed and size give the same bytes again, so a bank's mark
        // needs only those two numbers and no copy of the contents.
        b = uint8_t(state >> 24);
    }
    return bytes;
}

std::vector<uint8_t> ReadBank(int32_t bank) {
    // A negative length is raised to 0 before the cast, which would otherwise turn it into a huge
    // size. An empty result never equals a live bank's expected bytes, since banks are made with
    // at least one byte.
    std::vector<uint8_t> bytes(size_t(std::max(GetBankLength(bank), 0)));
    if (!bytes.empty()) ReadBankBlock(bank, 0, bytes.data(), int32_t(bytes.size()));
    return bytes;
}

// An entity's mark is its local position: three 10-bit whole numbers, exact in a float.
void PlaceEntity(int32_t handle, uint64_t mark) {
    // Ten bits each for x, y and z from the bottom up: mark 3147781 is 5 + 2 * 1024 + 3 * 1048576
    // and places the entity at (5, 2, 3). The two bits above bit 29 are ignored here and in
    // CheckIntact, so a full 32-bit random number can serve as a mark.
    SetEntityPosition(handle, float(mark & 0x3FF), float((mark >> 10) & 0x3FF),
                      float((mark >> 20) & 0x3FF));
}

const std::vector<uint8_t>& Picture() {
    static const std::vector<uint8_t> tga = SolidTga(20, 12, 0xFF8040C0);
    return tga;
}

}  // namespace

SoakWorld::SoakWorld(std::string wav) : wavPath(std::move(wav)) {
    // The default font already holds handle 1. Without this entry the first font made would be
    // predicted as 1 instead of 2. It also counts towards the most objects alive.
    fonts.slots.Took(1, kKeptFont, 0);
    fonts.mostLive = 1;
}

// Kinds that share a handle sequence in the library must share a model: an image can take the slot
// a render image left, so the first empty slot can only be predicted from all of them together.
SoakWorld::Model& SoakWorld::ModelOf(SoakKind kind) {
    switch (kind) {
        case kSoakImage:
        case kSoakPicture:
        case kSoakRenderImage:
            return images;
        case kSoakFont:
            return fonts;
        case kSoakBank:
            return banks;
        case kSoakSound:
            return sounds;
        default:
            return entities;
    }
}

// Returns whether an operation was carried out. False means that nothing was made, as with a
// refused light, a sky without a camera or a copy without a mesh, and the test then draws another
// kind without counting the step.
bool SoakWorld::Step(SoakKind kind, std::mt19937& rng) {
    const std::vector<int32_t> live = ModelOf(kind).slots.Handles(kind);
    // With none alive the step must make one, at the limit it must delete one, and in between a
    // coin decides. With 16 images alive, for example, the next image step is a deletion.
    const bool make = live.empty() || (live.size() < Limit(kind) && rng() % 2 == 0);
    if (make) return Make(kind, rng);
    Delete(kind, live[rng() % live.size()]);
    return true;
}

// Enters a new object in the model only if the library gave it the predicted handle. On a mismatch
// the model stays as it was and the failed expectation ends the test's loop.
bool SoakWorld::Took(Model& model, int32_t expected, int32_t handle, SoakKind kind, uint64_t mark,
                     int32_t owner) {
    EXPECT_EQ(handle, expected) << "a new " << KindName(kind)
                                << " did not take the first free slot";
    if (handle != expected) return false;
    // Asked before the slot is entered: entering it grows the list, after which every handle would
    // look reused.
    tally.reused += model.slots.Reuses(handle) ? 1 : 0;
    ++tally.made;
    model.slots.Took(handle, kind, mark, owner);
    // Counts all kinds in the model, since this peak bounds the size of the whole registry in
    // CheckRegistrySizes.
    model.mostLive = std::max(model.mostLive, model.slots.Handles().size());
    return true;
}

bool SoakWorld::Make(SoakKind kind, std::mt19937& rng) {
    Model& model = ModelOf(kind);
    // Must be read before the library makes the object. The cases below touch the new object only
    // when its handle matches, because a wrong handle could belong to another live object.
    const int32_t expected = model.slots.NextHandle();
    const uint32_t r = rng();
    // Images are given a draw size of their own: that size is their mark.
    auto sized = [&](int32_t h) {
        // Both sides lie in 1 to 300, so each fits its 16 bits and neither is 0, the width
        // CheckGone expects of a deleted image. A size of 200 by 100 gives the mark 200 * 65536 +
        // 100 = 13107300.
        const uint32_t w = 1 + rng() % 300, hgt = 1 + rng() % 300;
        SetImageSize(h, w, hgt);
        return uint64_t(w) << 16 | hgt;
    };
    switch (kind) {
        case kSoakImage: {
            const int32_t h = CreateImageFrames(8 + r % 40, 8 + (r >> 8) % 40, 1 + (r >> 16) % 3);
            return Took(model, expected, h, kind, h == expected ? sized(h) : 0);
        }
        case kSoakPicture: {
            const int32_t h = LoadImageMemory(Picture().data(), uint32_t(Picture().size()));
            return Took(model, expected, h, kind, h == expected ? sized(h) : 0);
        }
        case kSoakRenderImage: {
            const int32_t h = CreateRenderImage(8 + r % 64, 8 + (r >> 8) % 64);
            if (h == expected) {
                SetDrawTarget(h);
                SetDrawColorARGB(0xFF000000u | rng());
                DrawRectangle(0, 0, 4, 4, 1);
                // Drawing goes back to the back buffer at once, or later frames would be drawn
                // into this image.
                SetDrawTarget(BackBufferHandle());
            }
            return Took(model, expected, h, kind, h == expected ? sized(h) : 0);
        }
        case kSoakFont: {
            // The line height is read from the selected font, so the new font is selected just for
            // the reading and handle 1 is put back. DrawFrame counts on the default font being the
            // selected one.
            const int32_t h = LoadFontFace("Arial", 10 + int32_t(r % 20), uint8_t(r >> 8 & 1),
                                           uint8_t(r >> 9 & 1), 0);
            (SelectFont)(h);
            const int32_t lineHeight = GetFontLineHeight();
            (SelectFont)(1);
            EXPECT_GT(lineHeight, 0) << "font " << h;
            return Took(model, expected, h, kind, uint64_t(lineHeight));
        }
        case kSoakBank: {
            const uint32_t size = 1 + r % 4096, seed = rng();
            const int32_t h = AllocateBank(int32_t(size));
            if (!Took(model, expected, h, kind, uint64_t(seed) << 32 | size)) return false;
            // Read before the pattern is written, so bytes left in the memory by an earlier bank
            // would show up here.
            const std::vector<uint8_t> got = ReadBank(h);
            EXPECT_TRUE(got.size() == size &&
                        std::all_of(got.begin(), got.end(), [](uint8_t b) { return b == 0; }))
                << "a new bank of " << size << " bytes is not all zero";
            const std::vector<uint8_t> bytes = BankBytes(seed, size);
            WriteBankBlock(h, 0, bytes.data(), int32_t(size));
            return true;
        }
        case kSoakSound: {
            const int32_t h = OpenSoundFile(wavPath.c_str());
            // Rates run from 8000 to 43999, and the one chosen is read back from the sound buffer
            // in CheckIntact. Volume 0 keeps the sounds silent when DrawFrame starts them.
            const int32_t rate = 8000 + int32_t(r % 36000);
            if (h == expected) {
                SetSoundFrequency(h, rate);
                SetSoundVolume(h, 0.0f);
            }
            return Took(model, expected, h, kind, uint64_t(rate));
        }
        case kSoakLight: {
            // Each device light index always gets the same kind: the platform compiles a
            // lighting shader for every arrangement of light kinds it meets and keeps them all,
            // so kinds drawn at random would grow its memory for a long time.
            int32_t lightSlot = 0;
            // The first free light index has to be found before NewLight fills it. Indexes 0 to 6
            // get kinds 1, 2, 3, 1, 2, 3, 1.
            while (lightSlot < kLightSlotCount && Scene().lightSlots[lightSlot])
                ++lightSlot;
            const int32_t h = NewLight(1 + lightSlot % 3);
            // With every index taken the library must answer 0. The refused light is left out of
            // the model, so it must not use up an entity slot either, or the next predicted handle
            // would be wrong.
            if (lightSlot == kLightSlotCount) {
                EXPECT_EQ(h, 0) << "an eighth light was made";
                ++tally.refused;
                return false;
            }
            if (h == expected) {
                PlaceEntity(h, r);
                EXPECT_EQ(FindLight(h)->lightIndex, lightSlot) << "light " << h;
            }
            return Took(model, expected, h, kind, r);
        }
        case kSoakSky: {
            // The camera the library draws with gets the sky; a sky it had already goes first.
            CameraEntity* camera = CurrentCamera();
            if (!camera) return false;
            if (camera->skyHandle != 0) {
                EXPECT_TRUE(model.slots.Live(camera->skyHandle) &&
                            model.slots.At(camera->skyHandle).owner == camera->handle);
                // The library removes the old sky itself, so no Delete runs for it and the model
                // and the tally are brought up to date here.
                model.slots.Emptied(camera->skyHandle);
                ++tally.deleted;
            }
            // Predicted anew because the old sky's slot is free by now. With slots 1 to 5 full and
            // the old sky in 5, the earlier prediction was 6 and the right one is 5.
            const int32_t skyExpected = model.slots.NextHandle();
            SetCameraSkySphere("", 3 + int32_t(r % 12));
            // A sky has no position mark. Its owner is recorded instead, which CheckIntact
            // compares with the camera's own link and Delete uses to find the sky that goes with a
            // camera.
            return Took(model, skyExpected, camera->skyHandle, kind, 0, camera->handle);
        }
        default:
            break;
    }
    // The other entities: meshes and cameras placed at their mark.
    int32_t h = 0;
    if (kind == kSoakCube) h = NewCubeMesh(0);
    if (kind == kSoakSphere) h = NewSphereMesh(3 + int32_t(r % 20), 0);
    if (kind == kSoakCamera) h = NewCamera();
    if (kind == kSoakChildCube) {
        const std::vector<int32_t> all = model.slots.Handles();
        // Any live entity can be the parent, lights, cameras and skies included. Delete empties no
        // slot for children, so a child cube is expected to outlive its parent with its handle and
        // local position unchanged.
        h = NewCubeMesh(all.empty() ? 0 : all[rng() % all.size()]);
    }
    if (kind == kSoakMeshCopy) {
        std::vector<int32_t> meshes;
        for (int32_t e : model.slots.Handles())
            if (EntityKindOf(model.slots.At(e).kind) == EntityKindMesh) meshes.push_back(e);
        if (meshes.empty()) return false;
        h = DuplicateMesh(meshes[rng() % meshes.size()]);
    }
    if (h == expected) PlaceEntity(h, r);
    return Took(model, expected, h, kind, r);
}

// Asks the library for what the mark records and compares the two. Font checks select handle 1
// again afterwards, so a check leaves the selection as DrawFrame needs it.
void SoakWorld::CheckIntact(int32_t h, const SoakSlot& slot) {
    const uint64_t mark = slot.mark;
    switch (slot.kind) {
        case kKeptFont:
            return;
        case kSoakImage:
        case kSoakPicture:
        case kSoakRenderImage: {
            const ImageRecord* record = LookupImage(h);
            EXPECT_TRUE(record && GetImageWidth(h) == int32_t(mark >> 16) &&
                        GetImageHeight(h) == int32_t(mark & 0xFFFF))
                << KindName(slot.kind) << " " << h << " lost its draw size";
            if (record && slot.kind == kSoakRenderImage) {
                EXPECT_NE(record->renderTarget, nullptr) << "render image " << h;
            }
            return;
        }
        case kSoakFont: {
            (SelectFont)(h);
            EXPECT_EQ(GetFontLineHeight(), int32_t(mark)) << "font " << h;
            (SelectFont)(1);
            return;
        }
        case kSoakBank:
            EXPECT_TRUE(ReadBank(h) == BankBytes(uint32_t(mark >> 32), uint32_t(mark & 0xFFFFFFFF)))
                << "bank " << h << " lost its bytes";
            return;
        case kSoakSound: {
            // The cast gives null for a missing sound as well as for one of another type, so
            // either becomes a failed expectation rather than a crash. The rate starts at 0, which
            // is what the message shows if it could not be read.
            auto* sound = dynamic_cast<BufferSound*>(LookupSound(h));
            DWORD rate = 0;
            EXPECT_TRUE(sound && sound->Buffer() &&
                        SUCCEEDED(sound->Buffer()->GetFrequency(&rate)) && rate == DWORD(mark))
                << "sound " << h << " plays at " << rate << " instead of " << mark;
            return;
        }
        case kSoakSky: {
            const CameraEntity* camera = FindCamera(slot.owner);
            EXPECT_TRUE(GetEntityKind(h) == EntityKindMesh && camera && camera->skyHandle == h)
                << "sky sphere " << h << " of camera " << slot.owner;
            return;
        }
        default:
            break;
    }
    EXPECT_EQ(GetEntityKind(h), EntityKindOf(slot.kind)) << KindName(slot.kind) << " " << h;
    // Exact comparison is right here: whole numbers up to 1023 have no rounding in a float, and
    // the soak never moves an entity after placing it.
    EXPECT_TRUE(GetEntityPositionX(h, 0) == float(mark & 0x3FF) &&
                GetEntityPositionY(h, 0) == float((mark >> 10) & 0x3FF) &&
                GetEntityPositionZ(h, 0) == float((mark >> 20) & 0x3FF))
        << KindName(slot.kind) << " " << h << " moved";
}

// Only meaningful before the next object is made, since that one may take the same handle and
// answer for it.
void SoakWorld::CheckGone(SoakKind kind, int32_t h) {
    switch (kind) {
        case kSoakImage:
        case kSoakPicture:
        case kSoakRenderImage:
            EXPECT_TRUE(LookupImage(h) == nullptr && GetImageWidth(h) == 0) << "image " << h;
            return;
        case kSoakFont:
            return;  // a font handle answers nothing a caller could read
        case kSoakBank:
            EXPECT_EQ(LookupBank(h), nullptr) << "bank " << h;
            return;
        case kSoakSound:
            EXPECT_EQ(StartSound(h), 0) << "sound " << h;
            return;
        default:
            EXPECT_EQ(GetEntityKind(h), 0) << KindName(kind) << " " << h;
            return;
    }
}

void SoakWorld::Delete(SoakKind kind, int32_t h) {
    Model& model = ModelOf(kind);
    // A copy, because emptying the slot below resets it while the owner is still needed for the
    // sky check.
    const SoakSlot slot = model.slots.At(h);
    CheckIntact(h, slot);
    // Each deletion is made twice: the second finds nothing and must change nothing.
    for (int twice = 0; twice < 2; ++twice) {
        switch (kind) {
            case kSoakImage:
            case kSoakPicture:
            case kSoakRenderImage:
                DeleteImage(h);
                break;
            case kSoakFont:
                (DeleteFont)(h);
                break;
            case kSoakBank:
                ReleaseBank(h);
                break;
            case kSoakSound:
                ReleaseSound(h);
                break;
            default:
                DeleteEntity(h);
                break;
        }
    }
    model.slots.Emptied(h);
    ++tally.deleted;
    CheckGone(kind, h);
    if (kind == kSoakSky) {
        // The camera must still exist: deleting a camera takes its sky out of the model too, so a
        // sky still listed has a live owner.
        const CameraEntity* camera = FindCamera(slot.owner);
        EXPECT_TRUE(camera && camera->skyHandle == 0)
            << "camera " << slot.owner << " still names its deleted sky " << h;
    }
    if (kind == kSoakCamera) {
        // Its sky sphere goes with it.
        for (int32_t sky : model.slots.Handles(kSoakSky)) {
            // The library has already deleted this sky together with the camera, so only the model
            // is updated and the handle checked. Emptying slots inside the loop is fine because
            // Handles returns a separate list.
            if (model.slots.At(sky).owner != h) continue;
            model.slots.Emptied(sky);
            ++tally.deleted;
            CheckGone(kSoakSky, sky);
        }
    }
}

void SoakWorld::CheckAllIntact() {
    for (Model* model : {&images, &fonts, &banks, &sounds, &entities})
        for (int32_t h : model->slots.Handles())
            CheckIntact(h, model->slots.At(h));
}

void SoakWorld::DrawFrame(std::mt19937& rng) {
    UpdateScene();
    for (int32_t h : entities.slots.Handles())
        if (EntityKindOf(entities.slots.At(h).kind) == EntityKindMesh && rng() % 4 == 0)
            DrawEntity(h, 0);
    DrawTransparentQueue();
    DrawSkySphere();
    // Corners fall within 0 to 299 by 0 to 219, inside the 320 by 240 mode. Frame 0 exists in
    // every image, as each is made with at least one.
    for (int32_t h : images.slots.Handles())
        DrawImageFrame(h, int32_t(rng() % 300), int32_t(rng() % 220), 0);
    // Only the default font draws: Wine's D3DX keeps about 400 kB of every font that drew text
    // when it is released, which would swamp what the library itself holds.
    SetDrawColorARGB(0xFFFFFFFF);
    DrawTextAt(4, 4, "soak", 0, 0);
    const std::vector<int32_t> live = sounds.slots.Handles();
    if (!live.empty()) {
        const int32_t h = live[rng() % live.size()];
        EXPECT_EQ(StartSound(h), h) << "sound " << h;
    }
}

void SoakWorld::DeleteAll() {
    for (Model* model : {&images, &fonts, &banks, &sounds, &entities}) {
        // The list is built again after each deletion, since deleting a camera can also remove its
        // sky and an older list would still name it. Each pass empties at least one slot, so the
        // loop ends.
        for (;;) {
            std::vector<int32_t> live;
            for (int32_t h : model->slots.Handles())
                if (model->slots.At(h).kind != kKeptFont) live.push_back(h);
            if (live.empty()) break;
            Delete(SoakKind(model->slots.At(live.back()).kind), live.back());
        }
    }
}

// Emptied slots still count, so the comparison holds before or after DeleteAll. Fonts and banks
// are not compared with a library count here; their slots are tied to the library by the predicted
// handles alone.
void SoakWorld::CheckRegistrySizes() const {
    EXPECT_EQ(Images()->images.Count(), images.slots.Count());
    EXPECT_EQ(SoundSlotCount(), sounds.slots.Count());
    EXPECT_EQ(Scene().entities.Count(), entities.slots.Count());
    // A new slot is opened only when all the others are full, so the count cannot pass the peak of
    // live objects. Three made, one deleted and one made again leaves three slots.
    for (const Model* model : {&images, &fonts, &banks, &sounds, &entities})
        EXPECT_LE(size_t(model->slots.Count()), model->mostLive)
            << "a registry grew past the most objects alive in it at once";
}
