// The stream table through the public functions under Wine: values written through handles and
// read back from the files, the 256-entry limit, temporary streams that outlive their close and
// whose files (even one left open) are gone after shutdown, refused temporary names, update
// streams, bank transfers and every kind of invalid handle.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ardelix/files.h"
#include "ardelix/shell_services.h"
#include "files/files_lifecycle.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/trace_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Binary mode keeps line endings exactly as the test gives them, so "\r" and "\n" reach the reader
// untranslated.
void MakeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string Str(const EngineString& s) {
    return s.c_str();
}

// Names of the files in the temporary folder that start with prefix.
std::vector<std::string> TempFiles(const std::string& prefix) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // The prefix is appended straight to the folder path, so this relies on GetSpecialFolder
    // returning it with a trailing separator.
    const std::string pattern = Str(GetSpecialFolder("tempdir")) + prefix + "*";
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled found with the first match, so the name is stored before
    // FindNextFileA overwrites it.
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Gives each test running banks and a fresh stream table. The folder member is constructed before
// SetUp and destroyed after TearDown, so it exists for as long as the table does, and the relative
// names in the tests rely on it.
class Streams : public ::testing::Test {
protected:
    void SetUp() override {
        StartBanks();
        StartStreamTable();
    }
    void TearDown() override {
        // Stops in the reverse order of SetUp. A test may already have stopped the table itself,
        // so this call has to tolerate a second stop.
        StopStreamTable();
        StopBanks();
    }
    TempWorkingFolder folder;
};

TEST_F(Streams, ValuesWrittenThroughHandlesReadBack) {
    const int32_t out = OpenFileForWriting("values.bin");
    ASSERT_NE(out, 0);
    EXPECT_EQ(StreamSize(out), 0);
    EXPECT_TRUE(StreamAtEnd(out));
    // Pairs one write with the stream position expected after it. Positions are running totals, so
    // the order of the steps matters.
    struct Step {
        void (*write)(int32_t);
        int32_t position;
    };
    // The sizes are 4 for the int, 4 for the float, 2 for the short, 1 for the byte, 4 for "abc"
    // with its terminating zero and 5 for "abc" with CR LF, which adds up to 20.
    const Step steps[] = {
        {[](int32_t s) { WriteStreamInt(s, 1); }, 4},
        {[](int32_t s) { WriteStreamFloat(s, 1.0f); }, 8},
        {[](int32_t s) { WriteStreamShort(s, -2); }, 10},
        {[](int32_t s) { WriteStreamByte(s, 300); }, 11},
        {[](int32_t s) { WriteStreamString(s, "abc"); }, 15},
        {[](int32_t s) { WriteStreamLine(s, "abc"); }, 20},
    };
    for (const Step& step : steps) {
        step.write(out);
        EXPECT_EQ(StreamPosition(out), step.position);
    }
    EXPECT_TRUE(StreamAtEnd(out));  // the size stays what it was at opening
    // Remaining is size minus position. The size was 0 at opening and 20 bytes were written, hence
    // 0 - 20.
    EXPECT_EQ(StreamRemaining(out), -20);
    CloseStream(out);
    EXPECT_EQ(StreamPath(out), EngineString());  // an ordinary stream leaves the table

    // Values are little-endian: 1.0f is 0x3F800000 and -2 is 0xFFFE. The byte write keeps only the
    // low eight bits, so 300 (0x12C) is stored as 0x2C.
    EXPECT_EQ(ReadWholeFile("values.bin"),
              (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF,
                     0x2C, 0x61, 0x62, 0x63, 0x00, 0x61, 0x62, 0x63, 0x0D, 0x0A}));

    const int32_t in = OpenFileForReading("values.bin");
    EXPECT_EQ(in, out);  // the freed entry is taken again
    // Reopening takes the size afresh, so the 20 bytes written through the earlier stream now
    // count.
    EXPECT_EQ(StreamSize(in), 20);
    EXPECT_FALSE(StreamAtEnd(in));
    EXPECT_EQ(ReadStreamInt(in), 1);
    EXPECT_EQ(ReadStreamFloat(in), 1.0f);
    EXPECT_EQ(ReadStreamShort(in), -2);
    EXPECT_EQ(ReadStreamByte(in), 0x2C);
    EXPECT_EQ(Str(ReadStreamString(in)), "abc");
    // The reads so far used 4 + 4 + 2 + 1 + 4 = 15 of the 20 bytes, which leaves "abc" and its CR
    // LF.
    EXPECT_EQ(StreamRemaining(in), 5);
    EXPECT_EQ(Str(ReadStreamLine(in)), "abc");
    EXPECT_TRUE(StreamAtEnd(in));
    EXPECT_EQ(Str(StreamPath(in)), "values.bin");
}

