#include "files/png_writer.h"

#include <png.h>

#include <vector>

#include "files/output_file.h"
#include "platform/picture/picture_blocks.h"
#include "platform/framebuffer.h"

namespace tempora {

namespace {

// libpng's bytes go through the output file, which keeps the first failure and its reason.
void writeBytes(png_structp png, png_bytep data, png_size_t size) {
    writeOutput(*static_cast<OutputFile*>(png_get_io_ptr(png)), data, size);
}

void flushNothing(png_structp) {}

} // namespace

bool writeScreenPng(const std::string& path, const ScreenPixels& pixels,
                    std::uint8_t backgroundColour, std::string& error, int scale) {
    std::uint32_t palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = shownColour(i, backgroundColour);
    return writePalettePng(path, ScreenWidth, ScreenHeight, &pixels[0][0], palette, 16, -1, error,
                           scale);
}

bool writePalettePng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                     const std::uint32_t* palette, int paletteSize, int transparentIndex,
                     std::string& error, int scale) {
    OutputFile out;
    if (!openOutputFile(out, path, error)) return false;
    // Made before setjmp, so that a longjmp out of libpng skips no destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(width * scale));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot encode " + path;
        return false; // out removes its temporary file
    }
    png_set_write_fn(png, &out, writeBytes, flushNothing);
    png_set_IHDR(png, info, width * scale, height * scale, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < paletteSize; ++i) {
        colours[i] = {static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                      static_cast<png_byte>(palette[i])};
    }
    png_set_PLTE(png, info, colours, paletteSize);
    // Only the entries up to the transparent one need an alpha value; the rest are opaque.
    png_byte alpha[256];
    if (transparentIndex >= 0 && transparentIndex < paletteSize) {
        for (int i = 0; i < transparentIndex; ++i) alpha[i] = 255;
        alpha[transparentIndex] = 0;
        png_set_tRNS(png, info, alpha, transparentIndex + 1, nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        scaleRow(pixels + static_cast<std::size_t>(y) * width, width, scale, row.data());
        for (int k = 0; k < scale; ++k)
            png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return commitOutputFile(out, error);
}

} // namespace tempora
