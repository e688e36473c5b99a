// Whole-file and folder utilities over the ANSI Win32 calls, and RunProgram, which replaces the
// process through the runtime's exec call. Each reports the Win32 result and nothing else.
#include <windows.h>

#include <process.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ardelix/files.h"

EngineString CurrentDirectory() {
    char buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    if (length > 0 && length < MAX_PATH) return EngineString(buffer);
    // Too long for the usual buffer (some systems' ANSI call then fails outright): the wide call
    // gives the whole path, converted to the ANSI code page the library's strings use.
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return EngineString();
    std::vector<wchar_t> wide(needed);
    if (GetCurrentDirectoryW(needed, wide.data()) == 0) return EngineString();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return EngineString();
    std::vector<char> text(size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, text.data(), bytes, nullptr, nullptr);
    return EngineString(text.data());
}

bool ChangeDirectory(const EngineString& path) {
    return SetCurrentDirectoryA(path.c_str()) != 0;
}

bool MakeDirectory(const EngineString& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool DeleteDirectory(const EngineString& path) {
    return RemoveDirectoryA(path.c_str()) != 0;
}

int32_t FileKind(const EngineString& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? 2 : 1;
}

int32_t FileLength(const EngineString& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    long length = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    std::fclose(file);
    return length > 0 && length <= INT32_MAX ? int32_t(length) : 0;
}

bool DuplicateFile(const EngineString& source, const EngineString& destination) {
    return CopyFileA(source.c_str(), destination.c_str(), FALSE) != 0;
}

void EraseFile(const EngineString& path) {
    DeleteFileA(path.c_str());
}

int32_t RunProgram(const EngineString& path) {
    // The exec call ends this process without flushing the runtime's file buffers, so what the
    // program wrote to its streams is pushed out first.
    std::fflush(nullptr);
    // The runtime joins arguments with spaces unquoted; a path with spaces would reach the new
    // program as several arguments.
    const char* text = path.c_str();
    const bool needsQuotes = std::strpbrk(text, " \t") != nullptr;
    const EngineString argument = needsQuotes ? "\"" + path + "\"" : path;
    _execl(text, argument.c_str(), static_cast<const char*>(nullptr));
    return -1;
}
