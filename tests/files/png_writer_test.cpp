// The PNG writer, read back by libpng: the window's pictures (RGB) as they were given, any
// bytes through the compressor, palette pictures with their blocks and see-through entry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "files/png_writer.h"
#include "platform/picture/canvas_scaler.h"
#include "platform/picture/picture_fit.h"
#include "support/png_reader.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

// The PNG read back as the R, G, B bytes the writer was given.
bool readRgbPng(const std::string& bytes, int& width, int& height, std::vector<std::uint8_t>& rgb) {
    PngPicture picture;
    std::string error;
    if (!readPngBytes(bytes, picture, error)) return false;
    width = picture.width;
    height = picture.height;
    rgb.clear();
    for (std::uint32_t v : picture.rgb)
        rgb.insert(rgb.end(), {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    return true;
}

// The window's picture at the sizes of common screens, as F12 takes it.
TEST(RgbPng, ReadsBackAsTheWindowsPicture) {
    const Screen& shot = busyRunScreen();
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = shownColour(i, shot.backgroundColour);
    for (const auto& [w, h] : {std::pair{1366, 768}, std::pair{1280, 800}, std::pair{1280, 960}, std::pair{641, 481}}) {
        const PictureFit fit = fitPicture(w, h, false);
        CanvasScaler scaler;
        scaler.resize(fit.width, fit.height);
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(fit.width * fit.height) * 3);
        paintPicture(scaler, shot.pixels, colours, 0, 0, {0, 0, ScreenWidth - 1, ScreenHeight - 1},
                     {rgb.data(), fit.width * 3, fit.width, fit.height, RgbBytes});
        const std::string png = encodeRgbPng(rgb.data(), fit.width, fit.height);
        int rw = 0, rh = 0;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(readRgbPng(png, rw, rh, back)) << w << "x" << h;
        EXPECT_EQ(rw, fit.width);
        EXPECT_EQ(rh, fit.height);
        EXPECT_TRUE(back == rgb) << w << "x" << h;
        // Flat colours compress: far below the raw 3 bytes a pixel.
        EXPECT_LT(png.size(), rgb.size() / 20) << w << "x" << h;
    }
}

// Noise, then repeats at every distance up to the compressor's window, in rows of several
// widths.
TEST(RgbPng, CompressesAnyBytes) {
    std::vector<std::uint8_t> noise(200000);
    std::uint32_t r = 12345;
    for (std::size_t i = 0; i < noise.size(); ++i) {
        r = r * 1103515245u + 12345u;
        noise[i] = i < 70000 ? static_cast<std::uint8_t>(r >> 24) : noise[i - 1 - (i % 32767)];
    }
    for (int width : {1, 7, 1000}) {
        const int height = static_cast<int>(noise.size() / 3 / static_cast<std::size_t>(width));
        const std::string png = encodeRgbPng(noise.data(), width, std::min(height, 60000));
        int w = 0, h = 0;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(readRgbPng(png, w, h, back)) << width;
        EXPECT_EQ(w, width);
        EXPECT_EQ(0, std::memcmp(back.data(), noise.data(), back.size())) << width;
    }
}

// A palette picture of 3 x 2 values at scale 3, entry 2 see-through: blocks of the palette's
// colours, the see-through one read back with no alpha (libpng's reader composes it on black).
TEST(PalettePng, WritesBlocksOfThePalette) {
    TempDir dir;
    const std::uint8_t values[] = {0, 1, 2, 1, 0, 1};
    const std::uint32_t palette[] = {0x102030, 0xFFAA00, 0x00FF00};
    const std::string path = (dir.path / "p.png").string();
    std::string error;
    ASSERT_TRUE(writePalettePng(path, 3, 2, values, palette, 3, 2, error, 3)) << error;
    PngPicture back;
    ASSERT_TRUE(readPngFile(path, back, error)) << error;
    ASSERT_EQ(back.width, 9);
    ASSERT_EQ(back.height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
            const std::uint8_t v = values[(y / 3) * 3 + x / 3];
            const std::uint32_t want = v == 2 ? 0 : palette[v];
            EXPECT_EQ(back.rgb[static_cast<std::size_t>(y * 9 + x)], want) << x << "," << y;
        }
}

} // namespace
} // namespace tempora::test
