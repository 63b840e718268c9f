// PNG pictures, encoded here on zlib for both programs: 8-bit palette pictures (the script
// driver's shots, the icon) and RGB ones (the window's pictures). The window links zlib
// and no picture library.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tempora {

using ScreenPixels = std::uint8_t[ScreenHeight][ScreenWidth];

// The framebuffer as an 8-bit palette PNG whose pixel values are the framebuffer's and
// whose palette is the standard one with entry 0 set to the background. scale: each pixel
// as a scale x scale block (1 to MaxScale).
bool writeScreenPng(const std::string& path, const ScreenPixels& pixels,
                    std::uint8_t backgroundColour, std::string& error, int scale = 1);

// Any 8-bit palette picture: width * height pixel values, row by row, each a scale x scale
// block, and paletteSize colours as 0xRRGGBB; the entry transparentIndex (if
// 0..paletteSize-1) is see-through.
bool writePalettePng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                     const std::uint32_t* palette, int paletteSize, int transparentIndex,
                     std::string& error, int scale = 1);

// A whole PNG file of width x height pixels, 8 bits a channel; rgb holds the rows top to
// bottom, 3 bytes (R, G, B) a pixel.
std::string encodeRgbPng(const std::uint8_t* rgb, int width, int height);

} // namespace tempora
