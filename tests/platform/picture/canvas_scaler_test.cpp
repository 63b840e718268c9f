// The page's canvas without a browser: the Run screen scaled to canvases of laptops,
// projectors, a zoomed page and odd sizes, checked on its own terms at every canvas pixel
// (one colour under it, or a blend of two neighbours along one axis; the pixel at the centre
// of every picture pixel its own colour from scale 1 up; blocks at whole scales); a
// changed area repainted, and a canvas painted a few rows at a time, give the whole picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/picture/canvas_scaler.h"
#include "support/scenario.h"

namespace tempora::test {
namespace {

// The screen as the page's picture: RGBA bytes, red in the low byte of a word.
std::vector<std::uint32_t> pictureOf(const Screen& s) {
    std::vector<std::uint32_t> words(ScreenWidth * ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const std::uint32_t rgb = shownColour(s.pixels[y][x], s.backgroundColour);
            words[static_cast<std::size_t>(y * ScreenWidth + x)] =
                0xff000000u | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16);
        }
    return words;
}

std::vector<std::uint32_t> paintWhole(const CanvasScaler& scaler, const std::vector<std::uint32_t>& picture) {
    const ScreenRect r = scaler.reach({0, 0, ScreenWidth - 1, ScreenHeight - 1});
    EXPECT_EQ(r.x1, 0);
    EXPECT_EQ(r.y1, 0);
    EXPECT_EQ(r.x2, scaler.width() - 1);
    EXPECT_EQ(r.y2, scaler.height() - 1);
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(scaler.width()) * static_cast<std::size_t>(scaler.height()));
    scaler.paint(picture.data(), r, 0, scaler.height() - 1, canvas.data());
    return canvas;
}

// got lies between p and q on the line joining them (not at either end), every channel
// within 1.5 levels of it.
bool isBlend(std::uint32_t got, std::uint32_t p, std::uint32_t q) {
    if (p == q) return false;
    int g[3], a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        g[i] = static_cast<int>((got >> (8 * i)) & 255);
        a[i] = static_cast<int>((p >> (8 * i)) & 255);
        b[i] = static_cast<int>((q >> (8 * i)) & 255);
    }
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(b[i] - a[i]) > std::abs(b[k] - a[k])) k = i;
    const double t = static_cast<double>(g[k] - a[k]) / (b[k] - a[k]);
    if (t <= 0 || t >= 1) return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(g[i] - (a[i] + t * (b[i] - a[i]))) > 1.5) return false;
    return true;
}

// The picture pixels canvas pixel t covers along an axis of n shown as size.
void span(int t, int n, int size, int& first, int& last) {
    first = static_cast<int>(static_cast<long long>(t) * n / size);
    last = static_cast<int>((static_cast<long long>(t + 1) * n - 1) / size);
}

struct Check {
    long faults = 0;
    std::string report;
};

Check checkCrisp(const std::vector<std::uint32_t>& canvas, int width, int height,
                 const std::vector<std::uint32_t>& picture) {
    Check c;
    std::ostringstream where;
    auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y * ScreenWidth + x)]; };
    for (int ty = 0; ty < height; ++ty) {
        int r0, r1;
        span(ty, ScreenHeight, height, r0, r1);
        for (int tx = 0; tx < width; ++tx) {
            int c0, c1;
            span(tx, ScreenWidth, width, c0, c1);
            const std::uint32_t got = canvas[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
                                             static_cast<std::size_t>(tx)];
            if ((got >> 24) != 255) {
                ++c.faults;
                continue;
            }
            const std::uint32_t under[4] = {at(c0, r0), at(c1, r0), at(c0, r1), at(c1, r1)};
            bool ok = false;
            for (std::uint32_t u : under) ok = ok || u == got;
            ok = ok || isBlend(got, under[0], under[1]) || isBlend(got, under[2], under[3]) ||
                 isBlend(got, under[0], under[2]) || isBlend(got, under[1], under[3]);
            // Below scale 1 a canvas pixel covers more than two: any one of them, or a blend
            // of two neighbours among them.
            if (!ok && (c1 - c0 > 1 || r1 - r0 > 1)) {
                for (int y = r0; y <= r1 && !ok; ++y)
                    for (int x = c0; x <= c1 && !ok; ++x)
                        ok = at(x, y) == got || (x < c1 && isBlend(got, at(x, y), at(x + 1, y))) ||
                             (y < r1 && isBlend(got, at(x, y), at(x, y + 1)));
            }
            if (!ok && ++c.faults <= 5) where << " (" << tx << "," << ty << ")";
        }
    }
    c.report = where.str();
    return c;
}

// From scale 1 up, the canvas pixel at the centre of each picture pixel is its colour.
long centreFaults(const std::vector<std::uint32_t>& canvas, int width, int height,
                  const std::vector<std::uint32_t>& picture) {
    long faults = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
        const int ty = static_cast<int>((2LL * y + 1) * height / (2 * ScreenHeight));
        for (int x = 0; x < ScreenWidth; ++x) {
            const int tx = static_cast<int>((2LL * x + 1) * width / (2 * ScreenWidth));
            if (canvas[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) + static_cast<std::size_t>(tx)] !=
                picture[static_cast<std::size_t>(y * ScreenWidth + x)])
                ++faults;
        }
    }
    return faults;
}

