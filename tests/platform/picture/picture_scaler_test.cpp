// The window's picture without a window: the program's screens scaled to the sizes of
// common projectors and laptop screens, checked against the shot at every window pixel;
// a repaint of a changed area gives the whole repaint; the screenshot's PNG reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/picture/picture_scaler.h"
#include "files/rgb_png.h"
#include "support/png_reader.h"
#include "support/scaled_picture.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

std::vector<std::uint32_t> coloursOf(const Screen& s) {
    std::vector<std::uint32_t> rgb(ScreenWidth * ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            std::uint8_t v = s.pixels[y][x];
            rgb[static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x)] =
                shownColour(v, s.backgroundColour);
        }
    return rgb;
}

void paletteOf(const Screen& s, std::uint32_t colours[16]) {
    for (int i = 0; i < 16; ++i) colours[i] = shownColour(i, s.backgroundColour);
}

// A window of width x height painted whole, black first, as a 0xRRGGBB surface.
std::vector<std::uint32_t> paintWindow(const Screen& s, int width, int height, bool wholePixels) {
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::uint32_t colours[16];
    paletteOf(s, colours);
    scalePicture(s.pixels, colours, fitPicture(width, height, wholePixels), {0, 0, ScreenWidth - 1, ScreenHeight - 1},
                 {window.data(), width * 4, width, height, PixelLayout{}});
    return window;
}

struct WindowCase {
    const char* name;
    int width, height;
    bool wholePixels;
    int pictureX, pictureWidth, pictureHeight;
};

const WindowCase windows[] = {
    {"Projector1280x800", 1280, 800, false, 106, 1067, 800},
    {"Laptop1366x768", 1366, 768, false, 171, 1024, 768},
    {"Projector1280x800WholePixels", 1280, 800, true, 320, 640, 480},
    {"FullHd1920x1080", 1920, 1080, false, 240, 1440, 1080},
    {"WholeScale1280x960", 1280, 960, false, 0, 1280, 960},
    {"OddWindow1279x959", 1279, 959, false, 0, 1279, 959},
    {"TallWindow800x1000", 800, 1000, false, 0, 800, 600},
};

class ScaledWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ScaledWindow, ShowsTheShotAtEveryPixel) {
    const WindowCase& c = GetParam();
    const PictureFit fit = fitPicture(c.width, c.height, c.wholePixels);
    EXPECT_EQ(fit.x, c.pictureX);
    EXPECT_EQ(fit.width, c.pictureWidth);
    EXPECT_EQ(fit.height, c.pictureHeight);
    const Screen& shot = busyRunScreen();
    std::vector<std::uint32_t> window = paintWindow(shot, c.width, c.height, c.wholePixels);
    ScaledComparison cmp = compareScaled(coloursOf(shot).data(), window.data(), c.width, c.height, c.wholePixels);
    EXPECT_EQ(cmp.differences, 0) << cmp.report;
    if (fit.wholeScale) {
        EXPECT_EQ(cmp.blendedPixels, 0) << "a whole scale shows blocks";
    } else {
        EXPECT_GT(cmp.exactPixels, 0);
        EXPECT_GT(cmp.blendedPixels, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledWindow, ::testing::ValuesIn(windows),
                         [](const auto& info) { return std::string(info.param.name); });

// A blended pixel mixes only the two neighbours it covers: a one-pixel line of white on
// black never lights a window pixel it does not cover, nor shows another colour.
TEST(ScaledWindow, BlendsOnlyTheNeighboursCovered) {
    Screen s{};
    s.backgroundColour = 0;
    for (int y = 0; y < ScreenHeight; ++y) s.pixels[y][300] = 15;
    std::vector<std::uint32_t> window = paintWindow(s, 1067, 800, false);
    // Column 300 covers window columns 500.16 to 501.83: both blend white with black.
    for (int x = 495; x <= 506; ++x) {
        std::uint32_t p = window[400 * 1067 + static_cast<std::size_t>(x)];
        if (x < 500 || x > 501) EXPECT_EQ(p, 0u) << x;
        else EXPECT_TRUE(p != 0 && p != 0xFFFFFF && (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == (p >> 16))
            << x << ": " << std::hex << p;
    }
}

// A present paints only what changed: painting the changed areas over the old picture
// gives what a whole repaint gives, blends at their edges included.
TEST(ScaledWindow, RepaintingAnAreaGivesTheWholePicture) {
    const ScreenRect areas[] = {{200, 101, 210, 111}, {0, 0, 0, 0}, {630, 470, 639, 479}, {0, 200, 639, 200},
                                {317, 33, 317, 33}};
    for (const WindowCase& c : windows) {
        Screen s = busyRunScreen();
        std::vector<std::uint32_t> window = paintWindow(s, c.width, c.height, c.wholePixels);
        const PictureFit fit = fitPicture(c.width, c.height, c.wholePixels);
        std::uint32_t colours[16];
        paletteOf(s, colours);
        for (const ScreenRect& a : areas) {
            for (int y = a.y1; y <= a.y2; ++y)
                for (int x = a.x1; x <= a.x2; ++x) s.pixels[y][x] = static_cast<std::uint8_t>((s.pixels[y][x] + 5) % 16);
            ScreenRect painted = scalePicture(s.pixels, colours, fit, a,
                                              {window.data(), c.width * 4, c.width, c.height, PixelLayout{}});
            EXPECT_LE(painted.x1, fit.x + a.x1 * fit.width / ScreenWidth) << c.name;
            EXPECT_GE(painted.x2 + 1, fit.x + (a.x2 + 1) * fit.width / ScreenWidth) << c.name;
            std::vector<std::uint32_t> whole = paintWindow(s, c.width, c.height, c.wholePixels);
            EXPECT_TRUE(window == whole) << c.name << ", area " << a.x1 << "," << a.y1;
        }
    }
}

// Window surfaces of other formats get the same colours, packed their way.
TEST(ScaledWindow, PacksIntoTheTargetsPixelFormat) {
    const Screen& shot = busyRunScreen();
    std::uint32_t colours[16];
    paletteOf(shot, colours);
    const int w = 1067, h = 800;
    const PictureFit fit = fitPicture(w, h, false);
    std::vector<std::uint32_t> plain = paintWindow(shot, w, h, false);
    struct Format {
        const char* name;
        PixelLayout layout;
    } formats[] = {
        {"BGRA", {4, 8, 16, 24, 0, 0, 0, 0xFFu, nullptr}},
        {"RGB565", {2, 11, 5, 0, 3, 2, 3, 0, nullptr}},
        {"RGB bytes", RgbBytes},
    };
    for (const Format& f : formats) {
        const std::size_t bpp = static_cast<std::size_t>(f.layout.bytesPerPixel);
        std::vector<std::uint8_t> target(static_cast<std::size_t>(w * h) * bpp);
        scalePicture(shot.pixels, colours, fit, {0, 0, ScreenWidth - 1, ScreenHeight - 1},
                     {target.data(), w * f.layout.bytesPerPixel, w, h, f.layout});
        int wrong = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            std::uint32_t v = 0;
            std::memcpy(&v, &target[i * bpp], bpp);
            const std::uint32_t rgb = plain[i];
            std::uint32_t want = ((((rgb >> 16) & 255) >> f.layout.rLoss) << f.layout.rShift) |
                                 ((((rgb >> 8) & 255) >> f.layout.gLoss) << f.layout.gShift) |
                                 (((rgb & 255) >> f.layout.bLoss) << f.layout.bShift) | f.layout.alpha;
            if (v != want) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << f.name;
    }
}

// ---- The screenshot's PNG ------------------------------------------------------------------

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

TEST(WindowPng, ReadsBackAsTheScaledPicture) {
    const Screen& shot = busyRunScreen();
    std::uint32_t colours[16];
    paletteOf(shot, colours);
    for (const WindowCase& c : windows) {
        PictureFit fit = fitPicture(c.width, c.height, c.wholePixels);
        fit.x = fit.y = 0;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(fit.width * fit.height) * 3);
        scalePicture(shot.pixels, colours, fit, {0, 0, ScreenWidth - 1, ScreenHeight - 1},
                     {rgb.data(), fit.width * 3, fit.width, fit.height, RgbBytes});
        std::string png = encodeRgbPng(rgb.data(), fit.width, fit.height);
        int w = 0, h = 0;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(readRgbPng(png, w, h, back)) << c.name;
        EXPECT_EQ(w, fit.width);
        EXPECT_EQ(h, fit.height);
        EXPECT_TRUE(back == rgb) << c.name;
        // Flat colours compress: far below the raw 3 bytes a pixel.
        EXPECT_LT(png.size(), rgb.size() / 10) << c.name;
    }
}

// Bytes of every kind, short and long, runs and noise, through the compressor and libpng's
// reader: every length and distance code is used.
TEST(WindowPng, CompressesAnyBytes) {
    std::vector<std::uint8_t> noise(200000);
    std::uint32_t r = 12345;
    for (std::size_t i = 0; i < noise.size(); ++i) {
        r = r * 1103515245u + 12345u;
        // Noise, then repeats at every distance up to the window's end.
        noise[i] = i < 70000 ? static_cast<std::uint8_t>(r >> 24) : noise[i - 1 - (i % 32767)];
    }
    for (int width : {1, 7, 1000}) {
        const int height = static_cast<int>(noise.size() / 3 / static_cast<std::size_t>(width));
        std::string png = encodeRgbPng(noise.data(), width, std::min(height, 60000));
        int w = 0, h = 0;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(readRgbPng(png, w, h, back)) << width;
        EXPECT_EQ(0, std::memcmp(back.data(), noise.data(), back.size())) << width;
    }
}

} // namespace
} // namespace tempora::test
