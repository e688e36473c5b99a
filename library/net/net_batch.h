// The batch format every application message travels in: a header (entry count, byte size of the
// entries) and typed entries back to back, all integers 32-bit little-endian. Platform-free, so the
// writer and the defensive reader are tested and fuzzed natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum NetEntryType : int32_t {
    NetEntryPing = 2,
    NetEntryText = 3,
    NetEntryVector = 4,
    NetEntryBlock = 5,
    NetEntryData = 6,
};

constexpr uint32_t kNetBatchHeaderSize = 8;
constexpr uint32_t kNetPingEntrySize = 36;
constexpr uint32_t kNetTextFieldSize = 256;
constexpr uint32_t kNetTextEntrySize = 4 + kNetTextFieldSize;
constexpr uint32_t kNetVectorEntrySize = 16;
constexpr uint32_t kNetBlockSize = 64;
constexpr uint32_t kNetBlockEntrySize = 4 + kNetBlockSize;
constexpr uint32_t kNetDataEntryHeaderSize = 8;

// Builds one batch. Bytes() is always a complete batch (the header is kept current), so it can be
// sent as it stands; an empty batch has no bytes at all.
class NetBatchWriter {
public:
    void AppendPing();
    // Cut to 256 bytes and NUL-padded; a text of 256 or more bytes has no terminator on the wire.
    void AppendText(const char* text);
    void AppendVector(float x, float y, float z);
    void AppendBlock(const uint8_t (&block)[kNetBlockSize]);
    // False (and nothing appended) when the entry would not fit the 32-bit size fields.
    bool AppendData(const void* data, uint32_t length);
    void Clear() { bytes.clear(); }

    bool Empty() const { return bytes.empty(); }
    uint32_t EntryCount() const;
    const std::vector<uint8_t>& Bytes() const { return bytes; }

private:
    uint8_t* Grow(uint32_t entrySize);
    std::vector<uint8_t> bytes;
};

// What the reader hands over for each well-formed entry. Pointers refer into the received bytes.
class NetBatchVisitor {
public:
    virtual ~NetBatchVisitor() = default;
    virtual void OnPing() = 0;
    // The text up to its first NUL or the end of its 256-byte field.
    virtual void OnText(const char* text, uint32_t length) = 0;
    virtual void OnVector(float x, float y, float z) = 0;
    virtual void OnBlock(const uint8_t* block64) = 0;
    virtual void OnData(const uint8_t* data, uint32_t length) = 0;
};

// Reads the entries of a received batch in order. The counts and sizes come from the peer: reading
// stops at the entry count, at an entry that would reach past `length` (a data entry larger than
// the rest of the message included), and at an unknown type. Returns the number of entries
// delivered.
uint32_t ReadNetBatch(const uint8_t* bytes, size_t length, NetBatchVisitor& visitor);

// The send interval a ping's round-trip time (in seconds) gives: the tighter the connection, the
// more often the state batch goes out; beyond one second the current interval stays.
float AdaptSendInterval(float current, float roundTripSeconds);
