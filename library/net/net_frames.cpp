// Frame reassembly and bounded field reads for the own transport's stream format.
#include "net/net_frames.h"

#include <cstring>

// Packs payloads into length-prefixed frames and takes them apart again from a byte stream that
// may arrive in any pieces. The length counts the kind byte too: a 3-byte payload is announced as
// 4 and takes 8 bytes in all. Integers go low byte first, whatever the machine's own order.
void AppendNetFrame(std::vector<uint8_t>& out, uint8_t kind, const std::vector<uint8_t>& payload) {
    const uint32_t length = uint32_t(payload.size()) + 1;
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(length >> (8 * i)));
    out.push_back(kind);
    out.insert(out.end(), payload.begin(), payload.end());
}

void NetFrameReader::Append(const uint8_t* data, size_t size) {
    // Drop what earlier frames used before growing, so a long-lived stream stays small.
    if (consumed > 0 && consumed == pending.size()) {
        pending.clear();
        consumed = 0;
    } else if (consumed > 65536) {
        // Moving the unread tail costs a copy, so it waits until over 64 KiB of used bytes lie in
        // front.
        pending.erase(pending.begin(), pending.begin() + long(consumed));
        consumed = 0;
    }
    pending.insert(pending.end(), data, data + size);
}

// On false nothing is consumed and the outputs stay untouched, so the caller can retry after the
// next Append unless the stream is broken.
bool NetFrameReader::Next(uint8_t* kind, std::vector<uint8_t>* payload) {
    if (broken) return false;
    const size_t available = pending.size() - consumed;
    if (available < 4) return false;
    const uint8_t* p = pending.data() + consumed;
    const uint32_t length =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    // Checked as soon as the four length bytes are in, before the payload is waited for. Zero
    // would leave no room for the kind byte; 1 is a valid frame with an empty payload.
    if (length == 0 || length > limit || length > kNetMaxFrameSize) {
        broken = true;
        return false;
    }
    if (available - 4 < length) return false;
    *kind = p[4];
    payload->assign(p + 5, p + 4 + length);
    consumed += 4 + size_t(length);
    return true;
}

void NetFieldWriter::U32(uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void NetFieldWriter::Bytes(const uint8_t* data, size_t size) {
    out.insert(out.end(), data, data + size);
}

void NetFieldWriter::String(const std::string& text) {
    U32(uint32_t(text.size()));
    Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool NetFieldReader::U32(uint32_t* value) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// Compared by subtraction because at never exceeds size, while at + count could wrap. With size 10
// and at 8, a count of 4 exceeds the 2 left and fails.
bool NetFieldReader::Bytes(uint8_t* out, size_t count) {
    if (!ok || count > size - at) return ok = false;
    if (count) std::memcpy(out, data + at, count);
    at += count;
    return true;
}

bool NetFieldReader::String(std::string* text, size_t maxLength) {
    uint32_t length = 0;
    if (!U32(&length)) return false;
    // Both bounds are tested before assign, so a huge announced length allocates nothing.
    if (length > maxLength || length > size - at) return ok = false;
    text->assign(reinterpret_cast<const char*>(data + at), length);
    at += length;
    return true;
}
