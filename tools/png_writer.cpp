/*
 * Encodes the screen as a 16-colour palette PNG, enlarged by a whole factor. The header and
 * palette go first, then the rows from top to bottom, as libpng requires. A failure inside libpng
 * jumps back to the setjmp, which releases everything and returns false.
 */
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "picture_scale.h"
#include "platform/framebuffer.h"

namespace tempora {

bool writeScreenPng(const std::string& path, const ScreenPixels& pixels,
                    std::uint8_t backgroundColour, std::string& error, int scale) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    // Made before setjmp, so that a longjmp out of libpng skips no destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(ScreenWidth * scale));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The later png_ calls need no checks of their own, because their errors arrive here as a
    // second return from setjmp.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "cannot encode " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, ScreenWidth * scale, ScreenHeight * scale, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        // Entry 0 takes the chosen background colour, so pixels of value 0 show it without being
        // changed.
        std::uint32_t rgb = standardPalette[i == 0 ? (backgroundColour & 15) : i];
        palette[i] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                      static_cast<png_byte>(rgb)};
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < ScreenHeight; ++y) {
        // Widened once, then written `scale` times to stretch it downwards as well.
        scaleRow(pixels[y], ScreenWidth, scale, row.data());
        for (int k = 0; k < scale; ++k)
            png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last bytes, so a full disk may show only now.
    if (std::fclose(file) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace tempora
