// Stream values over C stdio. Strings and lines are read one character at a time, as buffered
// stdio makes cheap, into a growing buffer: a text longer than any fixed limit is returned whole
// rather than cut, so what WriteString / WriteLine stored always reads back unchanged.
#include "files/stream_file.h"

#include <new>
#include <string>

#include "core/failure_trace.h"
#include "core/file_errors.h"
#include "files/little_endian.h"

StreamFile::StreamFile(std::FILE* f) : file(f) {
    if (file == nullptr) return;
    const long start = std::ftell(file);
    if (start < 0) {
        failedMeasure = "ftell";
        return;
    }
    if (std::fseek(file, 0, SEEK_END) != 0) {
        failedMeasure = "fseek";
        return;
    }
    const long end = std::ftell(file);
    if (end < 0) failedMeasure = "ftell";
    size = end > 0 && end <= INT32_MAX ? int32_t(end) : 0;
    if (std::fseek(file, start, SEEK_SET) != 0 && failedMeasure == nullptr) failedMeasure = "fseek";
}

void StreamFile::Close() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    position = 0;
    size = 0;
    last = Direction::None;
}

void StreamFile::Turn(Direction next) {
    if (last != Direction::None && last != next && std::fseek(file, 0, SEEK_CUR) != 0)
        TraceFailedCall("fseek", FileErrorResult(),
                        next == Direction::Reading ? "ReadStream" : "WriteStream");
    last = next;
}

int32_t StreamFile::Seek(int32_t offset) {
    if (file == nullptr) return 0;
    if (std::fseek(file, offset, SEEK_SET) != 0)
        TraceFailedCall("fseek", FileErrorResult(), "SeekStream");
    last = Direction::None;
    const long now = std::ftell(file);
    if (now < 0) TraceFailedCall("ftell", FileErrorResult(), "SeekStream");
    position = now >= 0 && now <= INT32_MAX ? int32_t(now) : position;
    return position;
}

int32_t StreamFile::ReadBytes(void* destination, int32_t count) {
    if (file == nullptr || destination == nullptr || count <= 0) return 0;
    Turn(Direction::Reading);
    const int32_t read = int32_t(std::fread(destination, 1, size_t(count), file));
    // Short at the end of the file is normal; short by an error is traced, once for this read.
    if (read < count) TraceFileError(file, "fread", "ReadStream");
    position += read;
    return read;
}

int32_t StreamFile::WriteBytes(const void* source, int32_t count) {
    if (file == nullptr || source == nullptr || count <= 0) return 0;
    Turn(Direction::Writing);
    const int32_t written = int32_t(std::fwrite(source, 1, size_t(count), file));
    if (written < count) {
        TraceFailedCall("fwrite", FileErrorResult(), "WriteStream");
        std::clearerr(file);
    }
    position += written;
    return written;
}

int32_t StreamFile::ReadValue(uint8_t* bytes, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = 0;
    return ReadBytes(bytes, count);
}

uint8_t StreamFile::ReadByte() {
    if (file == nullptr) return 0;
    uint8_t byte = 0;
    if (ReadValue(&byte, 1) == 0) ++position;  // the byte reader always counts one
    return byte;
}

int16_t StreamFile::ReadShort() {
    uint8_t bytes[2];
    ReadValue(bytes, 2);
    return int16_t(LoadLittleEndian16(bytes));
}

int32_t StreamFile::ReadInt() {
    uint8_t bytes[4];
    ReadValue(bytes, 4);
    return int32_t(LoadLittleEndian32(bytes));
}

float StreamFile::ReadFloat() {
    uint8_t bytes[4];
    ReadValue(bytes, 4);
    return FloatFromBits(LoadLittleEndian32(bytes));
}

void StreamFile::WriteByte(int32_t value) {
    if (file == nullptr) return;
    const uint8_t byte = uint8_t(value);
    if (WriteBytes(&byte, 1) == 0) ++position;  // the byte writer always counts one
}

void StreamFile::WriteShort(int32_t value) {
    uint8_t bytes[2];
    StoreLittleEndian16(bytes, uint32_t(value));
    WriteBytes(bytes, 2);
}

void StreamFile::WriteInt(int32_t value) {
    uint8_t bytes[4];
    StoreLittleEndian32(bytes, uint32_t(value));
    WriteBytes(bytes, 4);
}

void StreamFile::WriteFloat(float value) {
    uint8_t bytes[4];
    StoreLittleEndian32(bytes, FloatBits(value));
    WriteBytes(bytes, 4);
}

EngineString StreamFile::ReadString() {
    return ReadText(TextEnd::Nul);
}

EngineString StreamFile::ReadLine() {
    return ReadText(TextEnd::LineBreak);
}

EngineString StreamFile::ReadText(TextEnd ending) {
    if (file == nullptr) return EngineString();
    Turn(Direction::Reading);
    std::string text;
    // Memory running out drops the text but still consumes it up to its ending, so the next read
    // starts where it would have.
    bool outOfMemory = false;
    int c;
    while ((c = std::getc(file)) != EOF) {
        ++position;
        if (ending == TextEnd::Nul ? c == 0 : c == '\n') break;
        if (ending == TextEnd::LineBreak && c == '\r') {
            const int next = std::getc(file);
            if (next == '\n')
                ++position;
            else if (next != EOF)
                std::ungetc(next, file);
            break;
        }
        if (outOfMemory) continue;
        try {
            text.push_back(char(c));
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            std::string().swap(text);
        }
    }
    if (!outOfMemory) {
        try {
            // A NUL inside a line ends the text there, as it would any library string.
            return EngineString(text.c_str());
        } catch (const std::bad_alloc&) {}
    }
    TraceOutOfMemory(ending == TextEnd::Nul ? "ReadStreamString" : "ReadStreamLine");
    return EngineString();
}

void StreamFile::WriteString(const EngineString& text) {
    WriteBytes(text.c_str(), text.Length() + 1);
}

void StreamFile::WriteLine(const EngineString& text) {
    WriteBytes(text.c_str(), text.Length());
    WriteBytes("\r\n", 2);
}
