// Where the picture stands in a frame, the page's and the window's alike: the sizes of
// common screens by hand, and every frame size of a sweep against the arithmetic the page's
// script did before it asked the module (web/page.js's fit(), in doubles as a script has).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/picture/picture_fit.h"

namespace tempora::test {
namespace {

// Checks fitPicture against two references: a table of frames with results worked by hand, and
// pageFit, which redoes the page's arithmetic in doubles. Both answers are reduced to a Placed so
// that one comparison covers size and corner. The table pins down pageFit too, so the sweep at the
// end can rely on it for frames nobody worked out.
struct Placed {
    int width, height, left, top;
    bool operator==(const Placed&) const = default;
};

// page.js: Math.round, Math.floor and Math.min over numbers.
Placed pageFit(int FW, int FH, bool wholeOnly) {
    const double Width = 640, Height = 480;
    double W, H;
    if (wholeOnly) {
        // 2560x1440 gives min(4, 3) = 3, so 1920x1440. A frame below 640x480 floors to 0 and is
        // raised to 1, so the picture may be larger than its frame.
        const double scale = std::max(1.0, std::floor(std::min(FW / Width, FH / Height)));
        W = Width * scale;
        H = Height * scale;
    } else if (FW * Height >= FH * Width) {
        H = FH;
        // floor(v + 0.5) stands for Math.round: 800 rows need 1066.67 columns, which become 1067.
        W = std::min<double>(FW, std::floor(FH * Width / Height + 0.5));
    } else {
        W = FW;
        H = std::min<double>(FH, std::floor(FW * Height / Width + 0.5));
    }
    // Left may go negative, centring a picture too wide, while top stops at 0: 600x400 in whole
    // pixels gives -20, 0. The floor matters for odd negative differences, where integer division
    // would round towards zero.
    return {static_cast<int>(W), static_cast<int>(H), static_cast<int>(std::floor((FW - W) / 2)),
            static_cast<int>(std::max(0.0, std::floor((FH - H) / 2)))};
}

Placed placed(const PictureFit& f) { return {f.width, f.height, f.x, f.y}; }

struct FrameCase {
    const char* name;
    int frameWidth, frameHeight;
    bool wholePixels;
    Placed expected;
    // 0 where the scale is not whole; 1280x960 expects 2 even without wholePixels.
    int wholeScale;
};

const FrameCase frames[] = {
    {"Laptop1366x768", 1366, 768, false, {1024, 768, 171, 0}, 0},
    {"Projector1280x800", 1280, 800, false, {1067, 800, 106, 0}, 0},
    {"Screen1024x768", 1024, 768, false, {1024, 768, 0, 0}, 0},
    {"FullHd1920x1080", 1920, 1080, false, {1440, 1080, 240, 0}, 0},
    {"WholeScale1280x960", 1280, 960, false, {1280, 960, 0, 0}, 2},
    {"OddFrame1279x959", 1279, 959, false, {1279, 959, 0, 0}, 0},
    {"TallFrame800x1000", 800, 1000, false, {800, 600, 0, 200}, 0},
    {"Projector1280x800WholePixels", 1280, 800, true, {640, 480, 320, 160}, 1},
    {"Wide2560x1440WholePixels", 2560, 1440, true, {1920, 1440, 320, 0}, 3},
    {"Phone360x640", 360, 640, false, {360, 270, 0, 185}, 0},
    {"SmallFrameWholePixels", 600, 400, true, {640, 480, -20, 0}, 1},
    {"OnePixel", 1, 1, false, {1, 1, 0, 0}, 0},
};

class FrameSizes : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameSizes, PlaceThePicture) {
    const FrameCase& c = GetParam();
    const PictureFit f = fitPicture(c.frameWidth, c.frameHeight, c.wholePixels);
    EXPECT_EQ(placed(f), c.expected);
    EXPECT_EQ(placed(f), pageFit(c.frameWidth, c.frameHeight, c.wholePixels));
    // Compared by itself, since placed() drops it and pageFit has no such value.
    EXPECT_EQ(f.wholeScale, c.wholeScale);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameSizes, ::testing::ValuesIn(frames),
                         [](const auto& info) { return std::string(info.param.name); });

// Steps of 3 and 7 reach odd and even sizes on both axes.
TEST(PictureFit, EveryFrameAsThePageComputedIt) {
    long differ = 0;
    for (int fw = 1; fw <= 4000; fw += 3)
        for (int fh = 1; fh <= 3000; fh += 7)
            for (bool whole : {false, true}) {
                const Placed got = placed(fitPicture(fw, fh, whole)), want = pageFit(fw, fh, whole);
                if (got == want) continue;
                // Every mismatch is counted, but only the first five are printed.
                if (++differ <= 5)
                    ADD_FAILURE() << fw << "x" << fh << (whole ? " whole" : "") << ": " << got.width << "x"
                                  << got.height << " at " << got.left << "," << got.top << ", the page: "
                                  << want.width << "x" << want.height << " at " << want.left << "," << want.top;
            }
    EXPECT_EQ(differ, 0);
}

} // namespace
} // namespace tempora::test
