// Stream encodings over real C files: the byte layout of every value kind, string and line reading
// with every kind of ending, texts far beyond 1023 characters, short reads at the end, the
// library's own position and size, and update streams turning between reading and writing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/stream_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A scratch file in the working folder, named after the running test and removed afterwards.
class ScratchFile {
public:
    ScratchFile() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::string("stream_file_") + info->name() + ".tmp";
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    std::FILE* Open(const char* mode) const { return std::fopen(path.c_str(), mode); }
    // Writes the bytes and opens the file again with mode.
    std::FILE* OpenWith(const Bytes& bytes, const char* mode) const {
        std::FILE* f = Open("wb");
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return Open(mode);
    }
    Bytes Contents() const {
        Bytes bytes;
        if (std::FILE* f = Open("rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF)
                bytes.push_back(uint8_t(c));
            std::fclose(f);
        }
        return bytes;
    }

private:
    std::string path;
};

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(StreamFile, EachValueKindHasItsByteLayout) {
    struct Case {
        const char* what;
        void (*write)(StreamFile&);
        Bytes bytes;
    };
    const Case cases[] = {
        {"int 1", [](StreamFile& s) { s.WriteInt(1); }, {0x01, 0x00, 0x00, 0x00}},
        {"int -2", [](StreamFile& s) { s.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"float 1.0", [](StreamFile& s) { s.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"short -2", [](StreamFile& s) { s.WriteShort(-2); }, {0xFE, 0xFF}},
        {"short 0x12345", [](StreamFile& s) { s.WriteShort(0x12345); }, {0x45, 0x23}},
        {"byte 300", [](StreamFile& s) { s.WriteByte(300); }, {0x2C}},
        {"string abc", [](StreamFile& s) { s.WriteString("abc"); }, {0x61, 0x62, 0x63, 0x00}},
        {"line abc", [](StreamFile& s) { s.WriteLine("abc"); }, {0x61, 0x62, 0x63, 0x0D, 0x0A}},
        {"empty string", [](StreamFile& s) { s.WriteString(""); }, {0x00}},
        {"empty line", [](StreamFile& s) { s.WriteLine(""); }, {0x0D, 0x0A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFile scratch;
        {
            StreamFile stream(scratch.Open("wb+"));
            c.write(stream);
            EXPECT_EQ(stream.Position(), int32_t(c.bytes.size()));
            EXPECT_EQ(stream.Size(), 0);  // measured at opening; writing does not change it
        }
        EXPECT_EQ(scratch.Contents(), c.bytes);
    }
}

TEST(StreamFile, ValuesReadBackWithTheirSigns) {
    ScratchFile scratch;
    StreamFile stream(scratch.OpenWith(
        {0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0xBF, 0x04, 0x03, 0x02, 0x01},
        "rb"));
    EXPECT_EQ(stream.Size(), 15);
    EXPECT_EQ(stream.ReadByte(), 255);
    EXPECT_EQ(stream.ReadShort(), -2);
    EXPECT_EQ(stream.ReadInt(), -2);
    EXPECT_EQ(stream.ReadFloat(), -1.5f);
    EXPECT_EQ(stream.ReadInt(), 0x01020304);
    EXPECT_EQ(stream.Position(), 15);
}

TEST(StreamFile, ValuesReadShortAtTheEndHaveZeroBytes) {
    ScratchFile scratch;
    StreamFile stream(scratch.OpenWith({0x01, 0x02, 0x03}, "rb"));
    EXPECT_EQ(stream.ReadInt(), 0x030201);
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(stream.ReadInt(), 0);
    EXPECT_EQ(stream.ReadShort(), 0);
    EXPECT_EQ(stream.ReadFloat(), 0.0f);
    EXPECT_EQ(stream.Position(), 3);
    // The byte reader counts one even when nothing is left.
    EXPECT_EQ(stream.ReadByte(), 0);
    EXPECT_EQ(stream.ReadByte(), 0);
    EXPECT_EQ(stream.Position(), 5);
}

struct TextStep {
    std::string text;
    int32_t position;
};

// Reads texts one after another and checks each with the position after it.
void ExpectTexts(const Bytes& bytes, bool lines, const std::vector<TextStep>& steps) {
    ScratchFile scratch;
    StreamFile stream(scratch.OpenWith(bytes, "rb"));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const EngineString text = lines ? stream.ReadLine() : stream.ReadString();
        EXPECT_EQ(std::string(text.c_str()), steps[i].text);
        EXPECT_EQ(stream.Position(), steps[i].position);
    }
}

TEST(StreamFile, LinesEndAtCrLfOrCrLf) {
    struct Case {
        const char* bytes;
        std::vector<TextStep> steps;
    };
    const Case cases[] = {
        {"a\rb", {{"a", 2}, {"b", 3}, {"", 3}}},  // a CR alone leaves the next byte to read
        {"a\r\nb\n", {{"a", 3}, {"b", 5}}},
        {"a\n\rb", {{"a", 2}, {"", 3}, {"b", 4}}},
        {"\r\r\n\n", {{"", 1}, {"", 3}, {"", 4}}},
        {"abc", {{"abc", 3}, {"", 3}}},  // the end of the file ends the last line
        {"ab\r", {{"ab", 3}, {"", 3}}},
        {"", {{"", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ExpectTexts(Text(c.bytes), true, c.steps);
    }
}

TEST(StreamFile, StringsEndAtNulOrTheEnd) {
    ExpectTexts(Text(std::string("abc\0\0de", 7)), false, {{"abc", 4}, {"", 5}, {"de", 7}});
    // A line may hold a NUL byte: the text ends there, but the whole line is consumed.
    ExpectTexts(Text(std::string("ab\0cd\r\nx", 8)), true, {{"ab", 7}, {"x", 8}});
}

TEST(StreamFile, LongTextsAreReadWhole) {
    const std::string longText(5000, 'q');
    ScratchFile scratch;
    {
        StreamFile stream(scratch.Open("wb+"));
        stream.WriteString(longText.c_str());
        stream.WriteLine(longText.c_str());
        stream.WriteString("after");
    }
    StreamFile stream(scratch.Open("rb"));
    EXPECT_EQ(std::string(stream.ReadString().c_str()), longText);
    EXPECT_EQ(stream.Position(), 5001);
    EXPECT_EQ(std::string(stream.ReadLine().c_str()), longText);
    EXPECT_EQ(stream.Position(), 10003);
    EXPECT_EQ(std::string(stream.ReadString().c_str()), "after");
}

TEST(StreamFile, UpdateStreamsTurnBetweenReadingAndWriting) {
    ScratchFile scratch;
    {
        StreamFile stream(scratch.OpenWith(Text("a\rbcd"), "rb+"));
        EXPECT_EQ(std::string(stream.ReadLine().c_str()), "a");  // looked at 'b' and put it back
        stream.WriteByte('X');                                   // lands where 'b' was
        EXPECT_EQ(stream.ReadByte(), 'c');
        stream.WriteShort(0x5A59);  // "YZ" over 'd' and past the end
        EXPECT_EQ(stream.Position(), 6);
        EXPECT_EQ(stream.Seek(0), 0);
        EXPECT_EQ(stream.ReadInt(), int32_t('a' | ('\r' << 8) | ('X' << 16) | ('c' << 24)));
    }
    EXPECT_EQ(scratch.Contents(), Text("a\rXcYZ"));
}

TEST(StreamFile, SeekingSetsThePositionTheFileReports) {
    ScratchFile scratch;
    StreamFile stream(scratch.OpenWith(Text("0123456789"), "rb"));
    EXPECT_EQ(stream.Seek(4), 4);
    EXPECT_EQ(stream.ReadByte(), '4');
    EXPECT_EQ(stream.Seek(20), 20);  // past the end is allowed; the size stays
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_EQ(stream.Seek(-1), 20);  // a failed seek leaves the file where it was
}

TEST(StreamFile, BlocksMoveUpToTheirCount) {
    ScratchFile scratch;
    StreamFile stream(scratch.OpenWith(Text("abcdef"), "rb+"));
    char block[8] = {};
    EXPECT_EQ(stream.ReadBytes(block, 4), 4);
    EXPECT_EQ(std::string(block), "abcd");
    EXPECT_EQ(stream.ReadBytes(block, 8), 2);
    EXPECT_EQ(stream.ReadBytes(block, -5), 0);
    EXPECT_EQ(stream.ReadBytes(nullptr, 5), 0);
    EXPECT_EQ(stream.WriteBytes("xyz", 3), 3);
    EXPECT_EQ(stream.WriteBytes("xyz", 0), 0);
    EXPECT_EQ(stream.Position(), 9);
    stream.Close();
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(scratch.Contents(), Text("abcdefxyz"));
}

TEST(StreamFile, WithoutAFileNothingHappens) {
    StreamFile stream(nullptr);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.ReadByte(), 0);
    EXPECT_EQ(stream.ReadInt(), 0);
    EXPECT_TRUE(stream.ReadString().IsEmpty());
    EXPECT_TRUE(stream.ReadLine().IsEmpty());
    stream.WriteByte(1);
    stream.WriteLine("x");
    EXPECT_EQ(stream.Seek(3), 0);
    EXPECT_EQ(stream.Position(), 0);
}

}  // namespace
