// Names a program may give a temporary file: plain names pass; anything that could reach another
// folder, drive or stream is refused.
#include <gtest/gtest.h>

#include "files/temp_names.h"

namespace {

TEST(TempNames, OnlyPlainNamesStayInTheTemporaryFolder) {
    for (const char* name : {"sound.wav", "a", "x.y.z", "with space.ogg", ".hidden", "-~$#"})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (const char* name :
         {"", ".", "..", "...", ". .", "..\\evil.txt", "../evil.txt", "sub\\file", "sub/file",
          "C:evil", "C:\\Windows\\x", "\\\\server\\share", "file:stream", "a..b", "a.b..",
          "tab\there", "new\nline"}) {
        EXPECT_FALSE(IsPlainFileName(name)) << name;
    }
    EXPECT_FALSE(IsPlainFileName(nullptr));
}

}  // namespace
