// The ID3v2 tag an MP3 file may start with, measured before the file reaches the platform's
// player: that player reads the whole declared tag before the frames, and a tag claiming to run
// past the end of the file makes it crash or hang in its own threads. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

// The size of an ID3v2 tag header (and of its optional footer).
constexpr size_t kId3HeaderBytes = 10;

// Bytes an ID3v2 tag at the start of `head` declares it takes (header, body and footer); 0 when
// the bytes do not start with a well-formed tag header.
uint64_t Id3TagLength(const uint8_t* head, size_t size);
