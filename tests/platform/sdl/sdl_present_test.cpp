// What the window shows: the framebuffer painted into window surfaces of several sizes and
// pixel formats, compared pixel for pixel with the picture the program drew, and with what
// the page's canvas shows in a frame of the same size.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/picture/canvas_scaler.h"
#include "platform/picture/picture_fit.h"
#include "platform/sdl/sdl_backend.h"
#include "support/scenario.h"

namespace tempora::test {
namespace {

std::uint32_t readPixel(const SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch +
                    x * s->format->BytesPerPixel;
    std::uint32_t v = 0;
    std::memcpy(&v, p, s->format->BytesPerPixel); // little-endian, as SDL lays them out here
    return v;
}

std::uint32_t rgbAt(const SDL_Surface* s, int x, int y) {
    std::uint8_t r, g, b;
    SDL_GetRGB(readPixel(s, x, y), s->format, &r, &g, &b);
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

// A picture with every colour on every row and column, and edges that show an off-by-one.
void drawTestPicture(std::uint8_t background) {
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            framebuffer.pixels[y][x] = static_cast<std::uint8_t>((x * 7 + y * 3 + x / 64) % 16);
    framebuffer.pixels[0][0] = 15;
    framebuffer.pixels[479][639] = 14;
    drawing.backgroundColour = background;
    ++framebuffer.generation;
}

std::uint32_t mapRgb(const SDL_Surface* s, std::uint32_t rgb) {
    return SDL_MapRGB(s->format, static_cast<std::uint8_t>(rgb >> 16),
                      static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb));
}

// Counts the pixels that differ from the framebuffer at that scale and offset (black
// outside the picture) and describes the first few.
int countDifferences(const SDL_Surface* s, int scale, int ox, int oy, std::string& report) {
    std::uint32_t shown[16];
    for (int v = 0; v < 16; ++v) shown[v] = mapRgb(s, shownColour(v, drawing.backgroundColour));
    const std::uint32_t black = mapRgb(s, 0);
    std::ostringstream out;
    int differences = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            int fx = (x - ox) / scale, fy = (y - oy) / scale;
            bool inside = x >= ox && y >= oy && fx < ScreenWidth && fy < ScreenHeight;
            std::uint32_t want = inside ? shown[framebuffer.pixels[fy][fx]] : black;
            std::uint32_t got = readPixel(s, x, y);
            if (got != want && ++differences <= 3) {
                std::uint8_t v = inside ? framebuffer.pixels[fy][fx] : 0;
                std::uint32_t rgb = !inside ? 0 : shownColour(v, drawing.backgroundColour);
                out << " (" << x << "," << y << ") shows " << std::hex << rgbAt(s, x, y) << " not "
                    << rgb << std::dec;
            }
        }
    }
    report = out.str();
    return differences;
}

TEST(SdlPresent, FramebufferIsScaledCentredWithBlackBorders) {
    struct Case {
        int w, h;
        int scale, ox, oy;
    } cases[] = {
        {640, 480, 1, 0, 0},     {1280, 960, 2, 0, 0},   {1920, 1440, 3, 0, 0},
        {1400, 1000, 2, 60, 20}, {2000, 1300, 2, 360, 170}, {641, 1000, 1, 0, 260},
        {600, 400, 1, 0, 0}, // smaller than the picture: its top-left part
    };
    drawTestPicture(1);
    for (const Case& c : cases) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255)); // stale picture
        EXPECT_EQ(paintFramebuffer(s, true).wholeScale, c.scale) << c.w << "x" << c.h;
        std::string report;
        EXPECT_EQ(countDifferences(s, c.scale, c.ox, c.oy, report), 0)
            << c.w << "x" << c.h << ":" << report;
        SDL_FreeSurface(s);
    }
}

TEST(SdlPresent, EveryWindowPixelFormatShowsThePalette) {
    const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
                              SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB565,
                              SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24};
    drawTestPicture(1);
    for (Uint32 f : formats) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1300, 980, 0, f);
        ASSERT_NE(s, nullptr) << SDL_GetPixelFormatName(f);
        EXPECT_EQ(paintFramebuffer(s, true).wholeScale, 2);
        std::string report;
        EXPECT_EQ(countDifferences(s, 2, 10, 10, report), 0) << SDL_GetPixelFormatName(f) << report;
        SDL_FreeSurface(s);
    }
}

TEST(SdlPresent, PixelValueZeroShowsTheBackgroundColour) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(s, nullptr);
    std::memset(framebuffer.pixels, 0, sizeof framebuffer.pixels);
    framebuffer.pixels[10][20] = 1;
    framebuffer.pixels[10][21] = 4;
    for (std::uint8_t background : {std::uint8_t{1}, std::uint8_t{4}, std::uint8_t{0}}) {
        drawing.backgroundColour = background;
        paintFramebuffer(s, true);
        EXPECT_EQ(rgbAt(s, 0, 0), standardPalette[background]) << int{background};
        EXPECT_EQ(rgbAt(s, 20, 10), 0x0000AAu); // colour 1 stays blue
        EXPECT_EQ(rgbAt(s, 21, 10), 0xAA0000u); // colour 4 stays red
    }
    SDL_FreeSurface(s);
}

