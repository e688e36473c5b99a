// The string functions over EngineString: slicing, searching, replacing, case, trimming, padding
// and number conversions. Results are built at their full length (no fixed work buffers), and
// positions and counts outside a string are clamped so nothing is read or written out of bounds.
#include "ardelix/strings.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Builds new EngineString values from existing ones and converts between text and numbers, one
// byte per character. Slices are made from a source pointer and a clamped length, while text that
// changes is gathered in a std::string and passed to FromBytes, which gives an empty string when
// the size does not fit int32_t. Searching and replacing share FindFrom. No function reports an
// error: input out of range ends in an empty string, 0, -1 or a clamped value.
EngineString FromBytes(const std::string& bytes) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return EngineString();
    return EngineString(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Formats one value with printf at whatever length it needs.
template <typename T>
EngineString Format(const char* format, T value) {
    // The first pass only measures. For -42 it gives 3, the buffer takes 4 bytes so that the
    // second pass has room for the terminator, and the resize drops that byte again.
    int needed = std::snprintf(nullptr, 0, format, value);
    if (needed <= 0) return EngineString();
    std::string buffer(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(&buffer[0], buffer.size(), format, value);
    buffer.resize(static_cast<size_t>(needed));
    return FromBytes(buffer);
}

// Position of the first occurrence of needle in haystack at or after from, or -1.
int32_t FindFrom(const char* haystack, int32_t haystackLength, const char* needle,
                 int32_t needleLength, int32_t from) {
    // The last start tried is the one where needle still just fits. A needle longer than haystack
    // makes the bound negative, so the loop does not run and ReplaceAll needs no length check.
    for (int32_t i = from; i <= haystackLength - needleLength; ++i) {
        if (std::memcmp(haystack + i, needle, static_cast<size_t>(needleLength)) == 0) return i;
    }
    return -1;
}

}  // namespace

int32_t StringLength(const EngineString& s) {
    return s.Length();
}

EngineString LeftChars(const EngineString& s, int32_t n) {
    return EngineString(s.c_str(), Clamp(n, 0, s.Length()));
}

EngineString RightChars(const EngineString& s, int32_t n) {
    int32_t length = s.Length();
    n = Clamp(n, 0, length);
    return EngineString(s.c_str() + (length - n), n);
}

EngineString MidChars(const EngineString& s, int32_t start, int32_t count) {
    int32_t length = s.Length();
    // A negative start moves to 0 without shortening count, so start -2 and count 3 on "hello"
    // give "hel".
    if (start < 0) start = 0;
    if (start > length) return EngineString();
    return EngineString(s.c_str() + start, Clamp(count, 0, length - start));
}

int32_t FindSubstring(const EngineString& haystack, const EngineString& needle, int32_t start) {
    if (haystack == needle) return 0;
    int32_t haystackLength = haystack.Length();
    int32_t needleLength = needle.Length();
    if (needleLength > haystackLength) return -1;
    if (needleLength == 0) return 0;
    if (start < 0) start = 0;
    int32_t found = FindFrom(haystack.c_str(), haystackLength, needle.c_str(), needleLength, start);
    // The position is counted from start, not from the beginning of haystack: "abc" in "abcabc"
    // from 1 is found at 3 and returned as 2.
    return found < 0 ? -1 : found - start;
}

EngineString ReplaceAll(const EngineString& s, const EngineString& find,
                        const EngineString& replacement) {
    int32_t length = s.Length();
    int32_t findLength = find.Length();
    if (findLength == 0) return s;  // an empty pattern would match between every two bytes forever
    std::string result;
    int32_t from = 0;
    for (;;) {
        int32_t found = FindFrom(s.c_str(), length, find.c_str(), findLength, from);
        if (found < 0) break;
        result.append(s.c_str() + from, static_cast<size_t>(found - from));
        result.append(replacement.c_str());
        // Going on after the match keeps matches from overlapping and leaves the replacement
        // unsearched: "aa" to "b" in "aaa" gives "ba", and replacing "a" with "aa" still ends.
        from = found + findLength;
    }
    result.append(s.c_str() + from, static_cast<size_t>(length - from));
    return FromBytes(result);
}

EngineString UpperCase(const EngineString& s) {
    std::string result(s.c_str());
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return FromBytes(result);
}

EngineString LowerCase(const EngineString& s) {
    std::string result(s.c_str());
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return FromBytes(result);
}

EngineString TrimSpaces(const EngineString& s) {
    const char* text = s.c_str();
    int32_t first = 0;
    int32_t end = s.Length();
    while (first < end && text[first] == ' ')
        ++first;
    // For an all-space string first has already reached end, so this stops at once and the result
    // is empty. Tabs and line breaks are kept.
    while (end > first && text[end - 1] == ' ')
        --end;
    return EngineString(text + first, end - first);
}

EngineString PadRight(const EngineString& s, int32_t n) {
    if (n <= 0) return EngineString();
    // When n is below the length the text is cut instead of padded: "abc" at 2 gives "ab", where
    // PadLeft keeps the tail, "bc".
    int32_t kept = Clamp(n, 0, s.Length());
    std::string result(s.c_str(), static_cast<size_t>(kept));
    result.append(static_cast<size_t>(n - kept), ' ');
    return FromBytes(result);
}

EngineString PadLeft(const EngineString& s, int32_t n) {
    if (n <= 0) return EngineString();
    int32_t length = s.Length();
    int32_t kept = Clamp(n, 0, length);
    std::string result(static_cast<size_t>(n - kept), ' ');
    result.append(s.c_str() + (length - kept), static_cast<size_t>(kept));
    return FromBytes(result);
}

EngineString CharToString(uint8_t code) {
    char one = static_cast<char>(code);
    return EngineString(&one, code == 0 ? 0 : 1);
}

int32_t FirstCharCode(const EngineString& s) {
    // Bytes above 127 come back negative: 200 gives -56, so a caller comparing with the code given
    // to CharToString has to mask with 0xFF.
    return static_cast<int8_t>(s.c_str()[0]);
}

int32_t ParseInteger(const EngineString& s) {
    const char* p = s.c_str();
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    // Accumulate the magnitude, stopping growth once it is past the int32 range.
    const int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Digits past the limit are read but not added. The largest value this can reach,
        // 21474836489, is well inside int64_t.
        if (magnitude <= limit) magnitude = magnitude * 10 + (*p - '0');
    }
    // limit is 2147483648, one past the largest int32_t. Negative text that reaches it gets the
    // lowest value directly, so -2147483648 is exact and anything lower is clamped to it.
    if (negative)
        return magnitude >= limit ? std::numeric_limits<int32_t>::min()
                                  : static_cast<int32_t>(-magnitude);
    return magnitude >= limit ? std::numeric_limits<int32_t>::max()
                              : static_cast<int32_t>(magnitude);
}

