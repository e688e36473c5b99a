// Images and fonts straight from the mounted pack's entries. An entry that is missing or failed to
// decode gives 0 without reaching the object loader; the entry's bytes are freed before returning.
// Failures are traced as the pack loader called, with the entry's name or index.
#include <cstring>
#include <string>

#include "ardelix/fonts.h"
#include "ardelix/packs.h"
#include "images/image_loaders.h"
#include "packs/pack_mount.h"

namespace {

int32_t ImageFrom(const MountedEntry& entry, const char* function, const std::string& subject) {
    if (entry.Data() == nullptr) return 0;
    return LoadPictureMemory(entry.Data(), entry.Size(), function, subject);
}

int32_t StripFrom(const MountedEntry& entry, uint32_t frameWidth, uint32_t frameHeight,
                  int32_t firstFrame, uint32_t frameCount, const char* function,
                  const std::string& subject) {
    if (entry.Data() == nullptr) return 0;
    return LoadPictureStripMemory(entry.Data(), entry.Size(), frameWidth, frameHeight, firstFrame,
                                  frameCount, function, subject);
}

// The entry is text "Face height" (up to its first NUL or its end): the face is everything before
// the first space, the height the decimal number after it. Without a space the face is empty and
// the whole text is the height.
int32_t FontFrom(const MountedEntry& entry) {
    if (entry.Data() == nullptr) return 0;
    const char* bytes = reinterpret_cast<const char*>(entry.Data());
    const void* nul = std::memchr(bytes, 0, entry.Size());
    const int32_t length =
        nul ? int32_t(static_cast<const char*>(nul) - bytes) : int32_t(entry.Size());
    const EngineString text(bytes, length);
    const int32_t space = FindSubstring(text, " ", 0);
    const EngineString face = LeftChars(text, space);
    const int32_t height = ParseInteger(RightChars(text, StringLength(text) - space));
    return LoadFontFace(face, height, 0, 0, 0);
}

}  // namespace

int32_t LoadImageFromPack(const EngineString& name) {
    constexpr const char* kFunction = "LoadImageFromPack";
    return ImageFrom(MountedEntry::ByName(name.c_str(), kFunction), kFunction, name.c_str());
}

int32_t LoadImageFromPackEntry(int32_t index) {
    constexpr const char* kFunction = "LoadImageFromPackEntry";
    return ImageFrom(MountedEntry::ByIndex(index, kFunction), kFunction, std::to_string(index));
}

int32_t LoadImageStripFromPack(const EngineString& name, uint32_t frameWidth, uint32_t frameHeight,
                               int32_t firstFrame, uint32_t frameCount) {
    constexpr const char* kFunction = "LoadImageStripFromPack";
    return StripFrom(MountedEntry::ByName(name.c_str(), kFunction), frameWidth, frameHeight,
                     firstFrame, frameCount, kFunction, name.c_str());
}

int32_t LoadImageStripFromPackEntry(int32_t index, uint32_t frameWidth, uint32_t frameHeight,
                                    int32_t firstFrame, uint32_t frameCount) {
    constexpr const char* kFunction = "LoadImageStripFromPackEntry";
    return StripFrom(MountedEntry::ByIndex(index, kFunction), frameWidth, frameHeight, firstFrame,
                     frameCount, kFunction, std::to_string(index));
}

int32_t LoadFontFromPack(const EngineString& name) {
    return FontFrom(MountedEntry::ByName(name.c_str(), "LoadFontFromPack"));
}

int32_t LoadFontFromPackEntry(int32_t index) {
    return FontFrom(MountedEntry::ByIndex(index, "LoadFontFromPackEntry"));
}
