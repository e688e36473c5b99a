// A fresh temporary folder made the working folder for one test, so numbered files and saved
// pictures start from an empty folder; the previous working folder is restored afterwards.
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
            path = std::string(base) + "ardelix_images_" + std::to_string(n);
            if (CreateDirectoryA(path.c_str(), nullptr)) break;
        }
        SetCurrentDirectoryA(path.c_str());
    }
    ~TempWorkingFolder() {
        SetCurrentDirectoryA(previous.c_str());
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                const std::string full = path + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveDirectoryA(full.c_str());
                } else {
                    DeleteFileA(full.c_str());
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(path.c_str());
    }
    TempWorkingFolder(const TempWorkingFolder&) = delete;
    TempWorkingFolder& operator=(const TempWorkingFolder&) = delete;

private:
    std::string previous;
    std::string path;
};
