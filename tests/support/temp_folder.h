// A fresh temporary folder made the working folder for one test, so numbered files, saved pictures
// and streams start from an empty folder; afterwards the previous working folder is restored and
// the folder removed with everything in it (nested folders and paths longer than 260 characters
// included, through the wide calls with the long-path prefix).
#pragma once

#include <windows.h>

#include <string>

class TempWorkingFolder {
public:
    TempWorkingFolder() {
        char previousPath[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previousPath);
        previous = previousPath;
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        for (unsigned n = GetTickCount();; ++n) {
            path = std::string(base) + "ardelix_test_" + std::to_string(n);
            if (CreateDirectoryA(path.c_str(), nullptr)) break;
        }
        SetCurrentDirectoryA(path.c_str());
    }
    ~TempWorkingFolder() {
        SetCurrentDirectoryA(previous.c_str());
        RemoveTree(L"\\\\?\\" + std::wstring(path.begin(), path.end()));
    }
    TempWorkingFolder(const TempWorkingFolder&) = delete;
    TempWorkingFolder& operator=(const TempWorkingFolder&) = delete;

    // Removes a folder with everything in it (a "\\\\?\\" path for long names).
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(full);
                } else {
                    DeleteFileW(full.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }

private:
    std::string previous;
    std::string path;
};
