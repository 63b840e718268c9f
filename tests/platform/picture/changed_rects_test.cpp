// What a present sends: every pixel that differs from the picture shown, inside the area
// the drawing reported, covered by a few rectangles that send little else.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "platform/picture/changed_rects.h"

namespace tempora::test {
namespace {

struct Spot {
    int x1, y1, x2, y2; // inclusive
};

struct ChangeCase {
    const char* name;
    std::vector<Spot> changed; // filled with another colour than the picture shown
    ScreenRect bound;          // what the drawing reports
    int maxRects;              // at most this many rectangles
    long maxSent;              // and at most this many pixels sent
};

constexpr ScreenRect WholeScreen{0, 0, ScreenWidth - 1, ScreenHeight - 1};

const ChangeCase cases[] = {
    {"NothingDiffers", {}, WholeScreen, 0, 0},
    {"OnePixel", {{300, 200, 300, 200}}, WholeScreen, 1, 1},
    // An automatic Run: a label at the top and a box at the bottom, one box between.
    {"TopAndBottomApart", {{10, 5, 90, 12}, {400, 440, 520, 470}}, WholeScreen, 2, 81 * 8 + 121 * 31},
    // A menu at the top and the key legend under it at the bottom: the rows between are
    // unchanged, so they are two rectangles.
    {"MenuAndLegendUnderIt", {{5, 26, 244, 122}, {10, 470, 135, 476}}, WholeScreen, 2, 240 * 97 + 126 * 7},
    // The letters of a word a few pixels apart are one rectangle.
    {"LettersOfAWord", {{100, 50, 106, 57}, {110, 50, 116, 57}, {120, 50, 126, 57}}, WholeScreen, 1, 27 * 8},
    // A Run's timeline row and the bar of a process hanging under it: one box over both
    // would send the whole area beside the bar.
    {"RowAndBarUnderItAreTwo", {{20, 300, 620, 302}, {300, 303, 320, 400}}, WholeScreen, 2, 601 * 3 + 21 * 98},
    {"TwoBoxesSideBySide", {{20, 100, 60, 140}, {500, 100, 540, 140}}, WholeScreen, 2, 2 * 41 * 41},
    {"ScatteredSpotsAreMergedDown",
     {{0, 0, 3, 3}, {100, 0, 103, 3}, {200, 0, 203, 3}, {300, 0, 303, 3}, {400, 0, 403, 3}, {500, 0, 503, 3},
      {0, 200, 3, 203}, {100, 200, 103, 203}, {200, 200, 203, 203}, {300, 200, 303, 203}, {400, 200, 403, 203},
      {0, 400, 3, 403}, {100, 400, 103, 403}, {200, 400, 203, 403}, {600, 470, 639, 479}},
     WholeScreen, MaxChangedRects, 640L * 480},
    // What lies outside the reported area is not looked at.
    {"OutsideTheBoundIsNotTaken", {{10, 10, 20, 20}, {300, 300, 310, 310}}, {0, 0, 100, 100}, 1, 11 * 11},
};

class ChangedRectsCases : public ::testing::TestWithParam<ChangeCase> {
protected:
    std::uint8_t picture[ScreenHeight][ScreenWidth];
    std::uint8_t shown[ScreenHeight][ScreenWidth];
};

TEST_P(ChangedRectsCases, CoverEveryChangedPixelAndLittleElse) {
    const ChangeCase& c = GetParam();
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) shown[y][x] = static_cast<std::uint8_t>((x / 9 + y / 7) % 16);
    std::memcpy(picture, shown, sizeof picture);
    for (const Spot& s : c.changed)
        for (int y = s.y1; y <= s.y2; ++y)
            for (int x = s.x1; x <= s.x2; ++x) picture[y][x] = static_cast<std::uint8_t>((shown[y][x] + 5) % 16);
    std::uint8_t before[ScreenHeight][ScreenWidth];
    std::memcpy(before, shown, sizeof before);

    ChangedRects got = takeChangedRects(picture, shown, c.bound);

    EXPECT_LE(got.count, c.maxRects);
    long sent = 0;
    std::vector<std::vector<int>> covers(ScreenHeight, std::vector<int>(ScreenWidth, 0));
    for (int i = 0; i < got.count; ++i) {
        const ScreenRect& r = got.rects[i];
        ASSERT_TRUE(r.x1 <= r.x2 && r.y1 <= r.y2 && r.x1 >= 0 && r.y1 >= 0 && r.x2 < ScreenWidth &&
                    r.y2 < ScreenHeight)
            << "rectangle " << i;
        sent += long{r.x2 - r.x1 + 1} * (r.y2 - r.y1 + 1);
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) ++covers[y][x];
    }
    EXPECT_LE(sent, c.maxSent);
    std::ostringstream problems;
    int reported = 0;
    auto note = [&](int x, int y, const char* what) {
        if (reported++ < 5) problems << "\n    (" << x << "," << y << ") " << what;
    };
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            bool inBound = x >= c.bound.x1 && x <= c.bound.x2 && y >= c.bound.y1 && y <= c.bound.y2;
            bool differs = picture[y][x] != before[y][x];
            if (covers[y][x] > 1) note(x, y, "sent twice");
            if (inBound && differs && covers[y][x] == 0) note(x, y, "changed, not sent");
            if (!inBound && covers[y][x] > 0) note(x, y, "sent from outside the bound");
            std::uint8_t want = inBound ? picture[y][x] : before[y][x];
            if (shown[y][x] != want) note(x, y, inBound ? "not taken as shown" : "taken from outside the bound");
        }
    }
    EXPECT_EQ("", problems.str());
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedRectsCases, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tempora::test
