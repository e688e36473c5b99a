/// \file
/// The declarations of \ref files.

/// \defgroup files Gzip memory blocks
/// Files, banks and folders: whole memory blocks converted to and from the gzip format (RFC 1952),
/// as zlib's gz file functions write and read them.
/// @{
#pragma once

#include <cstdint>

/// Compresses size bytes into a complete gzip stream (deflate level 9), exactly the bytes zlib's
/// gzopen(..., "wb9") writes for them. The block is malloc'ed and belongs to the caller (free());
/// its length goes to *outSize. Null on failure.
uint8_t* GzipMemoryBlock(const uint8_t* data, uint32_t size, uint32_t* outSize);

/// Decompresses size bytes the way zlib's gzread reads a file holding them: one or more gzip
/// members (anything after the last member that is not another member is ignored), or, when the
/// data does not start with the gzip magic, the bytes unchanged. The block is malloc'ed and belongs
/// to the caller. Null when a member is damaged or truncated.
uint8_t* GunzipMemoryBlock(const uint8_t* data, uint32_t size, uint32_t* outSize);

/// @}
