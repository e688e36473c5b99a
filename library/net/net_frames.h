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

void AppendNetFrame(std::vector<uint8_t>& out, uint8_t kind, const std::vector<uint8_t>& payload);

// Collects bytes as they arrive and hands out whole frames.
class NetFrameReader {
public:
    void Append(const uint8_t* data, size_t size);
    // The next complete frame, or false when more bytes are needed or the stream is broken.
    bool Next(uint8_t* kind, std::vector<uint8_t>* payload);
    // A frame announced a size beyond kNetMaxFrameSize (or none at all): drop the connection.
    bool Broken() const { return broken; }

private:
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