struct CanvasCase {
    const char* name;
    int width, height;
};

// The canvas sizes the page takes on common screens (the frame less the bar), a zoom of
// 1.5, just above scale 1 (where the widening is largest), whole scales, below scale 1.
const CanvasCase canvases[] = {
    {"Bench1333x1000", 1333, 1000},   {"Laptop1366x768", 977, 733},   {"Projector1280x800", 976, 732},
    {"FullHd1920x1080", 1395, 1046},  {"Zoomed1500", 1500, 1125},     {"JustAboveOne641x481", 641, 481},
    {"Scale1_09", 700, 525},          {"Scale1_5", 960, 720},         {"Whole2", 1280, 960},
    {"Whole6", 3840, 2880},           {"Below639x479", 639, 479},      {"Half320x240", 320, 240},
};

class CanvasSizes : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasSizes, EveryPixelCrispAndEveryCentreItsOwnColour) {
    const CanvasCase& c = GetParam();
    const std::vector<std::uint32_t> picture = pictureOf(busyRunScreen());
    CanvasScaler scaler;
    scaler.resize(c.width, c.height);
    const std::vector<std::uint32_t> canvas = paintWhole(scaler, picture);
    const Check crisp = checkCrisp(canvas, c.width, c.height, picture);
    EXPECT_EQ(crisp.faults, 0) << crisp.report;
    if (c.width >= ScreenWidth) {
        EXPECT_EQ(centreFaults(canvas, c.width, c.height, picture), 0);
    }
    if (c.width % ScreenWidth == 0) {
        const int s = c.width / ScreenWidth;
        long notBlocks = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                notBlocks += canvas[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                                    static_cast<std::size_t>(x)] !=
                             picture[static_cast<std::size_t>((y / s) * ScreenWidth + x / s)];
        EXPECT_EQ(notBlocks, 0) << "a whole scale shows blocks";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasSizes, ::testing::ValuesIn(canvases),
                         [](const auto& info) { return std::string(info.param.name); });

// A changed area repainted over the old canvas (what reach gives, a band of rows at a time
// as the page asks) gives what a whole repaint gives, blends at its edges included.
TEST(CanvasScaler, RepaintingAnAreaInBandsGivesTheWholePicture) {
    const ScreenRect areas[] = {{200, 101, 210, 111}, {0, 0, 0, 0}, {630, 470, 639, 479}, {0, 200, 639, 200},
                                {317, 33, 317, 33}, {0, 0, 639, 479}};
    for (const CanvasCase& c : {canvases[0], canvases[2], canvases[5], canvases[8], canvases[10]}) {
        std::vector<std::uint32_t> picture = pictureOf(busyRunScreen());
        CanvasScaler scaler;
        scaler.resize(c.width, c.height);
        std::vector<std::uint32_t> canvas = paintWhole(scaler, picture);
        for (const ScreenRect& a : areas) {
            for (int y = a.y1; y <= a.y2; ++y)
                for (int x = a.x1; x <= a.x2; ++x) picture[static_cast<std::size_t>(y * ScreenWidth + x)] ^= 0x00ffffffu;
            const ScreenRect r = scaler.reach(a);
            ASSERT_LE(r.x1, r.x2);
            const auto w = static_cast<std::size_t>(r.x2 - r.x1 + 1);
            std::vector<std::uint32_t> band(w * 7);
            for (int y = r.y1; y <= r.y2; y += 7) {
                const int last = std::min(r.y2, y + 6);
                scaler.paint(picture.data(), r, y, last, band.data());
                for (int i = 0; y + i <= last; ++i)
                    std::copy_n(band.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(i) * w),
                                w, canvas.begin() + static_cast<std::ptrdiff_t>(
                                       static_cast<std::size_t>(y + i) * static_cast<std::size_t>(c.width) +
                                       static_cast<std::size_t>(r.x1)));
            }
            EXPECT_TRUE(canvas == paintWhole(scaler, picture)) << c.name << ", area " << a.x1 << "," << a.y1;
        }
    }
}

// Out of range: nothing reached before a size, an area off the picture clamped to it, a
// canvas of no size taken as 1 x 1.
TEST(CanvasScaler, OutOfRangeAreasAndSizes) {
    CanvasScaler scaler;
    EXPECT_GT(scaler.reach({0, 0, 639, 479}).x1, scaler.reach({0, 0, 639, 479}).x2);
    scaler.resize(1333, 1000);
    const ScreenRect all = scaler.reach({-50, -50, 5000, 5000});
    EXPECT_EQ(all.x1, 0);
    EXPECT_EQ(all.y2, 999);
    EXPECT_EQ(all.x2, 1332);
    EXPECT_GT(scaler.reach({10, 10, 9, 10}).x1, scaler.reach({10, 10, 9, 10}).x2);
    scaler.resize(0, -3);
    EXPECT_EQ(scaler.width(), 1);
    EXPECT_EQ(scaler.height(), 1);
    const std::vector<std::uint32_t> picture = pictureOf(busyRunScreen());
    std::uint32_t one = 0;
    scaler.paint(picture.data(), scaler.reach({0, 0, 639, 479}), 0, 0, &one);
    EXPECT_EQ(one >> 24, 255u);
}

} // namespace
} // namespace tempora::test
