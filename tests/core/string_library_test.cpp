// The string functions: the documented examples as one table, searches and replacements checked
// against std::string over random inputs, and the inputs outside the documented ranges (negative
// positions and counts, empty patterns, zero) that must still return without touching memory
// outside the strings.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>

#include "ardelix/strings.h"

namespace {

// The call is stored as a function and not as a result, so it runs inside the helper's loop; what
// is printed on failure, because the reported line is the same for each row.
struct TextCase {
    const char* what;
    std::function<EngineString()> run;
    std::string expected;
};

// The result is copied into a std::string while the returned temporary still exists, and the copy
// ends at the first zero byte, so CharToString(0) compares as an empty text. EXPECT_EQ lets the
// remaining rows run after a mismatch.
void ExpectTexts(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases)
        EXPECT_EQ(std::string(c.run().c_str()), c.expected) << c.what;
}

// The numeric counterpart of TextCase; the int32_t return type keeps signed results such as -1 for
// "not found" and -23 for a byte above 0x7F.
struct NumberCase {
    const char* what;
    std::function<int32_t()> run;
    int32_t expected;
};

void ExpectNumbers(const std::vector<NumberCase>& cases) {
    for (const NumberCase& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.what;
}

}  // namespace

// Several rows fix a choice between two plausible results. Replacing "aa" in "aaa" uses up the
// first two letters and leaves one, giving "ba". Cutting to width 3 keeps the end of "abcdef" in
// PadLeft but its start in PadRight. 2^40 is a power of two and so exact as a float, which is why
// its digits can be compared in full.
TEST(StringLibrary, DocumentedTextExamples) {
    ExpectTexts({
        {"LeftChars abc 5", [] { return LeftChars("abc", 5); }, "abc"},
        {"LeftChars abc 2", [] { return LeftChars("abc", 2); }, "ab"},
        {"RightChars abc -1", [] { return RightChars("abc", -1); }, ""},
        {"RightChars abc 2", [] { return RightChars("abc", 2); }, "bc"},
        {"RightChars abc 9", [] { return RightChars("abc", 9); }, "abc"},
        {"MidChars hello 1 3", [] { return MidChars("hello", 1, 3); }, "ell"},
        {"MidChars hello 3 10", [] { return MidChars("hello", 3, 10); }, "lo"},
        {"MidChars hello 5 1", [] { return MidChars("hello", 5, 1); }, ""},
        {"MidChars hello 6 1", [] { return MidChars("hello", 6, 1); }, ""},
        {"ReplaceAll a-b-c", [] { return ReplaceAll("a-b-c", "-", "+"); }, "a+b+c"},
        {"ReplaceAll aaa", [] { return ReplaceAll("aaa", "aa", "b"); }, "ba"},
        {"ReplaceAll abc x", [] { return ReplaceAll("abc", "x", "y"); }, "abc"},
        {"PadRight ab 4", [] { return PadRight("ab", 4); }, "ab  "},
        {"PadLeft abcdef 3", [] { return PadLeft("abcdef", 3); }, "def"},
        {"PadLeft ab 4", [] { return PadLeft("ab", 4); }, "  ab"},
        {"PadRight abcdef 3", [] { return PadRight("abcdef", 3); }, "abc"},
        {"TrimSpaces", [] { return TrimSpaces("  a b  "); }, "a b"},
        {"TrimSpaces all spaces", [] { return TrimSpaces("    "); }, ""},
        {"TrimSpaces keeps tabs", [] { return TrimSpaces("\t a \n"); }, "\t a \n"},
        {"IntToHexString 255", [] { return IntToHexString(255); }, "0xFF"},
        {"IntToHexString 0", [] { return IntToHexString(0); }, "0x0"},
        {"IntToHexString -1", [] { return IntToHexString(-1); }, "0xFFFFFFFF"},
        {"IntToBinaryString 1", [] { return IntToBinaryString(1); }, "1"},
        {"IntToBinaryString 5", [] { return IntToBinaryString(5); }, "101"},
        {"IntToBinaryString -1", [] { return IntToBinaryString(-1); }, std::string(32, '1')},
        {"IntToBinaryString min", [] { return IntToBinaryString(INT32_MIN); },
         "1" + std::string(31, '0')},
        {"IntToString", [] { return IntToString(-1234); }, "-1234"},
        {"IntToString min", [] { return IntToString(INT32_MIN); }, "-2147483648"},
        {"UnsignedToString max", [] { return UnsignedToString(4294967295u); }, "4294967295"},
        {"FloatToString 1.5", [] { return FloatToString(1.5f); }, "1.500000"},
        {"FloatToString -0.25", [] { return FloatToString(-0.25f); }, "-0.250000"},
        {"FloatToString 2^40", [] { return FloatToString(1099511627776.0f); },
         "1099511627776.000000"},
        {"CharToString A", [] { return CharToString('A'); }, "A"},
        {"CharToString 0", [] { return CharToString(0); }, ""},
        {"CharToString 0xE9", [] { return CharToString(0xE9); }, "\xE9"},
        {"UpperCase", [] { return UpperCase("aBz09-\xE9"); }, "ABZ09-\xE9"},
        {"LowerCase", [] { return LowerCase("AbZ09-\xC9"); }, "abz09-\xC9"},
        {"RepeatString", [] { return RepeatString("ab", 3); }, "ababab"},
        {"RepeatString 0", [] { return RepeatString("ab", 0); }, ""},
        {"RepeatString -2", [] { return RepeatString("ab", -2); }, ""},
        {"RepeatString empty", [] { return RepeatString("", 1000); }, ""},
    });
}