int32_t ParseWholeNumber(const EngineString& s) {
    return ParseInteger(s);
}

EngineString IntToString(int32_t n) {
    return Format("%" PRId32, n);
}

EngineString UnsignedToString(uint32_t n) {
    return Format("%" PRIu32, n);
}

EngineString FloatToString(float x) {
    return Format("%f", static_cast<double>(x));
}

EngineString IntToHexString(int32_t n) {
    // The cast prints the two's complement bits: -1 gives 0xFFFFFFFF, and 255 gives 0xFF with no
    // leading zeros.
    return Format("0x%" PRIX32, static_cast<uint32_t>(n));
}

EngineString IntToBinaryString(int32_t n) {
    uint32_t bits = static_cast<uint32_t>(n);
    // Zero has no set bit, so the search below would run past bit 0 into negative shifts.
    if (bits == 0) return EngineString("0");
    std::string digits;
    int highest = 31;
    while (((bits >> highest) & 1u) == 0)
        --highest;
    for (int bit = highest; bit >= 0; --bit)
        digits += ((bits >> bit) & 1u) ? '1' : '0';
    return FromBytes(digits);
}

EngineString RepeatString(const EngineString& s, int32_t count) {
    if (count <= 0) return EngineString();
    // Widened before multiplying: 50000 bytes repeated 50000 times make 2500000000, beyond
    // int32_t.
    int64_t total = static_cast<int64_t>(s.Length()) * count;
    if (total > std::numeric_limits<int32_t>::max())
        return EngineString();  // no int32 length could describe it
    std::string result;
    result.reserve(static_cast<size_t>(total));
    for (int32_t i = 0; i < count; ++i)
        result.append(s.c_str());
    return FromBytes(result);
}
