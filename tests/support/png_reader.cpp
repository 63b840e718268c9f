/*
 * Decodes a PNG with libpng's simplified interface in two steps: a begin call reads the header
 * from a file or from memory, and a shared step converts the pixels to RGB and packs each into one
 * integer. The caller's picture is written only after decoding has succeeded, so a failed read
 * leaves it as it was.
 */
#include "png_reader.h"

#include <png.h>

namespace tempora::test {

namespace {

// Finishes a read begun on image.
bool finish(png_image& image, PngPicture& picture, std::string& error) {
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    // With no background given, libpng blends transparent pixels onto the buffer, and its zeroed
    // bytes make that black.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    // The bytes 0x12, 0x34, 0x56 become 0x123456.
    for (std::size_t i = 0; i < picture.rgb.size(); ++i)
        picture.rgb[i] = (std::uint32_t{bytes[3 * i]} << 16) | (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    return true;
}

} // namespace

bool readPngFile(const std::string& path, PngPicture& picture, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return false;
    }
    if (!finish(image, picture, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool readPngBytes(const std::string& bytes, PngPicture& picture, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = image.message;
        return false;
    }
    return finish(image, picture, error);
}

} // namespace tempora::test
