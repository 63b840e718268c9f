// The one scaler without a browser or a display: the Run screen scaled to canvases of
// laptops, projectors, a zoomed page and odd sizes, checked on its own terms at every
// canvas pixel (one colour under it, or a blend of two neighbours along one axis; the pixel
// at the centre of every picture pixel its own colour from scale 1 up; blocks at whole
// scales); a changed area repainted, and a canvas painted a few rows at a time, give the
// whole picture. The window's targets: the framebuffer's values painted as the page's
// colours are, at an offset, cut at the target's edges, in every pixel layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// ---- The window's targets ---------------------------------------------------------------

std::uint32_t rgbOf(std::uint32_t rgba) { return ((rgba & 0xff) << 16) | (rgba & 0xff00) | ((rgba >> 16) & 0xff); }

void paletteOf(const Screen& s, std::uint32_t colours[16]) {
    for (int i = 0; i < 16; ++i) colours[i] = shownColour(i, s.backgroundColour);
}

struct TargetCase {
    const char* name;
    int width, height;    // the target
    int left, top;        // the picture's corner in it
    int shownW, shownH;   // the picture's size there
};

const TargetCase targets[] = {
    {"Laptop1366x768", 1366, 768, 171, 0, 1024, 768},
    {"Projector1280x800", 1280, 800, 106, 0, 1067, 800},
    {"Whole2WithBorders", 1400, 1000, 60, 20, 1280, 960},
    {"CutAtTheRight", 600, 400, 0, 0, 640, 480},
    {"CutAtTheLeft", 700, 525, -40, 0, 760, 570},
};

// The scaled picture at left, top of a black target of words 0xRRGGBB: what the page's canvas
// shows there.
std::vector<std::uint32_t> pageCanvasAt(const Screen& s, const TargetCase& c) {
    CanvasScaler scaler;
    scaler.resize(c.shownW, c.shownH);
    const std::vector<std::uint32_t> canvas = paintWhole(scaler, pictureOf(s));
    std::vector<std::uint32_t> target(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 0);
    for (int y = 0; y < c.shownH; ++y)
        for (int x = 0; x < c.shownW; ++x) {
            const int tx = c.left + x, ty = c.top + y;
            if (tx < 0 || ty < 0 || tx >= c.width || ty >= c.height) continue;
            target[static_cast<std::size_t>(ty) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(tx)] =
                rgbOf(canvas[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.shownW) + static_cast<std::size_t>(x)]);
        }
    return target;
}

ScreenRect paintInto(const Screen& s, const TargetCase& c, const ScreenRect& area, std::vector<std::uint32_t>& target,
                     const PixelLayout& layout = PixelLayout{}) {
    CanvasScaler scaler;
    scaler.resize(c.shownW, c.shownH);
    std::uint32_t colours[16];
    paletteOf(s, colours);
    return paintPicture(scaler, s.pixels, colours, c.left, c.top, area,
                        {target.data(), c.width * 4, c.width, c.height, layout});
}

// Painted whole, then area by area after each changed, the target shows the page's canvas.
TEST(PaintPicture, TargetsShowThePagesCanvasAndRepaintTheirChangedAreas) {
    const ScreenRect areas[] = {{200, 101, 210, 111}, {0, 0, 0, 0}, {630, 470, 639, 479}, {0, 200, 639, 200},
                                {317, 33, 317, 33}};
    for (const TargetCase& c : targets) {
        Screen s = busyRunScreen();
        std::vector<std::uint32_t> target(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 0);
        const ScreenRect whole = paintInto(s, c, {0, 0, ScreenWidth - 1, ScreenHeight - 1}, target);
        EXPECT_EQ(whole.x1, std::max(0, c.left)) << c.name;
        EXPECT_EQ(whole.x2, std::min(c.width, c.left + c.shownW) - 1) << c.name;
        EXPECT_EQ(whole.y2, std::min(c.height, c.top + c.shownH) - 1) << c.name;
        EXPECT_TRUE(target == pageCanvasAt(s, c)) << c.name;
        for (const ScreenRect& a : areas) {
            for (int y = a.y1; y <= a.y2; ++y)
                for (int x = a.x1; x <= a.x2; ++x) s.pixels[y][x] = static_cast<std::uint8_t>((s.pixels[y][x] + 5) % 16);
            const ScreenRect painted = paintInto(s, c, a, target);
            EXPECT_TRUE(painted.x1 > painted.x2 || (painted.x1 >= 0 && painted.x2 < c.width && painted.y2 < c.height))
                << c.name;
            EXPECT_TRUE(target == pageCanvasAt(s, c)) << c.name << ", area " << a.x1 << "," << a.y1;
        }
    }
}

