/// \file
/// The declarations of \ref packs.

/// \defgroup packs Resource packs
/// Resource packs: the LZ block codec that compresses pack entries, the reader of pack files
/// (versions "1.03" and "2.10"), the one mounted pack and the loaders that build images, fonts,
/// banks, sounds and movies from its entries. Codec and reader are platform-free; the loaders need
/// a display mode.
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

// ---- LZ block codec -------------------------------------------------------------------------

/// Work memory a codec call needs: a 4096-entry position table of 4-byte entries plus room to align
/// the start of the area to 4 bytes. The codec allocates nothing itself.
constexpr uint32_t BlockCodecWorkSize = 16400;
/// A compressed block never exceeds its input by more than this (header and one group of 16 items).
constexpr uint32_t BlockCodecMaxExpansion = 34;

/// What RunBlockCodec does.
enum BlockCodecAction : uint8_t { BlockCompress = 1, BlockDecompress = 2 };

/// Compresses n bytes into one block. destination must hold n + BlockCodecMaxExpansion bytes; the
/// block length goes to *writtenLength. Data that does not shrink is stored (method byte 1).
void CompressBlock(void* work, const uint8_t* source, uint32_t n, uint8_t* destination,
                   uint32_t* writtenLength);

/// Decodes one block into destination, which holds destinationCapacity bytes. Every write is
/// bounded by that capacity: a block that would write past it, ends inside an item or is shorter
/// than its header gives false (destination contents are then unspecified, *writtenLength 0).
bool DecompressBlock(void* work, const uint8_t* block, uint32_t blockLength, uint8_t* destination,
                     uint32_t destinationCapacity, uint32_t* writtenLength);

/// action 1 compresses, 2 decompresses, anything else does nothing (*destinationLength 0, true).
/// For compression destinationCapacity must be at least sourceLength + BlockCodecMaxExpansion.
bool RunBlockCodec(uint8_t action, void* work, const uint8_t* source, uint32_t sourceLength,
                   uint8_t* destination, uint32_t destinationCapacity, uint32_t* destinationLength);

// ---- Pack reader ----------------------------------------------------------------------------

/// One opened pack file. Opaque: only the functions below look inside.
struct ResourcePack;

/// Index value that means every entry, for LoadPackEntry and ReleasePackEntry.
constexpr int32_t AllEntries = 0x7FFFFFFF;

/// True when the file opens and starts with "ZQPK" followed by "1.03" or "2.10".
bool IsPackFile(const char* path);
/// A new pack object for path. A file that cannot be opened, is not a pack or is damaged gives a
/// closed pack: every lookup then returns -1 and every getter null or 0. Never null.
ResourcePack* OpenPack(const char* path);
/// Frees the pack with its names, tables, loaded data and folder tree. Null is ignored.
void ClosePack(ResourcePack* pack);
/// 103 or 210 for an open pack, 0 for a closed one.
int32_t GetPackVersion(const ResourcePack* pack);
/// Number of entries; 0 for a closed pack.
int32_t GetPackEntryCount(const ResourcePack* pack);

/// Index of the entry with this name (case-insensitive; for "2.10" a backslash-separated path
/// whose one leading and one trailing backslash are ignored), its data loaded; -1 if not found or
/// memory runs out.
int32_t FindPackEntry(ResourcePack* pack, const char* name);
/// Loads one entry or AllEntries; returns the argument, or -1 when out of range, closed, memory
/// runs out or a read of the file fails (traced; entries loaded before then stay loaded). An entry
/// whose bytes are damaged stays unloaded (its data reads null).
int32_t LoadPackEntry(ResourcePack* pack, int32_t index);
/// The loaded bytes (a "1.03" entry is loaded first), or null. Owned by the pack.
const uint8_t* GetPackEntryData(ResourcePack* pack, int32_t index);
/// The entry's name, owned by the pack; null when out of range or not known (a "1.03" entry's name
/// is known only once the entry was loaded or found).
const char* GetPackEntryName(const ResourcePack* pack, int32_t index);
/// Decoded size of an entry in bytes; 0 when out of range or not known (for "1.03", as the name).
int32_t GetPackEntrySize(const ResourcePack* pack, int32_t index);
/// Frees loaded bytes of one entry or of AllEntries (see the reader for which names stay known).
void ReleasePackEntry(ResourcePack* pack, int32_t index);

// ---- Mounted pack and loaders ---------------------------------------------------------------
// Each loader finds the entry in the mounted pack, builds the object from its bytes and frees the
// bytes; it returns 0 when nothing is mounted, the entry is missing or its bytes are damaged.

/// Mounts the pack at path unless one is already mounted (the first then stays). A path that is
/// not a readable pack still mounts a closed pack, so loaders return 0 until UnmountPack.
void MountPack(const EngineString& path);
/// Closes the mounted pack; nothing when none is mounted.
void UnmountPack();

/// An image from the named entry of the mounted pack.
int32_t LoadImageFromPack(const EngineString& name);
/// LoadImageFromPack for the entry at index.
int32_t LoadImageFromPackEntry(int32_t index);
/// An image strip (see LoadImageStripFile) from the named entry.
int32_t LoadImageStripFromPack(const EngineString& name, uint32_t frameWidth, uint32_t frameHeight,
                               int32_t firstFrame, uint32_t frameCount);
/// LoadImageStripFromPack for the entry at index.
int32_t LoadImageStripFromPackEntry(int32_t index, uint32_t frameWidth, uint32_t frameHeight,
                                    int32_t firstFrame, uint32_t frameCount);
/// A font described by the named entry of the mounted pack: the entry is text "Face height", e.g.
/// "Arial 14"; the font is neither bold, italic nor underlined.
int32_t LoadFontFromPack(const EngineString& name);
/// LoadFontFromPack for the entry at index.
int32_t LoadFontFromPackEntry(int32_t index);

/// A new bank holding the entry's bytes; its handle, or 0.
int32_t LoadBankFromPack(const EngineString& name);
/// A new bank holding the bytes of entry index; its handle, or 0.
int32_t LoadBankFromPackEntry(int32_t index);
/// A sound opened from the entry (kind by its extension) through a temporary file erased at once.
int32_t LoadSoundFromPack(const EngineString& name);
/// A sound opened from entry index, like LoadSoundFromPack with the entry's own name.
int32_t LoadSoundFromPackEntry(int32_t index);
/// The image handle of a movie played from the entry's bytes in a temporary file, or 0; the file
/// is deleted when the movie is released or at shutdown.
int32_t LoadMovieFromPack(const EngineString& name);
/// The image handle of a movie played from entry index, like LoadMovieFromPack, or 0.
int32_t LoadMovieFromPackEntry(int32_t index);

/// @}