// A search result counts from start, not from the beginning of the string: "ab" sits at index 2 of
// "xxab", so a search from 1 gives 2 - 1 = 1 and a search from 2 gives 0. Equal strings give 0
// whatever the start, even 7 in a string of two characters.
TEST(StringLibrary, DocumentedNumberExamples) {
    // FirstCharCode reads the byte as signed: 0xE9 is 233, and 233 - 256 = -23. ParseInteger stops
    // at the first character that is no digit and holds at the int32_t limits, so 2147483648, one
    // above the maximum, gives INT32_MAX and does not wrap.
    ExpectNumbers({
        {"StringLength", [] { return StringLength("hello"); }, 5},
        {"StringLength empty", [] { return StringLength(""); }, 0},
        {"Find .bmp", [] { return FindSubstring("a.bmp", ".bmp", 0); }, 1},
        {"Find ab from 1 is a distance", [] { return FindSubstring("xxab", "ab", 1); }, 1},
        {"Find ab from 2", [] { return FindSubstring("xxab", "ab", 2); }, 0},
        {"Find ab in ab from 7", [] { return FindSubstring("ab", "ab", 7); }, 0},
        {"Find abc in ab", [] { return FindSubstring("ab", "abc", 0); }, -1},
        {"Find past the occurrence", [] { return FindSubstring("xxab", "ab", 3); }, -1},
        {"Find empty needle", [] { return FindSubstring("abc", "", 2); }, 0},
        {"FirstCharCode 0xE9", [] { return FirstCharCode("\xE9t\xE9"); }, -23},
        {"FirstCharCode 0x80", [] { return FirstCharCode("\x80"); }, -128},
        {"FirstCharCode 0x7F", [] { return FirstCharCode("\x7F"); }, 127},
        {"FirstCharCode A", [] { return FirstCharCode("A"); }, 65},
        {"FirstCharCode empty", [] { return FirstCharCode(""); }, 0},
        {"Parse spaces and sign", [] { return ParseInteger(" \t\n-42xyz"); }, -42},
        {"Parse plus", [] { return ParseInteger("+7"); }, 7},
        {"Parse no digits", [] { return ParseInteger("abc"); }, 0},
        {"Parse sign only", [] { return ParseInteger("-"); }, 0},
        {"Parse empty", [] { return ParseInteger(""); }, 0},
        {"Parse min", [] { return ParseInteger("-2147483648"); }, INT32_MIN},
        {"Parse max", [] { return ParseInteger("2147483647"); }, INT32_MAX},
        {"Parse saturates up", [] { return ParseInteger("2147483648"); }, INT32_MAX},
        {"Parse saturates down", [] { return ParseInteger("-99999999999999999999999"); },
         INT32_MIN},
        {"ParseWholeNumber", [] { return ParseWholeNumber("  123abc"); }, 123},
    });
}

