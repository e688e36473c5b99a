// The RIFF layout of an AVI file, checked before Video for Windows parses it: the platform's AVI
// reader trusts the sizes of the chunks inside "hdrl" and writes past its buffers when one of them
// runs beyond its list, and an index chunk that runs beyond the file sends it into endless
// recursion, as does a chunk that claims to end past 2 GiB. Platform-free, bounded by the bytes
// given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Bytes of a file's start that are enough to hold the header lists of any AVI this library
// plays (a few kilobytes in practice; OpenDML index chunks make them larger).
constexpr size_t kAviHeadBytes = size_t{1} << 20;

// True when `head` (the first bytes of a file) starts a RIFF "AVI " form whose "hdrl" list lies
// wholly inside the bytes given, and every chunk and list nested in it lies wholly inside its
// parent.
bool AviHeaderListsFit(const uint8_t* head, size_t size);

// Reads the 8-byte chunk header at a file offset; false when the file has no 8 bytes there.
using AviChunkHeaderReader = std::function<bool(uint64_t offset, uint8_t header[8])>;

// True when no top-level chunk (they follow one another from byte 12) claims to end beyond what
// a 32-bit signed file offset reaches, which the platform's reader wraps into the file, and the
// "idx1" chunk, when the walk reaches one, lies wholly inside a file of fileSize bytes. A chunk
// cut short by the end of the file (a file not completely written) ends the walk.
bool AviTopChunksFit(const AviChunkHeaderReader& read, uint64_t fileSize);
