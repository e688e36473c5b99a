// Feeds arbitrary bytes to the own transport's stream reader as a peer's TCP stream, split into
// pieces at positions taken from the input, and reads every frame's payload field by field the way
// the handshake does: nothing may be read outside the bytes, whatever lengths they announce.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/net_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t piece = size_t(data[0] % 64) + 1;
    NetFrameReader reader;
    size_t frames = 0;
    // Each piece is copied into a buffer of exactly its size, so ASan sees a read past it; all
    // pieces but the last share one length, so two buffers serve the whole stream.
    const std::unique_ptr<uint8_t[]> whole(new uint8_t[piece]);
    const size_t tail = (size - 1) % piece;
    const std::unique_ptr<uint8_t[]> last(new uint8_t[tail > 0 ? tail : 1]);
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        uint8_t* chunk = n == piece ? whole.get() : last.get();
        std::memcpy(chunk, data + at, n);
        reader.Append(chunk, n);
        uint8_t kind;
        std::vector<uint8_t> payload;
        while (reader.Next(&kind, &payload)) {
            ++frames;
            if (payload.size() + 5 > size) std::abort();  // a frame is made of received bytes
            NetFieldReader fields(payload.data(), payload.size());
            uint32_t value = 0;
            std::string text;
            uint8_t guid[16];
            fields.U32(&value);
            fields.Bytes(guid, sizeof guid);
            fields.String(&text, 256);
            if (text.size() > 256) std::abort();
            while (fields.U32(&value) && fields.String(&text, 256)) {}
        }
    }
    if (frames * 5 > size) std::abort();
    return 0;
}