// Inputs the library leaves open: the chosen results, all within the strings' bounds.
TEST(StringLibrary, UndocumentedInputsReturnSafely) {
    // A negative start moves to 0 without shortening the count, so MidChars("hello", -3, 2) is
    // "he". With count INT32_MAX and start 2 the sum no longer fits in int32_t, so the end has to
    // be limited without that addition. A replacement that contains the searched text is not
    // searched again, otherwise "a" to "aa" would never finish.
    ExpectTexts({
        {"IntToBinaryString 0", [] { return IntToBinaryString(0); }, "0"},
        {"ReplaceAll empty find", [] { return ReplaceAll("abc", "", "x"); }, "abc"},
        {"ReplaceAll empty string", [] { return ReplaceAll("", "a", "x"); }, ""},
        {"ReplaceAll replacement holds find", [] { return ReplaceAll("aXa", "a", "aa"); }, "aaXaa"},
        {"MidChars negative start", [] { return MidChars("hello", -3, 2); }, "he"},
        {"MidChars negative count", [] { return MidChars("hello", 1, -2); }, ""},
        {"MidChars huge count", [] { return MidChars("hello", 2, INT32_MAX); }, "llo"},
        {"MidChars huge start", [] { return MidChars("hello", INT32_MAX, 1); }, ""},
        {"LeftChars negative", [] { return LeftChars("abc", INT32_MIN); }, ""},
        {"RightChars huge", [] { return RightChars("abc", INT32_MAX); }, "abc"},
        {"PadRight negative", [] { return PadRight("abc", -4); }, ""},
        {"PadLeft negative", [] { return PadLeft("abc", -4); }, ""},
        {"PadLeft of empty", [] { return PadLeft("", 2); }, "  "},
    });
    // A negative start counts as 0 for the distance too: from -5 the answer is 2, not 7.
    ExpectNumbers({
        {"Find negative start", [] { return FindSubstring("xxab", "ab", -5); }, 2},
        {"Find start past the end", [] { return FindSubstring("xxab", "ab", 100); }, -1},
        {"Find start at INT32_MAX", [] { return FindSubstring("xxab", "b", INT32_MAX); }, -1},
        {"Find in empty", [] { return FindSubstring("", "a", 0); }, -1},
        {"Find empty in empty", [] { return FindSubstring("", "", 3); }, 0},
    });
}

// Each result here is longer than 250 characters except the last, whose 39 integer digits, point
// and six decimals make 46.
TEST(StringLibrary, LongResultsAreNotCut) {
    std::string longText(250, 'q');
    longText += "  end";
    // The padded text has 2 + 255 + 3 = 260 characters. Only the outer spaces may go; the two
    // before "end" must survive.
    std::string padded = "  " + longText + "   ";
    EXPECT_EQ(std::string(TrimSpaces(padded.c_str()).c_str()), longText);
    EXPECT_EQ(std::string(PadRight("ab", 300).c_str()), "ab" + std::string(298, ' '));
    EXPECT_EQ(std::string(PadLeft("ab", 300).c_str()), std::string(298, ' ') + "ab");
    EXPECT_EQ(StringLength(RepeatString("xyz", 1000)), 3000);
    // Each match grows by one character, so the result is twice as long as its source and cannot
    // be built in a buffer of the source's size.
    EXPECT_EQ(StringLength(ReplaceAll(RepeatString("a", 400), "a", "bc")), 800);
    EXPECT_EQ(StringLength(UpperCase(RepeatString("a", 500))), 500);
    // %f of the largest float has 39 integer digits.
    EXPECT_EQ(StringLength(FloatToString(3.4e38f)), 46);
}

