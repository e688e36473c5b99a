// Fuzzes the stream readers on arbitrary file contents: strings, lines and values read in an order
// the first byte chooses, until the end. Every text must be exactly the bytes at the position it
// was read from, and the library's position must stay with the file's own (apart from the byte
// reader's counted reads past the end); the loop is bounded by the file's size.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/stream_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t order = data[0];
    std::vector<uint8_t> contents(data + 1, data + size);
    std::FILE* file = fmemopen(contents.data(), contents.size(), "rb");
    if (file == nullptr) return 0;
    StreamFile stream(file);
    const int32_t length = int32_t(contents.size());
    if (stream.Size() != length) __builtin_trap();

    int32_t pastEnd = 0;  // bytes the byte reader counted without reading
    for (int32_t step = 0; step <= length + 1 && stream.Position() - pastEnd < length; ++step) {
        const int32_t before = stream.Position();
        const int kind = (order >> ((step % 4) * 2)) & 3;
        if (kind == 0 || kind == 1) {
            const EngineString text = kind == 0 ? stream.ReadString() : stream.ReadLine();
            const int32_t n = text.Length();
            if (n > length - before || std::memcmp(text.c_str(), &contents[before], n) != 0)
                __builtin_trap();
            if (stream.Position() <= before) __builtin_trap();  // every text read moves on
            if (kind == 0 && before + n < length && contents[before + n] != 0) __builtin_trap();
        } else if (kind == 2) {
            const uint8_t byte = stream.ReadByte();
            if (before >= length)
                ++pastEnd;
            else if (byte != contents[before])
                __builtin_trap();
        } else {
            stream.ReadInt();
        }
        if (stream.Position() - pastEnd != int32_t(std::ftell(file))) __builtin_trap();
    }
    if (stream.Position() - pastEnd != length) __builtin_trap();
    return 0;
}