TEST_F(Streams, ALoneCrEndsALineAndLeavesTheNextByte) {
    MakeFile("cr.txt", "a\rb");
    const int32_t in = OpenFileForReading("cr.txt");
    EXPECT_EQ(Str(ReadStreamLine(in)), "a");
    // "a" and the CR are consumed. A reader that took the byte after the CR as part of the line
    // ending would be at 3 and lose the 'b'.
    EXPECT_EQ(StreamPosition(in), 2);
    EXPECT_EQ(ReadStreamByte(in), 'b');
}

TEST_F(Streams, UpdateStreamsReadAndWriteInPlace) {
    // Opening for update needs an existing file. Like opening for reading, it returns 0 instead of
    // creating one.
    EXPECT_EQ(OpenFileForUpdate("missing.bin"), 0);
    EXPECT_EQ(OpenFileForReading("missing.bin"), 0);
    MakeFile("update.bin", "0123456789");
    const int32_t s = OpenFileForUpdate("update.bin");
    EXPECT_EQ(StreamSize(s), 10);
    EXPECT_EQ(SeekStream(s, 3), 3);
    // Stored low byte first, 0x41 then 0x42, over the '3' and '4' at offsets 3 and 4.
    WriteStreamShort(s, 0x4241);  // "AB"
    // The read follows the write with no seek by the caller. C stdio requires repositioning
    // between the two directions on an update stream, so the switch has to work without the
    // caller's help.
    EXPECT_EQ(ReadStreamByte(s), '5');
    char block[4] = {};
    EXPECT_EQ(ReadStreamBytes(block, s, 1, 10), 4);
    EXPECT_EQ(std::string(block + 1, 3), "678");
    // The offset 1 applies to the source buffer, so 'x' is skipped. The stream is at its end, 10,
    // and the two bytes extend the file to 12.
    WriteStreamBytes("xyz", s, 1, 2);  // "yz" past the end
    EXPECT_EQ(StreamPosition(s), 12);
    // The size is still the 10 recorded at opening, so 10 - 12 gives -2.
    EXPECT_EQ(StreamRemaining(s), -2);
    CloseStream(s);
    EXPECT_EQ(ReadWholeFile("update.bin"),
              (Bytes{'0', '1', '2', 'A', 'B', '5', '6', '7', '8', '9', 'y', 'z'}));
}

TEST_F(Streams, TheTableHolds256StreamsAndDirectories) {
    MakeFile("shared.bin", "x");
    std::vector<int32_t> handles;
    for (int i = 0; i < 255; ++i)
        handles.push_back(OpenFileForReading("shared.bin"));
    // Directories take entries from the same table as files, so this one fills the last of the
    // 256.
    handles.push_back(OpenDirectory("."));
    // Handles are entry numbers counted from 1, which leaves 0 free to mean failure.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(handles[i], i + 1);

    // The temporary folder is shared with other programs and may already hold such names, so the
    // test compares before and after instead of expecting none.
    const std::vector<std::string> tempBefore = TempFiles("ARX");
    EXPECT_EQ(OpenFileForReading("shared.bin"), 0);
    EXPECT_EQ(OpenFileForWriting("other.bin"), 0);
    EXPECT_EQ(OpenDirectory("."), 0);
    EXPECT_EQ(CreateTempFile(), 0);
    EXPECT_EQ(CreateTempFileNamed("files_full_table.tmp"), 0);
    EXPECT_EQ(TempFiles("ARX"), tempBefore);  // a refused temporary file is not left behind
    EXPECT_TRUE(TempFiles("files_full_table").empty());

    // Frees one entry in the middle. The next open must find that gap, and the handle then reads
    // from the start of its own newly opened file.
    CloseStream(100);
    EXPECT_EQ(OpenFileForReading("shared.bin"), 100);
    EXPECT_EQ(ReadStreamByte(100), 'x');
}

