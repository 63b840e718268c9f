// Screenshots: the framebuffer as an 8-bit palette PNG whose pixel values are the
// framebuffer's and whose palette is the standard one with entry 0 set to the background.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tempora {

using ScreenPixels = std::uint8_t[ScreenHeight][ScreenWidth];

// scale: each pixel as a scale x scale block (1 to MaxScale).
bool writeScreenPng(const std::string& path, const ScreenPixels& pixels,
                    std::uint8_t backgroundColour, std::string& error, int scale = 1);

// Any 8-bit palette picture: width * height pixel values, row by row, each a scale x scale
// block, and paletteSize colours as 0xRRGGBB; the entry transparentIndex (if
// 0..paletteSize-1) is see-through.
bool writePalettePng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                     const std::uint32_t* palette, int paletteSize, int transparentIndex,
                     std::string& error, int scale = 1);

} // namespace tempora
