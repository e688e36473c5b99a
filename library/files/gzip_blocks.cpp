// Gzip memory blocks, done in memory with zlib's deflate and inflate. The bytes are those of the
// gz file functions (gzwrite "wb9" runs the same deflate with a gzip wrapper; reading follows
// gzread: concatenated members, trailing non-gzip bytes ignored, non-gzip data passed through)
// without the two temporary files a file-based conversion would need.
#include "ardelix/files.h"
#include "core/failure_trace.h"
#include "files/gzip_inflate.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// zlib's largest window, plus 16 for the gzip wrapper instead of zlib's own.
constexpr int kGzipWindowBits = 15 + 16;
// The compression the gz file functions use when opened "wb9"; 8 is zlib's default memory level.
constexpr int kGzipLevel = 9;
constexpr int kGzipMemoryLevel = 8;
// Output grows from this size by doubling, so a large result costs few reallocations.
constexpr size_t kFirstOutputSize = 65536;

// malloc'ed block of at least one byte, so an empty result is still a valid pointer.
uint8_t* AllocateBlock(size_t size) {
    return static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
}

bool StartsMember(const uint8_t* data, size_t remaining) {
    return remaining > 1 && data[0] == 0x1F && data[1] == 0x8B;
}

// A growing malloc'ed output buffer with a hard size limit.
struct Output {
    uint8_t* bytes = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    size_t limit = 0;

    // Makes room for more output; false when the limit is reached or memory is short.
    bool Grow() {
        if (capacity >= limit) return false;
        size_t next = capacity < kFirstOutputSize ? kFirstOutputSize : capacity * 2;
        if (next > limit) next = limit;
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(bytes, next));
        if (grown == nullptr) return false;
        bytes = grown;
        capacity = next;
        return true;
    }
};

// Inflates the gzip members at data; false on a damaged or truncated member or past the limit.
bool InflateMembers(const uint8_t* data, size_t size, Output& output) {
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return false;
    size_t offset = 0;
    bool ok = true;
    while (ok && StartsMember(data + offset, size - offset)) {
        inflateReset(&stream);
        stream.next_in = const_cast<Bytef*>(data + offset);
        stream.avail_in = uInt(size - offset);
        int result = Z_OK;
        while (result == Z_OK) {
            if (output.used == output.capacity && !output.Grow()) {
                // Full at the limit: only a member that ends without more output is acceptable.
                uint8_t probe;
                stream.next_out = &probe;
                stream.avail_out = 1;
                result = inflate(&stream, Z_NO_FLUSH);
                if (result != Z_STREAM_END || stream.avail_out == 0) ok = false;
                break;
            }
            stream.next_out = output.bytes + output.used;
            stream.avail_out = uInt(output.capacity - output.used);
            result = inflate(&stream, Z_NO_FLUSH);
            output.used = output.capacity - stream.avail_out;
            if (result == Z_BUF_ERROR && stream.avail_out != 0)
                ok = false;  // input ran out
            else if (result == Z_BUF_ERROR)
                result = Z_OK;
        }
        if (ok && result != Z_STREAM_END) ok = false;
        offset = size - stream.avail_in;
    }
    inflateEnd(&stream);
    return ok;
}

}  // namespace

uint8_t* GzipMemoryBlock(const uint8_t* data, uint32_t size, uint32_t* outSize) {
    constexpr const char* kFunction = "GzipMemoryBlock";
    *outSize = 0;
    z_stream stream{};
    if (deflateInit2(&stream, kGzipLevel, Z_DEFLATED, kGzipWindowBits, kGzipMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        TraceFailure("zlib's deflateInit2 failed", kFunction);
        return nullptr;
    }
    const uLong bound = deflateBound(&stream, size);
    uint8_t* block = AllocateBlock(bound);
    if (block == nullptr) {
        TraceFailure("out of memory", kFunction, std::to_string(bound));
        deflateEnd(&stream);
        return nullptr;
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = size;
    stream.next_out = block;
    stream.avail_out = uInt(bound);
    const int result = deflate(&stream, Z_FINISH);
    const uLong written = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        TraceFailure("zlib's deflate did not finish", kFunction);
        std::free(block);
        return nullptr;
    }
    *outSize = uint32_t(written);
    return block;
}

uint8_t* GunzipMemoryBlockLimited(const uint8_t* data, uint32_t size, uint32_t limit,
                                  uint32_t* outSize) {
    *outSize = 0;
    if (data == nullptr && size > 0) return nullptr;
    if (!StartsMember(data, size)) {
        if (size > limit) return nullptr;
        uint8_t* copy = AllocateBlock(size);
        if (copy != nullptr && size > 0) std::memcpy(copy, data, size);
        if (copy != nullptr) *outSize = size;
        return copy;
    }
    Output output;
    output.limit = limit;
    if (!InflateMembers(data, size, output)) {
        std::free(output.bytes);
        return nullptr;
    }
    if (output.bytes == nullptr) output.bytes = AllocateBlock(0);
    if (output.bytes != nullptr) *outSize = uint32_t(output.used);
    return output.bytes;
}

uint8_t* GunzipMemoryBlock(const uint8_t* data, uint32_t size, uint32_t* outSize) {
    uint8_t* block = GunzipMemoryBlockLimited(data, size, 0xFFFFFFFFu, outSize);
    if (block == nullptr) TraceFailure("damaged gzip data or out of memory", "GunzipMemoryBlock");
    return block;
}
