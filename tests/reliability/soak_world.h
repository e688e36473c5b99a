// The objects the library soak makes and deletes: images, loaded pictures, render images, fonts,
// banks, WAV sounds and 3D entities (cubes, spheres, child cubes, mesh copies, lights, cameras and
// camera sky spheres), each with a mark it is made with and checked by while it lives. One call
// makes or deletes one object and compares the handle with the first empty slot of its registry.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "reliability/soak_slots.h"

enum SoakKind : int32_t {
    kSoakImage = 1,
    kSoakPicture,
    kSoakRenderImage,
    kSoakFont,
    kSoakBank,
    kSoakSound,
    kSoakCube,
    kSoakSphere,
    kSoakChildCube,
    kSoakMeshCopy,
    kSoakLight,
    kSoakCamera,
    kSoakSky,
    kSoakKindEnd
};

struct SoakTally {
    long long made = 0;     // objects created
    long long reused = 0;   // of those, how many took a slot emptied before
    long long deleted = 0;  // objects deleted, by the soak or along with their owner
    long long refused = 0;  // creations the library had to refuse (an eighth light)
};

class SoakWorld {
public:
    // wavPath names a small WAV file the sounds are opened from. The display mode must be entered.
    explicit SoakWorld(std::string wavPath);

    // Makes an object of the kind while fewer than its limit live (and, at random, even then
    // deletes one instead), else deletes a random live one. Failed promises are test failures;
    // returns whether an object was made or deleted.
    bool Step(SoakKind kind, std::mt19937& rng);
    // Every live object still answers with the mark it was made with.
    void CheckAllIntact();
    // Draws with the live objects for one frame: images, text, the scene; starts live sounds.
    void DrawFrame(std::mt19937& rng);
    // Deletes everything the soak made (the default font stays) and checks each one first.
    void DeleteAll();
    // The registry counts the library reports equal the slots the model used, and no registry
    // grew past the most objects that lived in it at once.
    void CheckRegistrySizes() const;

    const SoakTally& Tally() const { return tally; }

private:
    // One registry of the library as the soak expects it.
    struct Model {
        SoakSlots slots;
        size_t mostLive = 0;
    };
    Model& ModelOf(SoakKind kind);
    bool Make(SoakKind kind, std::mt19937& rng);
    void Delete(SoakKind kind, int32_t handle);
    void CheckIntact(int32_t handle, const SoakSlot& slot);
    void CheckGone(SoakKind kind, int32_t handle);
    // Records a new object after checking it took the predicted slot.
    bool Took(Model& model, int32_t expected, int32_t handle, SoakKind kind, uint64_t mark,
              int32_t owner = 0);

    std::string wavPath;
    Model images, fonts, banks, sounds, entities;
    SoakTally tally;
};
