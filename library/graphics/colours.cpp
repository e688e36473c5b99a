// The library's two colours and their setters. Components are taken modulo 256 so callers may
// pass any int without spilling into the neighbouring channel.
#include "graphics/colours.h"

#include "ardelix/graphics.h"

namespace {

std::uint32_t clearColor = 0xFF000000u;
std::uint32_t drawColor = 0xFFFFFFFFu;

std::uint32_t Channel(int component, int shift) {
    return (static_cast<std::uint32_t>(component) & 0xFFu) << shift;
}

}  // namespace

std::uint32_t ClearColor() {
    return clearColor;
}
std::uint32_t DrawColor() {
    return drawColor;
}

void SetClearColorRGB(int red, int green, int blue) {
    clearColor = 0xFF000000u | Channel(red, 16) | Channel(green, 8) | Channel(blue, 0);
}

void SetClearColorARGB(std::uint32_t argb) {
    clearColor = argb;
}

std::uint32_t SetDrawColorRGBA(int red, int green, int blue, int alpha) {
    drawColor = Channel(alpha, 24) | Channel(red, 16) | Channel(green, 8) | Channel(blue, 0);
    return drawColor;
}

void SetDrawColorARGB(std::uint32_t argb) {
    drawColor = argb;
}

int GetDrawColorRed() {
    return static_cast<int>((drawColor >> 16) & 0xFFu);
}
int GetDrawColorGreen() {
    return static_cast<int>((drawColor >> 8) & 0xFFu);
}
int GetDrawColorBlue() {
    return static_cast<int>(drawColor & 0xFFu);
}
