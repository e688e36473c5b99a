// Debug log: lines in order with their newlines, messages written literally, a fresh file after
// the shutdown step closes it. Special folders: each keyword against the Win32 call it names,
// case-sensitive keywords, and "appdir" following the current folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "ardelix/shell_services.h"
#include "shell/debug_log.h"
#include "support/file_bytes.h"

namespace {

class DebugLog : public ::testing::Test {
protected:
    void SetUp() override {
        StopDebugLog();
        std::remove("debug.log");
    }
    void TearDown() override {
        StopDebugLog();
        std::remove("debug.log");
    }
};

TEST_F(DebugLog, LinesAppearInOrderEachWithANewline) {
    WriteDebugLog("first line");
    // Flushed at once: readable while the log is still open.
    EXPECT_EQ(ReadWholeFile<std::string>("debug.log", "r"), "first line\n");
    WriteDebugLog(EngineString("second line"));
    EXPECT_EQ(ReadWholeFile<std::string>("debug.log", "r"), "first line\nsecond line\n");
    // Text mode: the file holds Windows line ends.
    EXPECT_EQ(ReadWholeFile<std::string>("debug.log", "rb"), "first line\r\nsecond line\r\n");
}

TEST_F(DebugLog, MessagesAreNotFormats) {
    WriteDebugLog("100% %s %d %n");
    WriteDebugLog("");
    EXPECT_EQ(ReadWholeFile<std::string>("debug.log", "r"), "100% %s %d %n\n\n");
}

TEST_F(DebugLog, ClosingStartsAFreshFileOnTheNextWrite) {
    WriteDebugLog("before the mode change");
    StopDebugLog();
    StopDebugLog();  // closing twice is harmless
    EXPECT_EQ(ReadWholeFile<std::string>("debug.log", "r"), "before the mode change\n");
    WriteDebugLog("after");
    EXPECT_EQ(ReadWholeFile<std::string>("debug.log", "r"), "after\n");
}

std::string Call(DWORD (*get)(char*, UINT)) {
    char buffer[MAX_PATH] = {};
    get(buffer, MAX_PATH);
    return buffer;
}

TEST(SpecialFolders, KeywordsNameTheirFolders) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    const std::string system =
        Call([](char* b, UINT n) { return DWORD(GetSystemDirectoryA(b, n)); });
    const std::string windows =
        Call([](char* b, UINT n) { return DWORD(GetWindowsDirectoryA(b, n)); });
    ASSERT_FALSE(system.empty());

    struct Case {
        const char* keyword;
        std::string expected;
    };
    const Case cases[] = {
        {"tempdir", temp}, {"systemdir", system}, {"windowsdir", windows}, {"appdir", current},
        {"TEMPDIR", ""},   {"Tempdir", ""},       {"tempdir ", ""},        {"", ""},
        {"temp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(std::string(GetSpecialFolder(c.keyword).c_str()), c.expected);
    }
    const std::string tempDir = GetSpecialFolder("tempdir").c_str();
    ASSERT_FALSE(tempDir.empty());
    EXPECT_EQ(tempDir.back(), '\\');
}

TEST(SpecialFolders, AppdirFollowsTheCurrentFolder) {
    char original[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, original);
    const std::string windows = GetSpecialFolder("windowsdir").c_str();
    ASSERT_TRUE(SetCurrentDirectoryA(windows.c_str()));
    EXPECT_STREQ(GetSpecialFolder("appdir").c_str(), windows.c_str());
    SetCurrentDirectoryA(original);
    EXPECT_STREQ(GetSpecialFolder("appdir").c_str(), original);
}

}  // namespace
