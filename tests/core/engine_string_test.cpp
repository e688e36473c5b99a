// EngineString as a value: never-null buffers, independent copies, self-referencing assignment
// and appends, joins far beyond 255 characters, and byte-wise comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "ardelix/strings.h"

TEST(EngineString, EmptyAndNullTextOwnATerminator) {
    EngineString defaulted;
    EngineString fromNull(static_cast<const char*>(nullptr));
    // A null pointer with a count of 5 must give an empty string: the count may not lead to a read
    // through null.
    EngineString fromNullBytes(nullptr, 5);
    for (const EngineString* s : {&defaulted, &fromNull, &fromNullBytes}) {
        ASSERT_NE(s->c_str(), nullptr);
        EXPECT_STREQ(s->c_str(), "");
        EXPECT_EQ(s->Length(), 0);
        EXPECT_TRUE(s->IsEmpty());
    }
}

TEST(EngineString, ByteCountConstructorStopsAtTheCountOrANul) {
    const char bytes[] = {'a', 'b', '\0', 'c'};
    // The NUL at index 2 ends the text although the count is 4, so 'c' is dropped. The array has
    // no terminator after 'c', so a read past the count would leave it.
    EXPECT_STREQ(EngineString(bytes, 4).c_str(), "ab");
    EXPECT_STREQ(EngineString("hello", 3).c_str(), "hel");
    EXPECT_STREQ(EngineString("hello", -1).c_str(), "");
    // The count may exceed a buffer that ends in a NUL: reading stops there.
    EXPECT_STREQ(EngineString("hi", 1000).c_str(), "hi");
}

TEST(EngineString, CopiesOwnSeparateBuffers) {
    EngineString original("abc");
    EngineString copy(original);
    EngineString assigned;
    assigned = original;
    EXPECT_NE(copy.c_str(), original.c_str());
    EXPECT_NE(assigned.c_str(), original.c_str());
    // One copy grows by a string and the other by a character; the original must keep its text
    // through both.
    copy += "x";
    assigned += 'y';
    EXPECT_STREQ(original.c_str(), "abc");
    EXPECT_STREQ(copy.c_str(), "abcx");
    EXPECT_STREQ(assigned.c_str(), "abcy");
}

TEST(EngineString, AssignmentAndAppendFromItsOwnText) {
    EngineString s("abcdef");
    const EngineString& alias = s;
    // Source and target are the same object, so freeing the old buffer before copying would lose
    // the text.
    s = alias;
    EXPECT_STREQ(s.c_str(), "abcdef");
    s = s.c_str() + 2;  // points into the buffer being replaced
    EXPECT_STREQ(s.c_str(), "cdef");
    // The appended text is the string's own buffer, so it has to be read before that buffer is
    // released or overwritten: 4 + 4 characters give 8.
    s += s;
    EXPECT_STREQ(s.c_str(), "cdefcdef");
    // Index 6 of "cdefcdef" points at "ef", which makes the result 10 characters long.
    s += s.c_str() + 6;
    EXPECT_STREQ(s.c_str(), "cdefcdefef");
}

// If the NUL were stored and counted, the 'c' would land behind a terminator and c_str() would
// still read "ab".
TEST(EngineString, AppendingANulCharacterChangesNothing) {
    EngineString s("ab");
    s += '\0';
    s += 'c';
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_EQ(s.Length(), 3);
}

// Both halves are longer than 255 on their own, so the constructor is tested as well as the three
// forms of +: two strings, and a string with plain text on either side.
TEST(EngineString, JoinsAreNotCutToAFixedBuffer) {
    std::string left(300, 'L');
    std::string right(400, 'R');
    EngineString joined = EngineString(left.c_str()) + EngineString(right.c_str());
    EXPECT_EQ(joined.Length(), 700);
    EXPECT_EQ(std::string(joined.c_str()), left + right);
    EXPECT_EQ(std::string((EngineString(left.c_str()) + "tail").c_str()), left + "tail");
    EXPECT_EQ(std::string(("head" + EngineString(right.c_str())).c_str()), "head" + right);
}

TEST(EngineString, AtReadsInsideTheStringOnly) {
    EngineString s("xyz");
    EXPECT_EQ(s.At(0), 'x');
    EXPECT_EQ(s.At(2), 'z');
    // Index 3 equals the length; from there on, and below zero, the answer is a NUL character
    // rather than a read outside the buffer.
    EXPECT_EQ(s.At(3), '\0');
    EXPECT_EQ(s.At(-1), '\0');
    EXPECT_EQ(s.At(1 << 30), '\0');
}

TEST(EngineString, ComparesBytesAndOrdersForMaps) {
    EXPECT_EQ(EngineString("abc"), EngineString("abc"));
    EXPECT_NE(EngineString("abc"), EngineString("abd"));
    EXPECT_NE(EngineString("abc"), EngineString("ab"));
    EXPECT_NE(EngineString("ABC"), EngineString("abc"));
    EXPECT_EQ(EngineString(""), EngineString());

    std::map<EngineString, int> byName;
    byName["b.x"] = 2;
    byName["a.x"] = 1;
    // A separately built key with equal bytes must find the existing entry: 2 + 10 gives 12 and
    // the map stays at two entries. "a.x" comes first although it was inserted second.
    byName[EngineString("b.x")] += 10;
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName.begin()->first, EngineString("a.x"));
    EXPECT_EQ(byName[EngineString("b.x")], 12);
}
