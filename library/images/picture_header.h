// The check every picture loader makes before D3DX decodes a file: its header is read first and
// sizes no texture of this device could hold are refused. D3DX sizes a DDS file's data in 32-bit
// arithmetic, so a forged header whose size overflows makes it read far past the file's end.
#pragma once

#include <cstdint>
#include <string>

// True when the file image in memory has a readable header declaring a size the device can hold;
// otherwise the reason is traced for the library function and subject named.
bool PictureMemoryLoadable(const void* data, uint32_t size, const char* function,
                           const std::string& subject);
// The same for a picture file, the path being the subject.
bool PictureFileLoadable(const char* path, const char* function);
