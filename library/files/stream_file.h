// One open file of the stream table as the library sees it: a buffered C file with the position and
// size the library counts itself, and the value, string and line encodings read and written
// through it. Plain C stdio only, so the encodings are tested natively and fuzzed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ardelix/strings.h"

class StreamFile {
public:
    // Takes an open file (or null for a record without one) and measures its length.
    explicit StreamFile(std::FILE* file);
    // The positioning call ("fseek" or "ftell") that failed while the length was measured, or
    // null: a stream of unknown length answers its size and end wrongly, so its opener refuses it.
    const char* FailedMeasure() const { return failedMeasure; }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;
    ~StreamFile() { Close(); }

    // Closes the file; position and size go back to 0.
    void Close();
    bool IsOpen() const { return file != nullptr; }

    int32_t Position() const { return position; }
    int32_t Size() const { return size; }
    // Moves to offset from the start; the position becomes what the file then reports.
    int32_t Seek(int32_t offset);

    // Up to count bytes; returns how many moved. count <= 0 moves nothing.
    int32_t ReadBytes(void* destination, int32_t count);
    int32_t WriteBytes(const void* source, int32_t count);

    // Values read short at the end have their missing bytes zero. The byte reader and writer
    // advance the position by 1 whatever happens; the others by the bytes that moved.
    uint8_t ReadByte();
    int16_t ReadShort();
    int32_t ReadInt();
    float ReadFloat();
    void WriteByte(int32_t value);
    void WriteShort(int32_t value);
    void WriteInt(int32_t value);
    void WriteFloat(float value);

    // Text up to a NUL byte or the end of the file, read whole however long it is; the NUL is
    // consumed and counted.
    EngineString ReadString();
    // Text up to a CR, LF or CR LF ending or the end of the file, read whole; the ending is
    // consumed and counted. A CR followed by anything else leaves that byte to be read next.
    EngineString ReadLine();
    void WriteString(const EngineString& text);
    void WriteLine(const EngineString& text);

private:
    enum class Direction : uint8_t { None, Reading, Writing };
    // C stdio requires a positioning call when an update stream turns from reading to writing or
    // back; without it the runtime may write at a stale offset or return stale buffer bytes.
    void Turn(Direction next);
    int32_t ReadValue(uint8_t* bytes, int32_t count);
    // What ends a text: a NUL byte for strings, a CR, LF or CR LF for lines. Either is consumed
    // and counted.
    enum class TextEnd : uint8_t { Nul, LineBreak };
    EngineString ReadText(TextEnd ending);

    std::FILE* file;
    int32_t position = 0;
    int32_t size = 0;
    const char* failedMeasure = nullptr;
    Direction last = Direction::None;
};