TEST_F(Streams, TemporaryStreamsOutliveTheirCloseAndAreDeletedAtShutdown) {
    const std::string tempFolder = Str(GetSpecialFolder("tempdir"));
    const int32_t unique = CreateTempFile();
    ASSERT_NE(unique, 0);
    const std::string uniquePath = Str(StreamPath(unique));
    EXPECT_EQ(uniquePath.substr(0, tempFolder.size() + 3), tempFolder + "ARX");
    // The comparison ignores case, so the extension may come back as .tmp or .TMP.
    EXPECT_EQ(lstrcmpiA(uniquePath.c_str() + uniquePath.size() - 4, ".tmp"), 0) << uniquePath;
    WriteStreamString(unique, "kept until shutdown");
    CloseStream(unique);
    CloseStream(unique);  // a second close does nothing
    // Closing a temporary stream keeps its entry and path, which shutdown needs to delete the
    // file, while position and size read as 0.
    EXPECT_EQ(StreamPath(unique), EngineString(uniquePath.c_str()));
    EXPECT_EQ(StreamPosition(unique), 0);
    EXPECT_EQ(StreamSize(unique), 0);
    WriteStreamInt(unique, 7);  // closed: nothing is written
    // The text has 19 characters plus its terminating zero. Had the int write gone through, the
    // length would be 24.
    EXPECT_EQ(FileLength(uniquePath.c_str()), 20);

    // The handle stays taken after the close.
    const int32_t named = CreateTempFileNamed("files_streams_named.tmp");
    ASSERT_NE(named, 0);
    EXPECT_NE(named, unique);
    EXPECT_EQ(Str(StreamPath(named)), tempFolder + "files_streams_named.tmp");
    WriteStreamLine(named, "left open");  // never closed by the program

    const int32_t another = CreateTempFile();
    const std::string anotherPath = Str(StreamPath(another));
    EXPECT_NE(anotherPath, uniquePath);
    // FileKind gives 1 for an existing file and 0 when nothing is there, which the checks after
    // shutdown rely on.
    EXPECT_EQ(FileKind(anotherPath.c_str()), 1);

    // Stopped here and not left to TearDown, so that the deletions can be checked. One file was
    // closed beforehand and two are still open.
    StopStreamTable();
    for (const std::string& path :
         {uniquePath, tempFolder + "files_streams_named.tmp", anotherPath})
        EXPECT_EQ(FileKind(path.c_str()), 0) << path;
    EXPECT_EQ(StreamPath(unique), EngineString());
}

