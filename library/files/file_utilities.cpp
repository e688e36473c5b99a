// Whole-file and folder utilities over the ANSI Win32 calls, and RunProgram, which replaces the
// process through the runtime's exec call. Each reports the Win32 result, and a failed call leaves
// a trace line with the path. FileKind is a question, not an action: a missing path is its answer.
#include <windows.h>

#include <process.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ardelix/files.h"
#include "core/failure_trace.h"
#include "core/file_errors.h"

namespace {

// A Win32 call's BOOL result, traced as function(path) when it failed.
bool Succeeded(BOOL result, const char* call, const char* function, const EngineString& path) {
    if (result) return true;
    TraceFailedCall(call, ResultFromWin32(GetLastError()), function, path.c_str());
    return false;
}

}  // namespace

EngineString CurrentDirectory() {
    char buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    if (length > 0 && length < MAX_PATH) return EngineString(buffer);
    // Too long for the usual buffer (some systems' ANSI call then fails outright): the wide call
    // gives the whole path, converted to the ANSI code page the library's strings use.
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> wide(needed);
    if (needed == 0 || GetCurrentDirectoryW(needed, wide.data()) == 0) {
        TraceFailedCall("GetCurrentDirectoryW", ResultFromWin32(GetLastError()),
                        "CurrentDirectory");
        return EngineString();
    }
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        TraceFailedCall("WideCharToMultiByte", ResultFromWin32(GetLastError()), "CurrentDirectory");
        return EngineString();
    }
    std::vector<char> text(size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, text.data(), bytes, nullptr, nullptr);
    return EngineString(text.data());
}

bool ChangeDirectory(const EngineString& path) {
    return Succeeded(SetCurrentDirectoryA(path.c_str()), "SetCurrentDirectoryA", "ChangeDirectory",
                     path);
}

bool MakeDirectory(const EngineString& path) {
    return Succeeded(CreateDirectoryA(path.c_str(), nullptr), "CreateDirectoryA", "MakeDirectory",
                     path);
}

bool DeleteDirectory(const EngineString& path) {
    return Succeeded(RemoveDirectoryA(path.c_str()), "RemoveDirectoryA", "DeleteDirectory", path);
}

int32_t FileKind(const EngineString& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Nothing there is the answer 0 gives; a refused look (no access, the disk gone) gives the
        // same 0 but says so, as the name may well exist.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            TraceFailedCall("GetFileAttributesA", ResultFromWin32(error), "FileKind", path.c_str());
        return 0;
    }
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? 2 : 1;
}

int32_t FileLength(const EngineString& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // The runtime keeps the Win32 error of the failed open beside errno.
        TraceFailedCall("fopen", ResultFromWin32(uint32_t(_doserrno)), "FileLength", path.c_str());
        return 0;
    }
    long length = 0;
    if (std::fseek(file, 0, SEEK_END) != 0) {
        TraceFailedCall("fseek", FileErrorResult(), "FileLength", path.c_str());
    } else if ((length = std::ftell(file)) < 0) {
        TraceFailedCall("ftell", FileErrorResult(), "FileLength", path.c_str());
    }
    std::fclose(file);
    return length > 0 && length <= INT32_MAX ? int32_t(length) : 0;
}

bool DuplicateFile(const EngineString& source, const EngineString& destination) {
    return Succeeded(CopyFileA(source.c_str(), destination.c_str(), FALSE), "CopyFileA",
                     "DuplicateFile", source);
}

void EraseFile(const EngineString& path) {
    Succeeded(DeleteFileA(path.c_str()), "DeleteFileA", "EraseFile", path);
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
    // Only a failed exec comes back here.
    const std::string why = std::string("_execl failed: ") + std::strerror(errno);
    TraceFailure(why.c_str(), "RunProgram", text);
    return -1;
}
