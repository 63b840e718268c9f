// The window's screenshots as PNG files, encoded here: the window program links no picture
// or compression library (a test checks it), and a picture of flat colours needs no more
// than fixed-code deflate with plain matching.
#pragma once

#include <cstdint>
#include <string>

namespace tempora {

// A whole PNG file of width x height pixels, 8 bits a channel; rgb holds the rows top to
// bottom, 3 bytes (R, G, B) a pixel.
std::string encodeRgbPng(const std::uint8_t* rgb, int width, int height);

// The zlib stream of the bytes (fixed Huffman codes, matches up to 32 KiB back).
std::string zlibCompress(const std::uint8_t* bytes, std::size_t size);

} // namespace tempora