TEST_F(Streams, TemporaryNamesMustStayInTheTemporaryFolder) {
    for (const char* name : {"..\\files_escape.tmp", "../files_escape.tmp", "sub\\files_escape.tmp",
                             "C:files_escape.tmp", "", "..", "files_escape.tmp:alt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CreateTempFileNamed(name), 0);
    }
    // A name like "C:files_escape.tmp" resolves against the current folder of that drive, so a
    // wrongly accepted one could land here instead of in the temporary folder.
    EXPECT_EQ(FileKind("files_escape.tmp"), 0);
    const std::string parent = Str(GetSpecialFolder("tempdir")) + "..\\files_escape.tmp";
    EXPECT_EQ(FileKind(parent.c_str()), 0);
}

TEST_F(Streams, BankTransfersAreCutToTheBank) {
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int32_t bank = AllocateBank(8);
    WriteBankBlock(bank, 0, bytes, 8);
    const int32_t out = OpenFileForWriting("bank.bin");
    // Only 8 - 2 = 6 bytes follow offset 2, so the requested 100 is cut to 6.
    WriteBankToStream(bank, out, 2, 100);
    EXPECT_EQ(StreamPosition(out), 6);
    WriteBankToStream(bank, out, 8, 1);  // offset at the end
    WriteBankToStream(bank, out, -1, 1);
    // No bank 99 was allocated here. Like the two bad offsets above, it must write nothing, and
    // the six-byte file below confirms that.
    WriteBankToStream(99, out, 0, 1);
    CloseStream(out);
    EXPECT_EQ(ReadWholeFile("bank.bin"), (Bytes{3, 4, 5, 6, 7, 8}));

    const int32_t target = AllocateBank(4);
    const int32_t in = OpenFileForReading("bank.bin");
    // Room from offset 1 in a 4-byte bank is 3, so bytes 3 4 5 go in. The stream advances by those
    // 3 and not by the 100 requested.
    EXPECT_EQ(ReadBankFromStream(target, in, 1, 100), 3);
    EXPECT_EQ(StreamPosition(in), 3);
    // A refused transfer must not move the stream either: the last read below still finds 6 7 8.
    EXPECT_EQ(ReadBankFromStream(target, in, 4, 1), 0);
    EXPECT_EQ(ReadBankFromStream(99, in, 0, 1), 0);
    EXPECT_EQ(ReadBankFromStream(target, in, 0, 100), 3);  // only 3 bytes were left
    EXPECT_EQ(ReadBankInt(target, 0), 0x05080706);         // 6 7 8 over 0 3 4, then 5
}

TEST_F(Streams, InvalidHandlesDoNothing) {
    MakeFile("data.bin", "abcd");
    const int32_t closed = OpenFileForReading("data.bin");
    CloseStream(closed);
    const int32_t directory = OpenDirectory(".");
    // 257 is the first number past the table's 256 entries, while 0 and -1 lie below its first
    // handle.
    for (int32_t handle : {0, -1, 257, 1000, closed, directory}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(ReadStreamByte(handle), 0);
        EXPECT_EQ(ReadStreamInt(handle), 0);
        EXPECT_EQ(ReadStreamFloat(handle), 0.0f);
        EXPECT_EQ(Str(ReadStreamLine(handle)), "");
        // Filled with a marker so that a read returning 0 can also be shown to leave the caller's
        // buffer alone.
        char block[4] = {'q', 'q', 'q', 'q'};
        EXPECT_EQ(ReadStreamBytes(block, handle, 0, 4), 0);
        EXPECT_EQ(block[0], 'q');
        WriteStreamLine(handle, "nothing");
        EXPECT_EQ(SeekStream(handle, 2), 0);
        EXPECT_EQ(StreamPosition(handle), 0);
        EXPECT_EQ(StreamSize(handle), 0);
        CloseStream(handle);
    }
    // Queries work on the directory record, and CloseStream does not close it.
    EXPECT_EQ(Str(StreamPath(directory)), ".");
    EXPECT_TRUE(StreamAtEnd(directory));
    // An entry can still be listed although the loop passed this handle to CloseStream, so the
    // directory search survived.
    EXPECT_FALSE(Str(NextDirectoryEntry(directory)).empty());
}

// Files that cannot be opened and folders that do not exist leave one line each with the Win32
// reason, the public function and the path.
TEST_F(Streams, FailedOpensAreTracedWithTheReason) {
    TraceCapture trace;
    EXPECT_EQ(OpenFileForReading("no-such-file.bin"), 0);
    // Comparing the whole list also proves that exactly one line was written. 0x80070002 is Win32
    // error 2 in HRESULT form.
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{
                                 "ardelix: fopen failed ERROR_FILE_NOT_FOUND (0x80070002, "
                                 "file not found) in OpenFileForReading(\"no-such-file.bin\")"});
    // Cleared before each case, so every count below belongs to a single call.
    trace.Clear();
    EXPECT_EQ(OpenDirectory("no-such-folder"), 0);
    EXPECT_EQ(trace.LinesWith({"GetFileAttributesA failed", "in OpenDirectory(\"no-such-folder\")"})
                  .size(),
              1u);
    trace.Clear();
    EXPECT_FALSE(ChangeDirectory("no-such-folder"));
    EXPECT_EQ(trace.LinesWith({"SetCurrentDirectoryA failed", "in ChangeDirectory"}).size(), 1u);
    trace.Clear();
    MakeFile("here.bin", "x");
    const int32_t present = OpenFileForReading("here.bin");
    EXPECT_NE(present, 0);
    CloseStream(present);
    // An open and close that succeed leave no trace.
    EXPECT_TRUE(trace.Lines().empty());
}

// Uses TEST and not the fixture, because SetUp would already have started the table.
TEST(StreamTableLifecycle, NothingOpensBeforeTheTableExists) {
    EXPECT_EQ(OpenFileForWriting("never.bin"), 0);
    EXPECT_EQ(CreateTempFile(), 0);
    EXPECT_EQ(OpenDirectory("."), 0);
    // The refusal has to come before the file is created, or an empty never.bin would remain.
    EXPECT_EQ(FileKind("never.bin"), 0);
    StopStreamTable();  // harmless without a table
}

}  // namespace