// A present after a small change paints only its area: the window then shows the same
// picture as a whole repaint, whatever the scale, offset and pixel format.
TEST(SdlPresent, PaintingTheChangedAreaGivesTheWholePicture) {
    struct Case {
        int w, h;
        Uint32 format;
        int scale, ox, oy;
    } cases[] = {
        {640, 480, SDL_PIXELFORMAT_RGB888, 1, 0, 0},
        {1400, 1000, SDL_PIXELFORMAT_RGB888, 2, 60, 20},
        {1920, 1440, SDL_PIXELFORMAT_RGB565, 3, 0, 0},
        {1300, 980, SDL_PIXELFORMAT_RGB24, 2, 10, 10},
        {600, 400, SDL_PIXELFORMAT_RGB888, 1, 0, 0}, // the area runs past the window
    };
    const ScreenRect areas[] = {{200, 101, 210, 111}, {0, 0, 0, 0}, {630, 470, 639, 479},
                                {0, 200, 639, 200}};
    for (const Case& c : cases) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 0, c.format);
        ASSERT_NE(s, nullptr);
        drawTestPicture(1);
        paintFramebuffer(s, true);
        for (const ScreenRect& a : areas) {
            for (int y = a.y1; y <= a.y2; ++y)
                for (int x = a.x1; x <= a.x2; ++x)
                    framebuffer.pixels[y][x] = static_cast<std::uint8_t>((framebuffer.pixels[y][x] + 5) % 16);
            ScreenRect painted = paintFramebufferArea(s, a, true);
            bool visible = c.ox + a.x1 * c.scale < c.w && c.oy + a.y1 * c.scale < c.h;
            if (visible) {
                EXPECT_EQ(painted.x1, c.ox + a.x1 * c.scale) << c.w;
                EXPECT_EQ(painted.y1, c.oy + a.y1 * c.scale) << c.w;
                EXPECT_EQ(painted.x2, std::min(c.ox + (a.x2 + 1) * c.scale, c.w) - 1) << c.w;
                EXPECT_EQ(painted.y2, std::min(c.oy + (a.y2 + 1) * c.scale, c.h) - 1) << c.w;
            } else {
                EXPECT_TRUE(painted.x1 > painted.x2 || painted.y1 > painted.y2) << c.w;
            }
            std::string report;
            EXPECT_EQ(countDifferences(s, c.scale, c.ox, c.oy, report), 0)
                << c.w << "x" << c.h << " " << SDL_GetPixelFormatName(c.format) << ", area "
                << a.x1 << "," << a.y1 << ":" << report;
        }
        SDL_FreeSurface(s);
    }
}

// What the page shows in a frame of width x height, as 0xRRGGBB: the canvas where
// tempora_picture_fit places it, painted by the canvas's scaler from the picture as the web
// backend hands it over (RGBA bytes), the frame black around it.
std::vector<std::uint32_t> pageFrame(int width, int height) {
    std::vector<std::uint32_t> rgba(ScreenWidth * ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const std::uint32_t rgb = shownColour(framebuffer.pixels[y][x], drawing.backgroundColour);
            rgba[static_cast<std::size_t>(y * ScreenWidth + x)] =
                0xff000000u | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16);
        }
    const PictureFit fit = fitPicture(width, height, false);
    CanvasScaler scaler;
    scaler.resize(fit.width, fit.height);
    const ScreenRect all = scaler.reach({0, 0, ScreenWidth - 1, ScreenHeight - 1});
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height));
    scaler.paint(rgba.data(), all, all.y1, all.y2, canvas.data());
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < fit.height; ++y)
        for (int x = 0; x < fit.width; ++x) {
            const std::uint32_t p = canvas[static_cast<std::size_t>(y) * static_cast<std::size_t>(fit.width) +
                                           static_cast<std::size_t>(x)];
            frame[static_cast<std::size_t>(fit.y + y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(fit.x + x)] =
                ((p & 0xff) << 16) | (p & 0xff00) | ((p >> 16) & 0xff);
        }
    return frame;
}

long differencesFromPage(const SDL_Surface* s, std::string& report) {
    const std::vector<std::uint32_t> page = pageFrame(s->w, s->h);
    std::ostringstream out;
    long differences = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const std::uint32_t got = rgbAt(s, x, y), want = page[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w) +
                                                                  static_cast<std::size_t>(x)];
            if (got != want && ++differences <= 3)
                out << " (" << x << "," << y << ") shows " << std::hex << got << " not " << want << std::dec;
        }
    report = out.str();
    return differences;
}

// The window shows what the page shows: at the sizes of common screens the window's surface,
// painted as a present paints it (whole, then only a changed area), equals pixel for pixel
// the page's canvas in a frame of that size.
TEST(SdlPresent, TheWindowShowsThePagesCanvas) {
    const Screen& shot = busyRunScreen();
    const struct {
        int w, h;
    } sizes[] = {{1024, 768}, {1366, 768}, {1280, 800}};
    for (const auto& size : sizes) {
        std::memcpy(framebuffer.pixels, shot.pixels, sizeof framebuffer.pixels);
        drawing.backgroundColour = shot.backgroundColour;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255)); // stale picture
        paintFramebuffer(s);
        std::string report;
        EXPECT_EQ(differencesFromPage(s, report), 0) << size.w << "x" << size.h << ":" << report;
        const ScreenRect area{300, 200, 340, 230};
        for (int y = area.y1; y <= area.y2; ++y)
            for (int x = area.x1; x <= area.x2; ++x)
                framebuffer.pixels[y][x] = static_cast<std::uint8_t>((framebuffer.pixels[y][x] + 3) % 16);
        paintFramebufferArea(s, area);
        EXPECT_EQ(differencesFromPage(s, report), 0) << size.w << "x" << size.h << " after a change:" << report;
        SDL_FreeSurface(s);
    }
}

} // namespace
} // namespace tempora::test
