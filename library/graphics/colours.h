// The clear colour and the drawing colour: plain ARGB values that survive display-mode changes.
#pragma once

#include <cstdint>

std::uint32_t ClearColor();
std::uint32_t DrawColor();