// Targets of other layouts get the same colours, packed their way; one with a palette gets
// the nearer of two colours where the others blend.
TEST(PaintPicture, PacksIntoTheTargetsPixelLayout) {
    const Screen& shot = busyRunScreen();
    const TargetCase& c = targets[1];
    const std::vector<std::uint32_t> plain = pageCanvasAt(shot, c);
    const std::uint32_t palette[16] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115};
    struct Layout {
        const char* name;
        PixelLayout layout;
    } layouts[] = {
        {"XRGB", {}},
        {"ARGB", {4, 16, 8, 0, 0, 0, 0, 0xFF000000u, nullptr}},
        {"ABGR", {4, 0, 8, 16, 0, 0, 0, 0xFF000000u, nullptr}},
        {"BGRA", {4, 8, 16, 24, 0, 0, 0, 0xFFu, nullptr}},
        {"RGB565", {2, 11, 5, 0, 3, 2, 3, 0, nullptr}},
        {"RGB bytes", RgbBytes},
        {"Palette", {1, 0, 0, 0, 0, 0, 0, 0, palette}},
    };
    std::uint32_t colours[16];
    paletteOf(shot, colours);
    for (const Layout& f : layouts) {
        const PixelLayout& l = f.layout;
        const auto bpp = static_cast<std::size_t>(l.bytesPerPixel);
        std::vector<std::uint8_t> target(static_cast<std::size_t>(c.width * c.height) * bpp);
        CanvasScaler scaler;
        scaler.resize(c.shownW, c.shownH);
        paintPicture(scaler, shot.pixels, colours, c.left, c.top, {0, 0, ScreenWidth - 1, ScreenHeight - 1},
                     {target.data(), c.width * l.bytesPerPixel, c.width, c.height, l});
        long wrong = 0;
        for (int y = c.top; y < c.top + c.shownH; ++y)
            for (int x = c.left; x < c.left + c.shownW; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x);
                std::uint32_t v = 0;
                std::memcpy(&v, &target[i * bpp], bpp);
                if (l.indexed) {
                    // One of the colours of the picture pixels under it, never a blend.
                    const int px = (x - c.left) * ScreenWidth / c.shownW, py = (y - c.top) * ScreenHeight / c.shownH;
                    bool under = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int qx = std::clamp(px + dx, 0, ScreenWidth - 1), qy = std::clamp(py + dy, 0, ScreenHeight - 1);
                            under = under || v == palette[shot.pixels[qy][qx]];
                        }
                    wrong += !under;
                    continue;
                }
                const std::uint32_t rgb = plain[i];
                const std::uint32_t want = ((((rgb >> 16) & 255) >> l.rLoss) << l.rShift) |
                                           ((((rgb >> 8) & 255) >> l.gLoss) << l.gShift) |
                                           (((rgb & 255) >> l.bLoss) << l.bShift) | l.alpha;
                wrong += v != want;
            }
        EXPECT_EQ(wrong, 0) << f.name;
    }
}

// A one-pixel line of white on black lights only the target pixels around it: its centre
// white, a blend of white and black beside it, black beyond.
TEST(PaintPicture, BlendsOnlyTheNeighbours) {
    Screen s{};
    s.backgroundColour = 0;
    for (int y = 0; y < ScreenHeight; ++y) s.pixels[y][300] = 15;
    const TargetCase c{"Projector", 1067, 800, 0, 0, 1067, 800};
    std::vector<std::uint32_t> target(1067 * 800, 0);
    paintInto(s, c, {0, 0, ScreenWidth - 1, ScreenHeight - 1}, target);
    const int centre = (2 * 300 + 1) * 1067 / (2 * ScreenWidth); // 500
    for (int x = centre - 6; x <= centre + 6; ++x) {
        const std::uint32_t p = target[400 * 1067 + static_cast<std::size_t>(x)] & 0xFFFFFFu;
        if (x == centre) EXPECT_EQ(p, 0xFFFFFFu) << x;
        else if (x < centre - 1 || x > centre + 1) EXPECT_EQ(p, 0u) << x;
        else EXPECT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == (p >> 16)) << x << ": " << std::hex << p;
    }
}

} // namespace
} // namespace tempora::test
