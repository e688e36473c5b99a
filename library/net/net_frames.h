// The own transport's stream format: each TCP connection carries frames of a 32-bit length, a kind
// byte and a payload, and payload fields are written and read with bounds checks. Platform-free,
// so the reassembly of what arrives in pieces and the field reader are tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Frames larger than this end the connection: a peer cannot make us buffer without limit.
constexpr uint32_t kNetMaxFrameSize = 16u << 20;
// Before a peer is admitted it may send only handshake frames, all far below this; a larger
// announced length ends the connection at once instead of holding its bytes for the handshake.
constexpr uint32_t kNetMaxHandshakeFrameSize = 512;

// The length (4 bytes) and kind (1 byte) before each payload.
constexpr size_t kNetFrameHeaderSize = 5;

void AppendNetFrame(std::vector<uint8_t>& out, uint8_t kind, const std::vector<uint8_t>& payload);

// Collects bytes as they arrive and hands out whole frames.
class NetFrameReader {
public:
    // The largest frame accepted from now on (kNetMaxFrameSize at most).
    void SetLimit(uint32_t maxFrameSize) { limit = maxFrameSize; }
    void Append(const uint8_t* data, size_t size);
    // The next complete frame, or false when more bytes are needed or the stream is broken.
    bool Next(uint8_t* kind, std::vector<uint8_t>* payload);
    // A frame announced a size beyond the limit (or none at all): drop the connection.
    bool Broken() const { return broken; }
    // Bytes received and not yet handed out as frames.
    size_t Buffered() const { return pending.size() - consumed; }

private:
    uint32_t limit = kNetMaxFrameSize;
    std::vector<uint8_t> pending;
    size_t consumed = 0;
    bool broken = false;
};

class NetFieldWriter {
public:
    void U32(uint32_t value);
    void Bytes(const uint8_t* data, size_t size);
    void String(const std::string& text);  // 32-bit length, then the bytes
    std::vector<uint8_t>& Out() { return out; }

private:
    std::vector<uint8_t> out;
};

// Reads fields in order; after the first read that would pass the end every read fails.
class NetFieldReader {
public:
    NetFieldReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool U32(uint32_t* value);
    bool Bytes(uint8_t* out, size_t count);
    bool String(std::string* text, size_t maxLength);
    bool Ok() const { return ok; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool ok = true;
};
