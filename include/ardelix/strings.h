/// \file
/// The declarations of \ref strings.

/// \defgroup strings Strings
/// The library's owned string value and the string functions programs and the library use.
/// Strings are 8-bit byte strings (ANSI code page), NUL-terminated, positions 0-based. Every
/// function leaves its arguments unchanged and returns a new value; none of them cuts a long
/// result to a fixed buffer.
/// @{
#pragma once

#include <cstdint>

/// An owned heap copy of a NUL-terminated byte string. The buffer is never null: the empty
/// string owns a one-byte buffer holding the terminator. Copies never share buffers.
class EngineString {
public:
    EngineString();
    EngineString(const char* text);                  ///< null is taken as ""
    EngineString(const char* bytes, int32_t count);  ///< the first count bytes (stops at a NUL)
    /// A copy with its own buffer.
    EngineString(const EngineString& other);
    /// Replaces the text with a copy of other.
    EngineString& operator=(const EngineString& other);
    /// Replaces the text with a copy of text (null as "").
    EngineString& operator=(const char* text);
    ~EngineString();

    /// The NUL-terminated bytes; valid until the string changes.
    const char* c_str() const { return text; }
    /// Number of bytes before the terminator.
    int32_t Length() const;
    /// True for "".
    bool IsEmpty() const { return text[0] == '\0'; }
    /// The byte at position, or 0 outside 0 .. Length() - 1.
    char At(int32_t position) const;

    /// Appends other; the buffer grows as needed.
    EngineString& operator+=(const EngineString& other);
    /// Appends text.
    EngineString& operator+=(const char* other);
    /// Appends one byte.
    EngineString& operator+=(char c);

    /// Exchanges the buffers of two strings.
    void Swap(EngineString& other);

private:
    char* text;
};

/// Joining allocates the combined length; the result is never truncated.
EngineString operator+(const EngineString& a, const EngineString& b);
/// Joins a string and text.
EngineString operator+(const EngineString& a, const char* b);
/// Joins text and a string.
EngineString operator+(const char* a, const EngineString& b);

/// Byte comparisons up to the terminator; the ordering lets strings key ordered maps.
bool operator==(const EngineString& a, const EngineString& b);
/// Byte inequality.
bool operator!=(const EngineString& a, const EngineString& b);
/// Byte order (as strcmp).
bool operator<(const EngineString& a, const EngineString& b);

// ---- The string library -------------------------------------------------------------------

/// Number of bytes before the terminator.
int32_t StringLength(const EngineString& s);
/// The first n characters; n is clamped to 0 .. length.
EngineString LeftChars(const EngineString& s, int32_t n);
/// The last n characters; n is clamped to 0 .. length.
EngineString RightChars(const EngineString& s, int32_t n);
/// Up to count characters from position start; "" when start is past the end. A negative start
/// counts as 0, a negative count as 0.
EngineString MidChars(const EngineString& s, int32_t start, int32_t count);
/// Distance from start to the first occurrence of needle at or after start, or -1. Equal strings
/// give 0 whatever start is; an empty needle is found at distance 0; a negative start counts as 0.
int32_t FindSubstring(const EngineString& haystack, const EngineString& needle, int32_t start);
/// Every non-overlapping occurrence of find, left to right, replaced; an empty find changes
/// nothing.
EngineString ReplaceAll(const EngineString& s, const EngineString& find,
                        const EngineString& replacement);
/// ASCII letters a-z turned to upper case.
EngineString UpperCase(const EngineString& s);
/// ASCII letters A-Z turned to lower case.
EngineString LowerCase(const EngineString& s);
/// Without leading and trailing spaces (0x20 only).
EngineString TrimSpaces(const EngineString& s);
/// Exactly n characters (n < 0 counts as 0): the first n of s, filled with spaces on the right.
EngineString PadRight(const EngineString& s, int32_t n);
/// Exactly n characters (n < 0 counts as 0): the last n of s, filled with spaces on the left.
EngineString PadLeft(const EngineString& s, int32_t n);
/// The one-character string of a byte; "" for 0.
EngineString CharToString(uint8_t code);
/// The first byte as a signed value (-128 .. 127); 0 for "".
int32_t FirstCharCode(const EngineString& s);
/// Leading white space, optional sign, decimal digits up to the first non-digit; 0 if none.
/// Values beyond the int32 range saturate at its limits.
int32_t ParseInteger(const EngineString& s);
/// The same as ParseInteger.
int32_t ParseWholeNumber(const EngineString& s);
/// Decimal text of a signed number.
EngineString IntToString(int32_t n);
/// Decimal text of an unsigned number.
EngineString UnsignedToString(uint32_t n);
EngineString FloatToString(float x);     ///< "%f", six decimals
EngineString IntToHexString(int32_t n);  ///< "0x" + upper-case digits, 0x0 for 0
/// Base-2 digits of n as unsigned 32-bit from the highest set bit; "0" for 0.
EngineString IntToBinaryString(int32_t n);
/// s repeated count times; "" for count <= 0.
EngineString RepeatString(const EngineString& s, int32_t count);

/// @}
