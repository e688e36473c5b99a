// The in-memory picture loaders for the library's other loaders (the mounted pack's), so that a
// picture that does not decode is traced under their own public function and entry name.
#pragma once

#include <cstdint>
#include <string>

// LoadImageMemory and LoadImageStripMemory, tracing failures as function(subject).
int32_t LoadPictureMemory(const void* data, uint32_t size, const char* function,
                          const std::string& subject);
int32_t LoadPictureStripMemory(const void* data, uint32_t size, uint32_t frameWidth,
                               uint32_t frameHeight, int32_t firstFrame, uint32_t frameCount,
                               const char* function, const std::string& subject);
