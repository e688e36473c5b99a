// Writer and reader of the batch format. The writer keeps the header current after every append;
// the reader trusts nothing the peer wrote and checks every entry against the bytes received.
#include "net/net_batch.h"

#include <cstring>

namespace {

void PutU32(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void PutFloat(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(at, bits);
}

float GetFloat(const uint8_t* at) {
    uint32_t bits = GetU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

uint8_t* NetBatchWriter::Grow(uint32_t entrySize) {
    if (bytes.empty()) bytes.assign(kNetBatchHeaderSize, 0);
    const size_t at = bytes.size();
    bytes.resize(at + entrySize, 0);
    PutU32(bytes.data(), GetU32(bytes.data()) + 1);
    PutU32(bytes.data() + 4, GetU32(bytes.data() + 4) + entrySize);
    return bytes.data() + at;
}

uint32_t NetBatchWriter::EntryCount() const {
    return bytes.empty() ? 0 : GetU32(bytes.data());
}

void NetBatchWriter::AppendPing() {
    PutU32(Grow(kNetPingEntrySize), NetEntryPing);
}

void NetBatchWriter::AppendText(const char* text) {
    uint8_t* entry = Grow(kNetTextEntrySize);
    PutU32(entry, NetEntryText);
    if (text) std::memcpy(entry + 4, text, strnlen(text, kNetTextFieldSize));
}

void NetBatchWriter::AppendVector(float x, float y, float z) {
    uint8_t* entry = Grow(kNetVectorEntrySize);
    PutU32(entry, NetEntryVector);
    PutFloat(entry + 4, x);
    PutFloat(entry + 8, y);
    PutFloat(entry + 12, z);
}

void NetBatchWriter::AppendBlock(const uint8_t (&block)[kNetBlockSize]) {
    uint8_t* entry = Grow(kNetBlockEntrySize);
    PutU32(entry, NetEntryBlock);
    std::memcpy(entry + 4, block, kNetBlockSize);
}

bool NetBatchWriter::AppendData(const void* data, uint32_t length) {
    // The size field of the header and the entry's own length are 32-bit; the receiver reads n as
    // signed, so anything at or above 2^31 is never written.
    const uint64_t entrySize = uint64_t(kNetDataEntryHeaderSize) + length;
    const uint64_t current = bytes.empty() ? 0 : GetU32(bytes.data() + 4);
    if (length > 0x7FFFFFFFu || current + entrySize > 0x7FFFFFFFu) return false;
    if (length > 0 && data == nullptr) return false;
    uint8_t* entry = Grow(uint32_t(entrySize));
    PutU32(entry, NetEntryData);
    PutU32(entry + 4, length);
    if (length > 0) std::memcpy(entry + 8, data, length);
    return true;
}

uint32_t ReadNetBatch(const uint8_t* bytes, size_t length, NetBatchVisitor& visitor) {
    if (bytes == nullptr || length < kNetBatchHeaderSize) return 0;
    const uint32_t count = GetU32(bytes);
    size_t at = kNetBatchHeaderSize;
    uint32_t delivered = 0;
    // Every entry is at least 8 bytes long, so a forged count cannot make this loop outlast the
    // data.
    while (delivered < count && length - at >= 4) {
        const uint8_t* entry = bytes + at;
        const size_t left = length - at;
        size_t size;
        switch (GetU32(entry)) {
            case NetEntryPing:
                size = kNetPingEntrySize;
                if (left < size) return delivered;
                visitor.OnPing();
                break;
            case NetEntryText:
                size = kNetTextEntrySize;
                if (left < size) return delivered;
                visitor.OnText(
                    reinterpret_cast<const char*>(entry + 4),
                    uint32_t(strnlen(reinterpret_cast<const char*>(entry + 4), kNetTextFieldSize)));
                break;
            case NetEntryVector:
                size = kNetVectorEntrySize;
                if (left < size) return delivered;
                visitor.OnVector(GetFloat(entry + 4), GetFloat(entry + 8), GetFloat(entry + 12));
                break;
            case NetEntryBlock:
                size = kNetBlockEntrySize;
                if (left < size) return delivered;
                visitor.OnBlock(entry + 4);
                break;
            case NetEntryData: {
                if (left < kNetDataEntryHeaderSize) return delivered;
                const uint32_t n = GetU32(entry + 4);
                // Compared without adding, so a length near 2^32 cannot wrap round the check.
                if (n > left - kNetDataEntryHeaderSize) return delivered;
                size = kNetDataEntryHeaderSize + size_t(n);
                visitor.OnData(entry + 8, n);
                break;
            }
            default:
                return delivered;
        }
        at += size;
        ++delivered;
    }
    return delivered;
}

float AdaptSendInterval(float current, float t) {
    // The rules run in order and the last one that holds wins.
    float interval = current;
    if (t <= 1.0f) interval = 1.0f;
    if (t <= 0.66f) interval = 0.66f;
    if (t <= 0.33f) interval = 0.33f;
    if (t <= 0.1f) interval = 0.1f;
    if (t <= 0.05f) interval = 0.05f;
    return interval;
}
