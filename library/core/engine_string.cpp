// EngineString: the owned, never-null byte string every subsystem passes around. Each value owns
// its own heap buffer sized to its text; joins and appends allocate the combined length, so no
// result is cut short.
#include "ardelix/strings.h"

#include <cstring>
#include <utility>

namespace {

// Returns a new[] buffer that the caller owns. The extra byte holds the terminator, so a count of
// 0 still yields a one-byte buffer and text is never null. With count 0, bytes may be null because
// the copy is skipped.
char* CopyBytes(const char* bytes, size_t count) {
    char* buffer = new char[count + 1];
    if (count > 0) std::memcpy(buffer, bytes, count);
    buffer[count] = '\0';
    return buffer;
}

// Lengths 3 and 2 allocate 6 bytes, with the terminator at index 5. Neither source is freed here;
// that is left to the caller.
char* JoinBytes(const char* a, size_t aLength, const char* b, size_t bLength) {
    char* buffer = new char[aLength + bLength + 1];
    std::memcpy(buffer, a, aLength);
    std::memcpy(buffer + aLength, b, bLength);
    buffer[aLength + bLength] = '\0';
    return buffer;
}

const char* OrEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

EngineString::EngineString() : text(CopyBytes("", 0)) {}

EngineString::EngineString(const char* source) {
    source = OrEmpty(source);
    text = CopyBytes(source, std::strlen(source));
}

EngineString::EngineString(const char* bytes, int32_t count) {
    size_t length = 0;
    if (bytes && count > 0) {
        // The search stops after count bytes, so the input needs no terminator. The bytes "ab\0cd"
        // with count 5 give length 2.
        const void* nul = std::memchr(bytes, '\0', static_cast<size_t>(count));
        length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes)
                     : static_cast<size_t>(count);
    }
    text = CopyBytes(bytes, length);
}

EngineString::EngineString(const EngineString& other)
    : text(CopyBytes(other.text, std::strlen(other.text))) {}

EngineString& EngineString::operator=(const EngineString& other) {
    if (this != &other) {
        // The copy is allocated before this string changes, so a throwing new leaves the old text
        // intact. After the swap, copy's destructor frees the old buffer.
        EngineString copy(other);
        Swap(copy);
    }
    return *this;
}

EngineString& EngineString::operator=(const char* source) {
    // Copy first: source may point into our own buffer.
    EngineString copy(source);
    Swap(copy);
    return *this;
}

EngineString::~EngineString() {
    delete[] text;
}

int32_t EngineString::Length() const {
    return static_cast<int32_t>(std::strlen(text));
}

char EngineString::At(int32_t position) const {
    // Length() rescans the text on each call, so a loop over At() costs quadratic time.
    if (position < 0 || position >= Length()) return '\0';
    return text[position];
}

EngineString& EngineString::operator+=(const EngineString& other) {
    return *this += other.text;
}

EngineString& EngineString::operator+=(const char* other) {
    other = OrEmpty(other);
    char* joined = JoinBytes(text, std::strlen(text), other, std::strlen(other));
    // The old buffer may go only after the join, since other can point into it, as in s += s.
    delete[] text;
    text = joined;
    return *this;
}

EngineString& EngineString::operator+=(char c) {
    if (c == '\0') return *this;  // a NUL would end the string where it stands
    // This array has no terminator, hence the explicit length 1 in the join.
    char one[1] = {c};
    char* joined = JoinBytes(text, std::strlen(text), one, 1);
    delete[] text;
    text = joined;
    return *this;
}

// Only the pointers move, so a pointer from c_str() now belongs to the other string.
void EngineString::Swap(EngineString& other) {
    std::swap(text, other.text);
}

EngineString operator+(const EngineString& a, const EngineString& b) {
    EngineString joined(a);
    joined += b;
    return joined;
}

EngineString operator+(const EngineString& a, const char* b) {
    EngineString joined(a);
    joined += b;
    return joined;
}

EngineString operator+(const char* a, const EngineString& b) {
    EngineString joined(a);
    joined += b;
    return joined;
}

bool operator==(const EngineString& a, const EngineString& b) {
    return std::strcmp(a.c_str(), b.c_str()) == 0;
}
bool operator!=(const EngineString& a, const EngineString& b) {
    return !(a == b);
}
bool operator<(const EngineString& a, const EngineString& b) {
    // strcmp compares bytes as unsigned, so 0xE9 sorts after 'z'.
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}