// A plain reference for the search: std::string::find, reported as a distance from start.
static int32_t ReferenceFind(const std::string& h, const std::string& n, int32_t start) {
    // Equality comes first because it ignores start; it also settles the case of two empty
    // strings.
    if (h == n) return 0;
    if (n.size() > h.size()) return -1;
    // Without this line an empty needle with a start past the end would give npos and so -1, while
    // the library answers 0.
    if (n.empty()) return 0;
    // The start must not be negative, since the cast would turn it into a huge position. One past
    // the end is fine: find then returns npos.
    size_t found = h.find(n, static_cast<size_t>(start));
    return found == std::string::npos ? -1 : static_cast<int32_t>(found) - start;
}

// Needs a non-empty find: an empty one matches at each position, and the loop would never reach
// npos.
static std::string ReferenceReplaceAll(std::string s, const std::string& find,
                                       const std::string& replacement) {
    size_t at = 0;
    while ((at = s.find(find, at)) != std::string::npos) {
        s.replace(at, find.size(), replacement);
        // Continuing behind the inserted text keeps it from being matched again; "aXa" with "a" to
        // "aa" becomes "aaXaa" and the loop ends.
        at += replacement.size();
    }
    return s;
}

// Lengths run from 0 to maxLength inclusive. Three letters only, so that matches, repeats and
// overlaps turn up often in such short texts.
static std::string RandomText(std::mt19937& random, int maxLength) {
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text)
        c = "ab-"[random() % 3];
    return text;
}

TEST(StringLibrary, SearchAndReplaceAgreeWithStdString) {
    // The standard fixes the sequence of mt19937 for a given seed, and the texts are drawn with %
    // and not with a distribution, so a failing round comes back on the next run.
    std::mt19937 random(20240517);
    for (int i = 0; i < 20000; ++i) {
        std::string haystack = RandomText(random, 12);
        std::string needle = RandomText(random, 3);
        // Starts go up to 14 while the haystack has at most 12 characters, so searches from beyond
        // the end are included.
        int32_t start = static_cast<int32_t>(random() % 15);
        ASSERT_EQ(FindSubstring(haystack.c_str(), needle.c_str(), start),
                  ReferenceFind(haystack, needle, start))
            << '"' << haystack << "\" \"" << needle << "\" " << start;
        // The search has been compared by now; only the replacement is skipped, because
        // ReferenceReplaceAll would not end on an empty needle.
        if (needle.empty()) continue;
        std::string replacement = RandomText(random, 3);
        ASSERT_EQ(
            std::string(ReplaceAll(haystack.c_str(), needle.c_str(), replacement.c_str()).c_str()),
            ReferenceReplaceAll(haystack, needle, replacement))
            << '"' << haystack << "\" \"" << needle << "\" \"" << replacement << '"';
    }
}

// The results are dropped on purpose. The text has outer spaces, both letter cases, the word to
// replace and more than three characters, so each call would leave a mark if it worked in place.
TEST(StringLibrary, ArgumentsAreLeftUnchanged) {
    EngineString s("  Mixed Case  ");
    EngineString find("Case");
    EngineString replacement("Text");
    ReplaceAll(s, find, replacement);
    UpperCase(s);
    LowerCase(s);
    TrimSpaces(s);
    PadLeft(s, 3);
    EXPECT_EQ(s, EngineString("  Mixed Case  "));
    EXPECT_EQ(find, EngineString("Case"));
    EXPECT_EQ(replacement, EngineString("Text"));
}
