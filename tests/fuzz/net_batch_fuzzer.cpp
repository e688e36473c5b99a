// Feeds arbitrary bytes to the batch reader as a peer's message: it must never read outside them,
// and every entry it delivers must lie inside them (each entry takes at least 8 bytes).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "net/net_batch.h"

namespace {

struct Sink : NetBatchVisitor {
    size_t bytesSeen = 0;
    void OnPing() override {}
    void OnText(const char* text, uint32_t length) override {
        if (length > kNetTextFieldSize) std::abort();
        for (uint32_t i = 0; i < length; ++i)
            bytesSeen += uint8_t(text[i]) != 0;
    }
    void OnVector(float, float, float) override {}
    void OnBlock(const uint8_t* block) override { bytesSeen += block[63]; }
    void OnData(const uint8_t* data, uint32_t length) override {
        if (length) bytesSeen += data[0] + data[length - 1];
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size heap copy, so ASan reports a read even one byte past the message.
    std::unique_ptr<uint8_t[]> message(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(message.get(), data, size);
    Sink sink;
    const uint32_t delivered = ReadNetBatch(message.get(), size, sink);
    if (size_t(delivered) * 8 > size) std::abort();
    return 0;
}
