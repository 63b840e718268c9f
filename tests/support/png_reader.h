// The tests' one PNG reader: a file or bytes in memory as 0xRRGGBB pixels, row by row. It
// needs only libpng, a reader independent of the programs' writer, so the window suites,
// which link only the program's platform library, use it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tempora::test {

struct PngPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
};

// False, with libpng's reason in error, when it cannot be read.
bool readPngFile(const std::string& path, PngPicture& picture, std::string& error);
bool readPngBytes(const std::string& bytes, PngPicture& picture, std::string& error);

} // namespace tempora::test
