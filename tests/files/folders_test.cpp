// Folders and file utilities under Wine: listing folders through handles of the stream table,
// file kinds and lengths (missing paths included), creating, entering and removing folders, a
// current folder longer than 260 characters, copying and erasing files, and RunProgram replacing
// a real process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ardelix/files.h"
#include "files/files_lifecycle.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

std::string Str(const EngineString& s) {
    return s.c_str();
}

void MakeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override { StartStreamTable(); }
    void TearDown() override { StopStreamTable(); }
    TempWorkingFolder folder;
};

// Every name a listing gives until its first empty string (bounded, in case it never ends).
std::vector<std::string> List(int32_t directory) {
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) {
        const std::string name = Str(NextDirectoryEntry(directory));
        if (name.empty()) break;
        names.push_back(name);
    }
    return names;
}

TEST_F(Folders, AnEmptyFolderListsItsTwoDotEntriesThenNothing) {
    ASSERT_TRUE(MakeDirectory("empty"));
    for (const char* path : {"empty", "empty\\"}) {
        SCOPED_TRACE(path);
        const int32_t directory = OpenDirectory(path);
        ASSERT_NE(directory, 0);
        EXPECT_EQ(List(directory), (std::vector<std::string>{".", ".."}));
        EXPECT_EQ(Str(NextDirectoryEntry(directory)), "");  // stays over
        CloseDirectory(directory);
    }
}

TEST_F(Folders, ListingsGiveEveryEntryAndHandlesAreFreed) {
    MakeDirectory("full");
    MakeFile("full\\one.txt", "1");
    MakeFile("full\\two.bin", "22");
    MakeDirectory("full\\inner");
    const int32_t directory = OpenDirectory("full");
    std::vector<std::string> names = List(directory);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "inner", "one.txt", "two.bin"}));
    EXPECT_EQ(OpenDirectory("full\\one.txt"), 0);
    EXPECT_EQ(OpenDirectory("missing"), 0);

    const int32_t file = OpenFileForReading("full\\one.txt");
    CloseDirectory(file);  // not a directory: the stream stays open
    EXPECT_EQ(ReadStreamByte(file), '1');
    CloseDirectory(directory);
    EXPECT_EQ(Str(NextDirectoryEntry(directory)), "");
    EXPECT_EQ(OpenDirectory("full"), directory);  // the freed entry is taken again
    for (int32_t handle : {0, -1, 257, file})
        EXPECT_EQ(Str(NextDirectoryEntry(handle)), "");
}

TEST_F(Folders, KindsAndLengthsOfPaths) {
    MakeDirectory("folder");
    MakeFile("empty.bin", "");
    MakeFile("five.bin", "12345");
    struct Case {
        const char* path;
        int32_t kind;
        int32_t length;
    };
    const Case cases[] = {
        {"missing.bin", 0, 0}, {"missing\\deeper.bin", 0, 0}, {"", 0, 0},
        {"folder", 2, 0},      {"empty.bin", 1, 0},           {"five.bin", 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileKind(c.path), c.kind);
        EXPECT_EQ(FileLength(c.path), c.length);
    }
}

TEST_F(Folders, FoldersAreMadeEnteredAndRemoved) {
    const std::string start = Str(CurrentDirectory());
    EXPECT_TRUE(MakeDirectory("made"));
    EXPECT_FALSE(MakeDirectory("made"));
    EXPECT_FALSE(MakeDirectory("no\\such\\parent"));
    EXPECT_TRUE(ChangeDirectory("made"));
    EXPECT_EQ(Str(CurrentDirectory()), start + "\\made");
    MakeFile("inside.txt", "x");
    EXPECT_FALSE(ChangeDirectory("missing"));
    EXPECT_TRUE(ChangeDirectory(".."));
    EXPECT_EQ(Str(CurrentDirectory()), start);
    EXPECT_FALSE(DeleteDirectory("made"));  // not empty
    EraseFile("made\\inside.txt");
    EXPECT_TRUE(DeleteDirectory("made"));
    EXPECT_EQ(FileKind("made"), 0);
    EXPECT_FALSE(DeleteDirectory("made"));
}

TEST_F(Folders, CurrentFoldersLongerThanTheUsualBufferComeBackWhole) {
    const std::string start = Str(CurrentDirectory());
    const std::string part(60, 'd');
    std::string expected = start;
    while (expected.size() <= MAX_PATH + 20) {
        if (!MakeDirectory(part.c_str()) || !ChangeDirectory(part.c_str())) break;
        expected += "\\" + part;
    }
    if (expected.size() <= MAX_PATH) {
        ChangeDirectory(start.c_str());
        GTEST_SKIP() << "this file system does not let a folder path pass 260 characters";
    }
    EXPECT_EQ(Str(CurrentDirectory()), expected);
    EXPECT_TRUE(ChangeDirectory(start.c_str()));
}

TEST_F(Folders, FilesAreCopiedOverAndErased) {
    MakeFile("source.txt", "new contents");
    MakeFile("target.txt", "old");
    EXPECT_TRUE(DuplicateFile("source.txt", "target.txt"));
    EXPECT_EQ(ReadWholeFile<std::string>("target.txt"), "new contents");
    EXPECT_FALSE(DuplicateFile("missing.txt", "other.txt"));
    EXPECT_EQ(FileKind("other.txt"), 0);
    EraseFile("target.txt");
    EXPECT_EQ(FileKind("target.txt"), 0);
    EraseFile("target.txt");  // already gone: nothing happens
    EXPECT_EQ(FileKind("source.txt"), 1);
}

TEST_F(Folders, RunProgramFailsForAMissingProgram) {
    EXPECT_EQ(RunProgram("no_such_program.exe"), -1);
    EXPECT_EQ(RunProgram(""), -1);
}

// Starts the probe, which replaces itself through RunProgram with a copy of itself at a path with
// a space in it, and checks what the replacement recorded.
TEST_F(Folders, RunProgramReplacesTheProcess) {
    ASSERT_TRUE(MakeDirectory("run target"));
    const std::string here = Str(CurrentDirectory());
    const std::string target = here + "\\run target\\probe copy.exe";
    ASSERT_TRUE(CopyFileA(ARDELIX_RUN_PROBE, target.c_str(), FALSE));

    std::string line = "\"" + std::string(ARDELIX_RUN_PROBE) + "\" exec \"" + target + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    if (!ended) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(ended);
    EXPECT_NE(exitCode, 3u) << "RunProgram returned";

    // The replacement runs on its own: wait (bounded) for what it writes.
    std::string marker;
    for (int i = 0; i < 300 && marker.find('\n') == std::string::npos; ++i) {
        Sleep(100);
        marker = ReadWholeFile<std::string>("exec_marker.txt");
    }
    Sleep(200);  // let the marker's last bytes land
    marker = ReadWholeFile<std::string>("exec_marker.txt");
    EXPECT_EQ(marker, "1\n" + target);
    // The open stream's buffered line reached the file before the process was replaced.
    EXPECT_EQ(ReadWholeFile<std::string>("exec_before.txt"), "written before the exec\r\n");
    for (int i = 0; i < 50 && !DeleteFileA(target.c_str()); ++i)
        Sleep(100);  // the copy may still be running for a moment
}

}  // namespace
