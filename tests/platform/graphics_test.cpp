// The drawing operations, read back pixel by pixel from the framebuffer: what each one
// paints, where, in which colour, what it leaves alone, and that no argument makes it
// write outside the screen or its viewport.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "support/screen_reader.h"

namespace tempora::test {
namespace {

// Drives the drawing calls and reads the result back from the global framebuffer, whose pixels
// hold colour numbers from 0 to 15. The fixture resets the shared drawing state around each of its
// tests, so a blank screen, white lines, a solid white fill and a full-screen viewport are the
// usual starting point. Checks mostly come in pairs: one that the expected pixels are painted, and
// one that nothing else is, by counting a colour or by scanning outside a rectangle. Rectangles
// include both corners throughout. Later tests cover int limits, the change counter, the changed
// area and the font.
constexpr int White = 15, Red = 4, Green = 2, Blue = 1, Grey = 7;

class Graphics : public ::testing::Test {
protected:
    // The reset also runs before each test, since the framebuffer and drawing settings are global
    // and tests without this fixture may have run in between.
    void SetUp() override { resetGraphicsState(); }
    void TearDown() override {
        // Tests register a backend that lives on their own stack. A failed ASSERT leaves the test
        // body before its own setBackend(nullptr), so the pointer is cleared here, before the next
        // test can use it.
        setBackend(nullptr);
        resetGraphicsState();
    }
};

// The rectangle as rows of '#' (pixel value colour) and '.' (anything else), one string.
std::string art(int x1, int y1, int x2, int y2, int colour) {
    std::string rows;
    // Both corners are included, so columns 20 to 24 give five characters a row. Each row ends in
    // a newline, the last one too.
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) rows += pixel(framebuffer, x, y) == colour ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

// Puts a newline after each row, the last included, so the result compares equal to what art
// returns.
std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + '\n';
    return s;
}

// Calls the test once for each of the screen's pixels and adds up the true answers. It looks at
// stored pixel values, not at the colours shown.
long countOnScreen(const std::function<bool(int)>& wanted) {
    long n = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) n += wanted(framebuffer.pixels[y][x]);
    return n;
}
// Counts over the whole screen, which makes stray pixels far from the expected shape visible in
// the total.
long countColour(int colour) {
    long n = 0;
    for (const auto& row : framebuffer.pixels) n += std::count(std::begin(row), std::end(row), colour);
    return n;
}
// Gives the number of pixels that a picture expects, for comparison with countColour.
long countHashes(const std::string& s) { return static_cast<long>(std::count(s.begin(), s.end(), '#')); }

// Every pixel outside the rectangle still has value 0.
::testing::AssertionResult blankOutside(int x1, int y1, int x2, int y2) {
    // Stops at the first pixel that breaks the rule and reports its position and value. It
    // presumes a screen that was blank before the drawing, so it does not suit tests that first
    // paint a backdrop.
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if ((x < x1 || x > x2 || y < y1 || y > y2) && framebuffer.pixels[y][x] != 0)
                return ::testing::AssertionFailure()
                       << "(" << x << "," << y << ") = " << int(framebuffer.pixels[y][x])
                       << " outside (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
    return ::testing::AssertionSuccess();
}

// ---- Start state ---------------------------------------------------------------------

struct FakeBackend : Backend {
    // The value start() hands back. A test sets it to a negative code to play a failed start.
    int startResult = 0;
    // Count the calls, so a test can tell that the backend was started or stopped exactly once.
    int starts = 0, stops = 0;
    int start() override {
        ++starts;
        return startResult;
    }
    void stop() override { ++stops; }
    void beforePoll(bool) override {}
    void delay(std::uint16_t, double) override {}
    void consoleLine(std::string_view) override {}
};

// Settings and picture are all disturbed before the start, so each later check shows something
// that startGraphics itself put back.
TEST_F(Graphics, StartGivesABlankScreenAndTheStartSettings) {
    FakeBackend backend;
    setBackend(&backend);
    setDrawColour(Red);
    setFill(SolidFill, Green);
    setLineWidth(3);
    setBackgroundColour(Blue);
    // A small viewport without clipping is left selected. If the start kept it, the line and bar
    // drawn below would land 10 pixels off.
    selectViewport(10, 10, 20, 20, false);
    fillBar(0, 0, 5, 5);

    ASSERT_EQ(startGraphics(), 0);
    EXPECT_EQ(backend.starts, 1);
    EXPECT_TRUE(isFilled(framebuffer, 0, 0, 639, 479, 0));
    EXPECT_EQ(shownColour(framebuffer, 0, 0), 0) << "background 0";
    EXPECT_EQ(screenMaxX(), 639);
    EXPECT_EQ(screenMaxY(), 479);
    EXPECT_EQ(getFill().pattern, SolidFill);
    EXPECT_EQ(getFill().colour, White);

    // Full-screen viewport with clipping, 1 px lines in white, solid white fill.
    drawLine(-5, 0, 700, 0);
    EXPECT_TRUE(isFilled(framebuffer, 0, 0, 639, 0, White));
    EXPECT_TRUE(isFilled(framebuffer, 0, 1, 639, 1, 0));
    // Only the corner from (630,470) to (639,479) is on the screen, which is 10 by 10 pixels,
    // hence the 100 added to the line's 640 in the total.
    fillBar(630, 470, 700, 500);
    EXPECT_TRUE(isFilled(framebuffer, 630, 470, 639, 479, White));
    EXPECT_EQ(countColour(White), 640 + 100);

    stopGraphics();
    EXPECT_EQ(backend.stops, 1);
    setBackend(nullptr);
}

// The backend's code comes back unchanged, and the screen is not cleared unless the start
// succeeds. Without a backend the result is -2.
TEST_F(Graphics, AFailedStartKeepsThePictureAndReportsTheCode) {
    FakeBackend backend;
    backend.startResult = -3;
    setBackend(&backend);
    fillBar(0, 0, 9, 9);
    EXPECT_EQ(startGraphics(), -3);
    EXPECT_TRUE(isFilled(framebuffer, 0, 0, 9, 9, White));
    setBackend(nullptr);
    EXPECT_EQ(startGraphics(), -2) << "no backend: no graphics hardware";
}

// A code without its own text falls back to a general one with the number in it. The limits of int
// are included because INT_MIN has no positive counterpart in int, so forming its digits by
// negating it would overflow.
TEST(GraphicsErrorText, EveryCodeHasItsText) {
    const std::pair<int, const char*> known[] = {
        {0, "No error"},
        {-1, "(BGI) graphics not installed"},
        {-2, "Graphics hardware not detected"},
        {-3, "Device driver file not found (EGAVGA.BGI)"},
        {-4, "Invalid device driver file (EGAVGA.BGI)"},
        {-5, "Not enough memory to load driver"},
        {-6, "Out of memory in scan fill"},
        {-7, "Out of memory in flood fill"},
        {-8, "Font file not found (8X8FONT.CHR)"},
        {-9, "Not enough memory to load font"},
        {-10, "Invalid graphics mode for selected driver"},
        {-11, "Graphics error"},
        {-12, "Graphics I/O error"},
        {-13, "Invalid font file (8X8FONT.CHR)"},
        {-14, "Invalid font number"},
        {-18, "Invalid version"},
        // Codes without a text of their own.
        {-15, "Graphics error (-15)"},
        {-16, "Graphics error (-16)"},
        {-17, "Graphics error (-17)"},
        {-19, "Graphics error (-19)"},
        {1, "Graphics error (1)"},
        {-100, "Graphics error (-100)"},
        {INT_MIN, "Graphics error (-2147483648)"},
        {INT_MAX, "Graphics error (2147483647)"},
    };
    // The code is added to the message because the table shares this one check.
    for (const auto& [code, text] : known) EXPECT_EQ(graphicsErrorText(code), text) << code;
}

// ---- Colours -------------------------------------------------------------------------

TEST_F(Graphics, ColoursOutsideThePaletteAreRefused) {
    // Valid colours come first. A refused value must leave them in force, not switch to some
    // default.
    setDrawColour(Red);
    setFill(SolidFill, Green);
    // The values lie on both sides of the range 0 to 15. 256 would become 0 if cut to a byte, and
    // 17 would become 1 if only its low four bits were kept, so either shortcut would show.
    for (int bad : {16, 17, 255, 256, -1, INT_MIN, INT_MAX}) {
        setDrawColour(bad);
        setFill(SolidFill, bad);
        setBackgroundColour(bad);
        EXPECT_EQ(getFill().colour, Green) << bad;
    }
    // Drawing shows the line colour, for which this test uses no getter, and confirms that the
    // fill in use is the one getFill reports.
    drawLine(0, 0, 9, 0);
    fillBar(0, 2, 9, 3);
    EXPECT_TRUE(isFilled(framebuffer, 0, 0, 9, 0, Red));
    EXPECT_TRUE(isFilled(framebuffer, 0, 2, 9, 3, Green));
    EXPECT_EQ(shownColour(framebuffer, 0, 5), 0) << "background unchanged";
    EXPECT_EQ(countOnScreen([](int p) { return p > 15; }), 0);
}

// Colour c gets its own strip of ten columns, from c * 10 to c * 10 + 9, so the last one ends at
// column 159. Checking in a second loop also catches a later strip that spoils an earlier one.
TEST_F(Graphics, EveryPaletteColourDrawsAsItself) {
    for (int c = 0; c < 16; ++c) {
        setDrawColour(c);
        drawLine(c * 10, 0, c * 10 + 9, 0);
        setFill(SolidFill, c);
        fillBar(c * 10, 2, c * 10 + 9, 4);
    }
    for (int c = 0; c < 16; ++c) {
        EXPECT_TRUE(isFilled(framebuffer, c * 10, 0, c * 10 + 9, 0, c));
        EXPECT_TRUE(isFilled(framebuffer, c * 10, 2, c * 10 + 9, 4, c));
    }
}

// Value 0 means "show the background", and it is looked up when the pixel is shown. A new
// background therefore recolours cleared areas and bars painted in 0 at once, without touching a
// stored pixel.
TEST_F(Graphics, PixelValueZeroShowsTheBackgroundColour) {
    setFill(SolidFill, 0);
    fillBar(0, 0, 9, 9);
    setFill(SolidFill, Grey);
    fillBar(10, 0, 19, 9);
    setBackgroundColour(Blue);
    EXPECT_EQ(shownColour(framebuffer, 5, 5), Blue);
    EXPECT_EQ(shownColour(framebuffer, 100, 100), Blue) << "the cleared screen";
    EXPECT_EQ(shownColour(framebuffer, 15, 5), Grey);
    EXPECT_EQ(pixel(framebuffer, 5, 5), 0) << "the pixels keep value 0";
    // 16 is the first value refused and 15 the last one accepted, so the two calls mark the limit
    // from both sides.
    setBackgroundColour(16);
    EXPECT_EQ(shownColour(framebuffer, 5, 5), Blue) << "above 15 is ignored";
    setBackgroundColour(15);
    EXPECT_EQ(shownColour(framebuffer, 5, 5), 15);
}

// ---- Bars ------------------------------------------------------------------------------

TEST_F(Graphics, BarsFillTheirEdgesFromEitherCornerWithoutOutline) {
    // The same bar given by each of its four corner pairs. The corners may come in any order, and
    // the result must be the same 41 by 11 pixels.
    const struct {
        int x1, y1, x2, y2;
    } corners[] = {{100, 50, 140, 60}, {140, 60, 100, 50}, {100, 60, 140, 50}, {140, 50, 100, 60}};
    for (const auto& c : corners) {
        resetGraphicsState();
        // The line colour differs from the fill, so an outline would show up as white pixels in
        // the count.
        setDrawColour(White);
        setFill(SolidFill, Red);
        fillBar(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(isFilled(framebuffer, 100, 50, 140, 60, Red)) << c.x1 << "," << c.y1;
        EXPECT_TRUE(blankOutside(100, 50, 140, 60));
        EXPECT_EQ(countColour(White), 0) << "a bar has no outline";
    }
    resetGraphicsState();
    // Equal corners are not an empty bar: both edges are included, so one pixel is painted.
    fillBar(7, 9, 7, 9);
    EXPECT_EQ(countColour(White), 1);
    EXPECT_EQ(pixel(framebuffer, 7, 9), White);
}

// Four characters of 8 by 8 pixels cover columns 0 to 31 and rows 0 to 7, exactly the bar's area.
// A grey pixel left over would make the check fail.
TEST_F(Graphics, BarsPaintOverWhateverIsThere) {
    setDrawColour(Grey);
    drawText(0, 0, "XXXX");
    setFill(SolidFill, Green);
    fillBar(0, 0, 31, 7);
    EXPECT_TRUE(isFilled(framebuffer, 0, 0, 31, 7, Green));
}

// ---- Lines -----------------------------------------------------------------------------

struct LineCase {
    const char* name;
    int width;
    int x1, y1, x2, y2;          // drawn at (x + 20, y + 20)
    // May be negative: a wide line from (0,0) begins a row above or a column left of its first
    // point.
    int left, top;               // of the picture, before the same offset
    // The rows must have equal length, since expectLines takes the width from the first one.
    std::vector<std::string> picture;
};

// Each line drawn alone on a clear screen paints its picture and nothing else.
template <std::size_t N> void expectLines(const LineCase (&cases)[N]) {
    for (const LineCase& c : cases) {
        // A clean screen for each case, as the count of white pixels below covers the whole
        // screen.
        resetGraphicsState();
        setLineWidth(c.width);
        // The offset of 20 keeps the side lines of wide cases, which reach coordinate -1, on the
        // screen.
        drawLine(c.x1 + 20, c.y1 + 20, c.x2 + 20, c.y2 + 20);
        // Width and height come from the picture, and the right edge below is left + 19 + w
        // because the corner is included: width 5 at left 0 covers columns 20 to 24.
        const int w = static_cast<int>(c.picture[0].size()), h = static_cast<int>(c.picture.size());
        const std::string expected = joined(c.picture);
        EXPECT_EQ(art(c.left + 20, c.top + 20, c.left + 19 + w, c.top + 19 + h, White), expected) << c.name;
        // The picture covers only its own rectangle, so this total is what catches pixels painted
        // anywhere else.
        EXPECT_EQ(countColour(White), countHashes(expected)) << c.name << ": pixels outside the picture";
    }
}

// Both end points are painted, and each step along the longer axis gives one pixel. For (0,0) to
// (5,2) the exact rows are 0, 0.4, 0.8, 1.2, 1.6 and 2, which round to 0 0 1 1 2 2. A line drawn
// backwards may differ from its forward twin only where a row falls exactly halfway.
TEST_F(Graphics, LinesPaintBresenhamPixelsWithBothEndPoints) {
    const LineCase cases[] = {
        {"a point", 1, 3, 3, 3, 3, 3, 3, {"#"}},
        {"horizontal", 1, 0, 0, 4, 0, 0, 0, {"#####"}},
        {"horizontal, drawn right to left", 1, 4, 0, 0, 0, 0, 0, {"#####"}},
        {"vertical", 1, 0, 0, 0, 3, 0, 0, {"#", "#", "#", "#"}},
        {"diagonal", 1, 0, 0, 3, 3, 0, 0, {"#...", ".#..", "..#.", "...#"}},
        {"shallow", 1, 0, 0, 5, 2, 0, 0, {"##....", "..##..", "....##"}},
        {"shallow, rising", 1, 0, 2, 5, 0, 0, 0, {"....##", "..##..", "##...."}},
        {"steep", 1, 0, 0, 2, 5, 0, 0, {"#..", "#..", ".#.", ".#.", "..#", "..#"}},
        {"steep, leftwards", 1, 2, 0, 0, 5, 0, 0, {"..#", "..#", ".#.", ".#.", "#..", "#.."}},
        // Halfway between two rows the step goes towards the second point.
        {"a tie, forwards", 1, 0, 0, 4, 1, 0, 0, {"##...", "..###"}},
        {"the same tie, backwards", 1, 4, 1, 0, 0, 0, 0, {"###..", "...##"}},
    };
    expectLines(cases);
}

// The two extra lines are shifted by one pixel in y, or in x when the line is steeper than a
// diagonal. A point and an exact diagonal count as not steep. The barb runs over rows 0 to 3, so
// with its neighbours it fills rows -1 to 4, six in all.
TEST_F(Graphics, WideLinesAreThreeParallelLines) {
    const LineCase cases[] = {
        {"horizontal: rows above and below", 3, 0, 1, 4, 1, 0, 0, {"#####", "#####", "#####"}},
        {"vertical: columns beside", 3, 1, 0, 1, 2, 0, 0, {"###", "###", "###"}},
        {"a point: above and below", 3, 1, 1, 1, 1, 1, 0, {"#", "#", "#"}},
        {"diagonal: offset in y", 3, 0, 0, 2, 2, 0, -1, {"#..", "##.", "###", ".##", "..#"}},
        // An arrow barb: from (6,0) back to the tip at (0,3).
        {"barb", 3, 6, 0, 0, 3, 0, -1,
         {"......#", "....###", "..#####", "######.", "####...", "##....."}},
        {"steep: offset in x", 3, 0, 0, 1, 3, -1, 0, {"###.", "###.", ".###", ".###"}},
    };
    expectLines(cases);
}

TEST_F(Graphics, OnlyWidthsOneAndThreeAreTaken) {
    // Width 3 is set first, so a refused value has to leave 3 in force. The loop would prove less
    // from width 1, the start value.
    setLineWidth(3);
    for (int bad : {0, 2, 4, -3, INT_MAX}) setLineWidth(bad);
    drawLine(10, 10, 20, 10);
    EXPECT_TRUE(isFilled(framebuffer, 10, 9, 20, 11, White));
    // The rows directly above and below the line must stay blank, which shows that width 1 is
    // accepted again after 3.
    setLineWidth(1);
    drawLine(10, 20, 20, 20);
    EXPECT_TRUE(isFilled(framebuffer, 10, 19, 20, 19, 0));
    EXPECT_TRUE(isFilled(framebuffer, 10, 21, 20, 21, 0));
}

// A rectangle is its four side lines drawn with the current width. At width 3 each side is
// thickened only across its own direction, so the four outermost corner pixels stay unpainted, as
// the third picture shows.
TEST_F(Graphics, RectanglesAreTheirFourSides) {
    const struct {
        int width;
        int x1, y1, x2, y2;
        std::vector<std::string> picture; // of (9,9)-(17,15)
    } cases[] = {
        {1, 10, 10, 16, 14, {".........", ".#######.", ".#.....#.", ".#.....#.", ".#.....#.", ".#######.", "........."}},
        {1, 16, 14, 10, 10, {".........", ".#######.", ".#.....#.", ".#.....#.", ".#.....#.", ".#######.", "........."}},
        {3, 10, 10, 16, 14, {".#######.", "#########", "#########", "###...###", "#########", "#########", ".#######."}},
    };
    for (const auto& c : cases) {
        resetGraphicsState();
        setFill(SolidFill, Green);
        // A green backdrop of 9 by 7 pixels, 63 in all, makes it visible if the inside were
        // painted or erased.
        fillBar(9, 9, 17, 15);
        setLineWidth(c.width);
        drawRectangle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(art(9, 9, 17, 15, White), joined(c.picture)) << c.width;
        EXPECT_EQ(countColour(White), countHashes(joined(c.picture))) << c.width;
        // At width 1 the outline has 20 pixels and 43 stay green. At width 3 it has 56, which
        // leaves the three in the middle and the four corners.
        EXPECT_EQ(countColour(Green), 63 - countHashes(joined(c.picture))) << "the inside is untouched";
    }
}

// ---- Ellipses --------------------------------------------------------------------------

struct Point {
    int x, y;
    // std::set needs an ordering. Comparing y before x sorts the points row by row, and two points
    // are the same exactly when both coordinates match.
    bool operator<(const Point& o) const { return y != o.y ? y < o.y : x < o.x; }
};

// The set allows quick lookups of neighbours and mirrored points, which the shape checks below do
// for each pixel.
std::set<Point> pixelsOf(int colour) {
    std::set<Point> points;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (framebuffer.pixels[y][x] == colour) points.insert({x, y});
    return points;
}

// The points form one piece, neighbours counted across corners.
bool connected(const std::set<Point>& points) {
    // An empty set counts as one piece, and it must be handled here because begin() could not be
    // dereferenced.
    if (points.empty()) return true;
    std::set<Point> seen{*points.begin()};
    std::vector<Point> todo{*points.begin()};
    while (!todo.empty()) {
        Point p = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                Point q{p.x + dx, p.y + dy};
                // insert reports whether the point was new, so each point enters the work list
                // once and the search ends even where the outline is a closed ring.
                if (points.count(q) && seen.insert(q).second) todo.push_back(q);
            }
    }
    // The search started from one point, so it has seen all the points only if they hang together.
    return seen.size() == points.size();
}

// Checks the shape by its properties instead of fixed pictures: exact extremes, a closed symmetric
// outline, and a fill that stays behind it. That lets one test cover radii from 1 by 1 up to 150
// by 100.
TEST_F(Graphics, EllipsesAreFilledThenOutlinedWithinTheirRadii) {
    const struct {
        int rx, ry;
    } radii[] = {{1, 1}, {2, 1}, {3, 2}, {7, 7}, {20, 10}, {10, 20}, {1, 30}, {45, 3}, {80, 80}, {150, 100}};
    // The centre of the screen leaves room for the largest case, which spans columns 170 to 470
    // and rows 140 to 340, so no outline is cut off.
    const int cx = 320, cy = 240;
    for (const auto& r : radii) {
        resetGraphicsState();
        setFill(SolidFill, Blue);
        setDrawColour(White);
        paintEllipse(cx, cy, r.rx, r.ry);
        const std::string name = std::to_string(r.rx) + "x" + std::to_string(r.ry);

        // The four extremes are on the outline; nothing lies beyond them.
        EXPECT_EQ(pixel(framebuffer, cx - r.rx, cy), White) << name;
        EXPECT_EQ(pixel(framebuffer, cx + r.rx, cy), White) << name;
        EXPECT_EQ(pixel(framebuffer, cx, cy - r.ry), White) << name;
        EXPECT_EQ(pixel(framebuffer, cx, cy + r.ry), White) << name;
        EXPECT_TRUE(blankOutside(cx - r.rx, cy - r.ry, cx + r.rx, cy + r.ry)) << name;

        const std::set<Point> outline = pixelsOf(White);
        EXPECT_TRUE(connected(outline)) << name << "\n" << pictureOf(snapshotScreen(), cx - r.rx, cy - r.ry, cx + r.rx, cy + r.ry);
        bool symmetric = true;
        // Each outline point needs its mirror image across both axes. With the centre at 320,
        // column 170 pairs with 640 - 170 = 470.
        for (const Point& p : outline)
            symmetric &= outline.count({2 * cx - p.x, p.y}) && outline.count({p.x, 2 * cy - p.y});
        EXPECT_TRUE(symmetric) << name;
        if (r.rx == r.ry) {
            bool round = true;
            // Swaps the x and y offsets from the centre: a point 7 to the right needs one 7 below.
            // Only equal radii can satisfy this.
            for (const Point& p : outline) round &= outline.count({cx + (p.y - cy), cy + (p.x - cx)}) > 0;
            EXPECT_TRUE(round) << name << ": a circle looks the same turned a quarter";
        }

        // Every row meets the outline before the fill, from either side, and the fill
        // never touches the outside.
        for (int y = cy - r.ry; y <= cy + r.ry; ++y) {
            // Walks inwards over blank pixels from the left extreme, and from the right one below.
            // The first painted pixel met must be outline, or the fill would stick out in that
            // row.
            int left = cx - r.rx;
            while (pixel(framebuffer, left, y) == 0) ++left;
            int right = cx + r.rx;
            while (pixel(framebuffer, right, y) == 0) --right;
            EXPECT_EQ(pixel(framebuffer, left, y), White) << name << " row " << y;
            EXPECT_EQ(pixel(framebuffer, right, y), White) << name << " row " << y;
        }
        // Looks at the four direct neighbours of each fill pixel. A blank one would mean a gap in
        // the outline at that place.
        for (const Point& p : pixelsOf(Blue))
            for (Point q : {Point{p.x + 1, p.y}, Point{p.x - 1, p.y}, Point{p.x, p.y + 1}, Point{p.x, p.y - 1}})
                ASSERT_NE(pixel(framebuffer, q.x, q.y), 0) << name << ": fill next to the outside at " << q.x << "," << q.y;
        // The centre is expected to be fill only when both radii exceed 1, so 1x1, 2x1 and 1x30
        // skip this check.
        if (r.rx > 1 && r.ry > 1) {
            EXPECT_EQ(pixel(framebuffer, cx, cy), Blue) << name;
        }
    }
}

// Along the centre row the outline takes column 110 alone, with fill at 109 and blank at 111. At
// width 3 a line would have covered all three.
TEST_F(Graphics, TheOutlineIsOnePixelWideWhateverTheLineWidth) {
    setLineWidth(3);
    setFill(SolidFill, Blue);
    paintEllipse(100, 100, 10, 10);
    EXPECT_EQ(pixel(framebuffer, 110, 100), White);
    EXPECT_EQ(pixel(framebuffer, 109, 100), Blue);
    EXPECT_EQ(pixel(framebuffer, 111, 100), 0);
}

// With one radius 0 there is no inside, so only outline colour appears: width 6 and height 0 give
// the 13 pixels from 44 to 56. The sign of a radius is ignored.
TEST_F(Graphics, FlatEllipsesAreLinesAndSignsOfRadiiDoNotMatter) {
    setFill(SolidFill, Blue);
    const struct {
        const char* name;
        int rx, ry;
        int x1, y1, x2, y2; // the white pixels
    } cases[] = {
        {"a point", 0, 0, 50, 50, 50, 50},
        {"no height", 6, 0, 44, 50, 56, 50},
        {"no width", 0, 4, 50, 46, 50, 54},
        {"negative width", -6, 0, 44, 50, 56, 50},
    };
    for (const auto& c : cases) {
        resetGraphicsState();
        setFill(SolidFill, Blue);
        paintEllipse(50, 50, c.rx, c.ry);
        EXPECT_TRUE(isFilled(framebuffer, c.x1, c.y1, c.x2, c.y2, White)) << c.name;
        EXPECT_TRUE(blankOutside(c.x1, c.y1, c.x2, c.y2)) << c.name;
    }
    resetGraphicsState();
    setFill(SolidFill, Blue);
    paintEllipse(100, 100, 12, 7);
    // art shows one colour at a time, so the outline and fill pictures are joined to compare the
    // whole ellipse. The area from 80 to 120 holds it with room to spare.
    const std::string positive = art(80, 80, 120, 120, White) + art(80, 80, 120, 120, Blue);
    resetGraphicsState();
    setFill(SolidFill, Blue);
    paintEllipse(100, 100, -12, -7);
    EXPECT_EQ(art(80, 80, 120, 120, White) + art(80, 80, 120, 120, Blue), positive);
}

// ---- Text ------------------------------------------------------------------------------

TEST_F(Graphics, TextPaintsOnlyGlyphPixelsFromItsTopLeftCorner) {
    // The red bar stands behind the text so that pixels of a cell outside the glyph can be seen to
    // keep their colour.
    setFill(SolidFill, Red);
    fillBar(0, 0, 99, 29);
    setDrawColour(Grey);
    drawText(10, 10, "Ab9");
    EXPECT_TRUE(hasText(framebuffer, 10, 10, "Ab9", Grey));
    EXPECT_EQ(textAt(framebuffer, 11, 10, 3, Grey), "???") << "one pixel off reads nothing";
    long painted = 0;
    // Each glyph is GlyphSize bytes, one for each row, and a set bit is a painted pixel, so the
    // number of set bits is the number of pixels expected. The cast keeps the character code from
    // turning negative.
    for (char c : std::string("Ab9"))
        for (int r = 0; r < GlyphSize; ++r) painted += std::popcount(glyphRows(static_cast<unsigned char>(c))[r]);
    EXPECT_EQ(countColour(Grey), painted);
    // The bar has 100 * 30 = 3000 pixels. Those not taken by glyphs must still be red, so the text
    // painted no cell background.
    EXPECT_EQ(countColour(Red), 100 * 30 - painted) << "the cells' other pixels keep the bar";
}

// Rows of 40 characters are put at y = i / 4, so i = 0, 40 and 80 give y = 0, 10 and 20.
// Characters are 8 pixels high, which leaves two blank rows between the lines.
TEST_F(Graphics, EveryPrintableCharacterReadsBack) {
    std::string all;
    for (int c = FirstGlyph; c <= LastGlyph; ++c) all += static_cast<char>(c);
    // substr shortens the last piece by itself when fewer than 40 characters remain.
    for (std::size_t i = 0; i < all.size(); i += 40) drawText(0, static_cast<int>(i / 4), all.substr(i, 40));
    for (std::size_t i = 0; i < all.size(); i += 40)
        EXPECT_TRUE(hasText(framebuffer, 0, static_cast<int>(i / 4), all.substr(i, 40), White));
}

TEST_F(Graphics, CharactersWithoutAGlyphPaintNothingButTakeTheirPlace) {
    // Built from single characters because a plain string literal would end at the '\0'. Codes
    // below 32 and above 126 have no glyph, and they alternate with digits to show that each still
    // takes one cell.
    const std::string text{'1', '\0', '2', '\x01', '3', '\x7f', '4', '\x80', '5', '\xff', '6'};
    drawText(0, 0, text);
    EXPECT_TRUE(hasText(framebuffer, 0, 0, "1 2 3 4 5 6", White));
    // The twelfth cell lies behind the text and reads as blank, so the last digit is in cell 11
    // and nothing follows it.
    EXPECT_EQ(textAt(framebuffer, 0, 0, 12, White), "1 2 3 4 5 6 ");
}

TEST_F(Graphics, TextIsCutToEightyCharacters) {
    // Starting ten cells left of the screen, the cut shows as ten blank cells at the right.
    drawText(-80, 0, std::string(90, 'X'));
    // Of the 90 characters, 80 are kept. Ten fall left of the screen and 70 are visible, in cells
    // 0 to 69. Without the cut all 80 visible cells would show an X.
    EXPECT_EQ(textAt(framebuffer, 0, 0, 80, White), std::string(70, 'X') + std::string(10, ' '));
    resetGraphicsState();
    // From column 0 the first 80 characters fill the screen's 640 columns exactly, so the limit
    // never shortens a line that begins at the left edge.
    drawText(0, 10, std::string(100, 'M'));
    EXPECT_TRUE(hasText(framebuffer, 0, 10, std::string(80, 'M'), White));
}

// The underscore is drawn one pixel lower than the digit, so its last row falls on 101 + 7 = 108,
// just below the digit's cell of rows 100 to 107. The digit can therefore still be matched pixel
// by pixel.
TEST_F(Graphics, TheEntryCursorBelowADigitLeavesTheDigitReadable) {
    for (char digit = '0'; digit <= '9'; ++digit) {
        resetGraphicsState();
        drawText(100, 100, std::string(1, digit));
        drawText(100, 101, "_");
        EXPECT_TRUE(hasText(framebuffer, 100, 100, std::string(1, digit), White));
        EXPECT_TRUE(isFilled(framebuffer, 100, 108, 106, 108, White)) << digit << ": the cursor shows under it";
    }
}

// ---- Viewports -------------------------------------------------------------------------

TEST_F(Graphics, CoordinatesAreRelativeToTheViewport) {
    // Point (0,0) now means (100,50) on the screen. Each kind of drawing call is tried once, since
    // a single one that left out the offset would draw in the wrong place.
    selectViewport(100, 50, 300, 250, true);
    setFill(SolidFill, Red);
    fillBar(0, 0, 9, 9);
    EXPECT_TRUE(isFilled(framebuffer, 100, 50, 109, 59, Red));
    drawLine(0, 20, 9, 20);
    EXPECT_TRUE(isFilled(framebuffer, 100, 70, 109, 70, White));
    drawRectangle(20, 0, 29, 9);
    EXPECT_EQ(pixel(framebuffer, 120, 50), White);
    EXPECT_EQ(pixel(framebuffer, 129, 59), White);
    drawText(40, 0, "Run");
    EXPECT_TRUE(hasText(framebuffer, 140, 50, "Run", White));
    setFill(SolidFill, Blue);
    // Only the centre moves, to (200,150). The radius stays 5, so the outline is met at column
    // 205.
    paintEllipse(100, 100, 5, 5);
    EXPECT_EQ(pixel(framebuffer, 200, 150), Blue);
    EXPECT_EQ(pixel(framebuffer, 205, 150), White);
}

// Draws across every edge of the viewport (20,20)-(60,50), relative to it.
void drawAcrossTheEdges() {
    // On the screen the bar covers columns 10 to 25, the line runs down column 50 from row 5 to
    // 120, the text starts at (55,40), and the ellipse is centred on the viewport's lower left
    // corner (20,50).
    setFill(SolidFill, Red);
    fillBar(-10, 5, 5, 10);                     // left edge
    drawLine(30, -15, 30, 100);                 // top and bottom
    drawText(35, 20, "WW");                     // right edge
    setFill(SolidFill, Blue);
    paintEllipse(0, 30, 8, 8);                  // left edge
}

// The viewport's edges belong to it: row 50 and column 20 may still be painted, while row 51 and
// column 19 may not.
TEST_F(Graphics, ClippingKeepsDrawingInsideTheViewport) {
    selectViewport(20, 20, 60, 50, true);
    drawAcrossTheEdges();
    EXPECT_TRUE(blankOutside(20, 20, 60, 50));
    EXPECT_TRUE(isFilled(framebuffer, 20, 25, 25, 30, Red));
    EXPECT_TRUE(isFilled(framebuffer, 50, 20, 50, 50, White));
    EXPECT_EQ(pixel(framebuffer, 55, 40), White) << "the part of the W inside";
    // The ellipse's centre lies on the corner of the viewport, so only its upper right quarter is
    // visible, and the corner pixel itself is fill.
    EXPECT_EQ(pixel(framebuffer, 20, 50), Blue);
    EXPECT_EQ(pixel(framebuffer, 28, 50), White) << "the ellipse's outline at its right";
}

// The same calls as in the clipped test now appear in full. The viewport still moves the origin by
// (20,20) but no longer limits the painting.
TEST_F(Graphics, WithoutClippingDrawingPassesTheViewportEdges) {
    selectViewport(20, 20, 60, 50, false);
    drawAcrossTheEdges();
    EXPECT_TRUE(isFilled(framebuffer, 10, 25, 25, 30, Red));
    EXPECT_TRUE(isFilled(framebuffer, 50, 5, 50, 120, White));
    EXPECT_TRUE(hasText(framebuffer, 55, 40, "WW", White));
    EXPECT_EQ(pixel(framebuffer, 12, 50), White) << "the ellipse's outline at its left";
    // These bounds come from the shapes: the bar begins at column 10, the text's two cells end
    // before column 71, and the line reaches from row 5 to row 120.
    EXPECT_TRUE(blankOutside(10, 5, 71, 120));
}

// Erasing covers exactly the viewport, with or without clipping, and writes 0 instead of using the
// current fill.
TEST_F(Graphics, ErasingFillsTheWholeViewportWithZeroAndKeepsTheFill) {
    for (bool clip : {true, false}) {
        resetGraphicsState();
        setFill(SolidFill, Grey);
        fillBar(0, 0, 639, 479);
        selectViewport(50, 100, 600, 400, clip);
        setFill(SolidFill, Red);
        // The viewport is 551 columns wide and this bar reaches only column 575 of the screen, so
        // red and grey both lie in the area to be erased.
        fillBar(0, 0, 525, 300);
        eraseViewport();
        EXPECT_TRUE(isFilled(framebuffer, 50, 100, 600, 400, 0)) << clip;
        // The next four checks walk the frame of pixels just outside the viewport, which must
        // still be grey.
        EXPECT_TRUE(isFilled(framebuffer, 49, 99, 601, 99, Grey)) << clip;
        EXPECT_TRUE(isFilled(framebuffer, 49, 401, 601, 401, Grey)) << clip;
        EXPECT_TRUE(isFilled(framebuffer, 49, 100, 49, 400, Grey)) << clip;
        EXPECT_TRUE(isFilled(framebuffer, 601, 100, 601, 400, Grey)) << clip;
        EXPECT_EQ(getFill().colour, Red);
        EXPECT_EQ(getFill().pattern, SolidFill);
        // A small bar afterwards shows that the origin and the red fill survived the erasing.
        fillBar(0, 0, 1, 1);
        EXPECT_TRUE(isFilled(framebuffer, 50, 100, 51, 101, Red)) << "the same viewport and fill";
    }
}

TEST_F(Graphics, AViewportOffTheScreenIsRefused) {
    // A valid viewport comes first, so a refused one has something to leave in place.
    selectViewport(100, 100, 200, 200, true);
    // The rows break the rules in turn: a negative corner, 640 and 480 as the first coordinates
    // past the screen, corners in reversed order, and the limits of int.
    const int bad[][4] = {{-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480},
                          {20, 0, 10, 10}, {0, 20, 10, 10}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
    // The refused calls ask for no clipping. If one were accepted even in part, the huge bar below
    // would paint beyond (100,100)-(200,200).
    for (const auto& v : bad) selectViewport(v[0], v[1], v[2], v[3], false);
    fillBar(-1000, -1000, 1000, 1000);
    EXPECT_TRUE(isFilled(framebuffer, 100, 100, 200, 200, White));
    EXPECT_TRUE(blankOutside(100, 100, 200, 200));
}

// ---- Hostile arguments -------------------------------------------------------------------

// Every operation with coordinates and radii at the ends of int.
void drawWithExtremes() {
    // The extremes are mixed with ordinary values, because differences such as INT_MAX - INT_MIN
    // do not fit an int and a point near 0 joined to a far one gives very long lines.
    const int e[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 639, INT_MAX - 1, INT_MAX};
    setFill(SolidFill, Red);
    for (int a : e)
        for (int b : e) {
            setLineWidth(1);
            drawLine(a, b, b, a);
            drawLine(a, a, b, b);
            // From here on the width is 3, whose side lines lie one pixel beyond the given
            // coordinates, and at INT_MAX that step alone would overflow an int.
            setLineWidth(3);
            drawLine(a, 0, b, 479);
            drawRectangle(a, b, b, a);
            fillBar(a, b, b, a);
            paintEllipse(a, b, a, b);
            paintEllipse(320, 240, a, b);
            paintEllipse(a, b, 3, 3);
            drawText(a, b, "Exit");
        }
}

// The viewport is well inside the screen, so paint that escapes clipping lands on visible pixels
// instead of being lost at the screen's edge.
TEST_F(Graphics, ExtremeArgumentsStayInsideAClippedViewport) {
    selectViewport(300, 200, 340, 240, true);
    const std::uint64_t before = framebuffer.generation;
    drawWithExtremes();
    EXPECT_TRUE(blankOutside(300, 200, 340, 240));
    // There are 8 by 8 pairs of extremes with nine drawing calls each, which makes 576. Setting
    // the width or the fill must not count as a change.
    EXPECT_LE(framebuffer.generation - before, 8u * 8u * 9u) << "at most one change per call";
    EXPECT_EQ(drawing.viewport.x1, 300);
    EXPECT_EQ(drawing.viewport.y2, 240);
}

TEST_F(Graphics, ExtremeArgumentsStayOnTheScreenWithoutClipping) {
    // With the origin at (639,479), adding it to INT_MAX would pass the range of int. The second
    // round uses the origin (0,0).
    selectViewport(639, 479, 639, 479, false);
    const std::uint64_t before = framebuffer.generation;
    drawWithExtremes();
    selectViewport(0, 0, 0, 0, false);
    drawWithExtremes();
    EXPECT_LE(framebuffer.generation - before, 2u * 8u * 8u * 9u);
    // A value above 15 is not a palette colour, so one on the screen would mean something other
    // than drawing wrote there.
    EXPECT_EQ(countOnScreen([](int p) { return p > 15; }), 0);
}

// Being cut off must not bend a shape: the visible part has to be the same pixels as if the whole
// shape had been drawn on an endless screen.
TEST_F(Graphics, FarAwayShapesShowTheirVisiblePart) {
    // The distance between these ends is 4294967295, more than an int can hold, yet the visible
    // row must be complete.
    drawLine(INT_MIN, 100, INT_MAX, 100);
    EXPECT_TRUE(isFilled(framebuffer, 0, 100, 639, 100, White));
    EXPECT_EQ(countColour(White), 640);

    resetGraphicsState();
    drawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX); // the diagonal through (0,0)
    // Sampled points show that the diagonal is not shifted. The total of 480 follows from one
    // pixel in each of the screen's rows.
    for (int t : {0, 1, 100, 479}) EXPECT_EQ(pixel(framebuffer, t, t), White) << t;
    EXPECT_EQ(countColour(White), 480);

    resetGraphicsState();
    setFill(SolidFill, Blue);
    // The outline is far away on every side, so the screen shows fill alone.
    paintEllipse(320, 240, INT_MAX, INT_MAX);
    EXPECT_TRUE(isFilled(framebuffer, 0, 0, 639, 479, Blue)) << "the screen is deep inside";

    resetGraphicsState();
    setFill(SolidFill, Blue);
    // The screen is tiny against this height, so within it the sides look straight: outline at
    // columns 315 and 325, fill between them.
    paintEllipse(320, 240, 5, INT_MAX); // tall and thin, its ends far off the screen
    EXPECT_TRUE(isFilled(framebuffer, 316, 0, 324, 479, Blue));
    EXPECT_TRUE(isFilled(framebuffer, 315, 0, 315, 479, White));
    EXPECT_TRUE(isFilled(framebuffer, 325, 0, 325, 479, White));
    EXPECT_TRUE(blankOutside(315, 0, 325, 479));

    resetGraphicsState();
    setFill(SolidFill, Red);
    // The corners are reversed as well as extreme, so the ordering of corners is tried at the
    // limits of int too.
    fillBar(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    EXPECT_TRUE(isFilled(framebuffer, 0, 0, 639, 479, Red));
}

// ---- Changes of the picture ----------------------------------------------------------------

TEST_F(Graphics, OnlyCallsThatChangeThePictureCountAsChanges) {
    // The generation counter may rise only when a pixel or the shown background really differs
    // afterwards. Repeating a drawing, painting off the screen or changing a setting must leave it
    // as it was.
    const auto nothing = [] {};
    const auto bar = [] { fillBar(0, 0, 5, 5); };
    const struct {
        const char* name;
        // Runs before the counter is read. For a repeated drawing it is the very same call, so the
        // call under test finds its picture already there.
        std::function<void()> prepare;
        std::function<void()> call;
        bool changes;
    } calls[] = {
        {"fillBar", nothing, bar, true},
        {"drawLine", nothing, [] { drawLine(0, 0, 5, 5); }, true},
        {"drawRectangle", nothing, [] { drawRectangle(0, 0, 5, 5); }, true},
        {"paintEllipse", nothing, [] { paintEllipse(50, 50, 5, 5); }, true},
        {"drawText", nothing, [] { drawText(0, 0, "a"); }, true},
        {"eraseViewport over a bar", bar, [] { eraseViewport(); }, true},
        {"a new background", nothing, [] { setBackgroundColour(Blue); }, true},
        {"the same background", nothing, [] { setBackgroundColour(0); }, false},
        {"a background above 15", nothing, [] { setBackgroundColour(16); }, false},
        {"setDrawColour", nothing, [] { setDrawColour(Red); }, false},
        {"setFill", nothing, [] { setFill(SolidFill, Red); }, false},
        {"getFill", nothing, [] { (void)getFill(); }, false},
        {"setLineWidth", nothing, [] { setLineWidth(3); }, false},
        {"selectViewport", nothing, [] { selectViewport(10, 10, 20, 20, true); }, false},
        {"graphicsErrorText", nothing, [] { (void)graphicsErrorText(-3); }, false},
        {"text of blanks only", nothing, [] { drawText(0, 0, std::string("  \0 ", 4)); }, false},
        {"empty text", nothing, [] { drawText(0, 0, ""); }, false},
        {"a bar off the screen", nothing, [] { fillBar(-20, -20, -10, -10); }, false},
        {"a line off the screen", nothing, [] { drawLine(700, 0, 800, 479); }, false},
        {"text off the screen", nothing, [] { drawText(0, 480, "Run"); }, false},
        {"an ellipse off the screen", nothing, [] { paintEllipse(-100, -100, 20, 20); }, false},
        // A picture drawn again as it stands leaves the program idle.
        {"eraseViewport of a blank screen", nothing, [] { eraseViewport(); }, false},
        {"the same bar again", bar, bar, false},
        {"the same text again", [] { drawText(0, 0, "Run"); }, [] { drawText(0, 0, "Run"); }, false},
        {"the same line again", [] { drawLine(0, 0, 9, 4); }, [] { drawLine(0, 0, 9, 4); }, false},
        {"the same ellipse again", [] { paintEllipse(50, 50, 9, 4); },
         [] { paintEllipse(50, 50, 9, 4); }, false},
    };
    for (const auto& c : calls) {
        resetGraphicsState();
        c.prepare();
        // Read after the preparation, whose own changes must not count. The check asks only for a
        // rise, not for an exact number of steps.
        const std::uint64_t before = framebuffer.generation;
        c.call();
        if (c.changes)
            EXPECT_GT(framebuffer.generation, before) << c.name;
        else
            EXPECT_EQ(framebuffer.generation, before) << c.name;
    }
}

// What a backend presents: after each call the changed area is exactly the bounds of
// the pixels it changed, on a busy picture where calls partly repaint what is there.
TEST_F(Graphics, TheChangedAreaIsTheBoundsOfTheChangedPixels) {
    // A backdrop of overlapping shapes in several colours. Many of the calls below hit pixels that
    // already have the right colour, so the changed area is often smaller than the shape drawn.
    const auto busyPicture = [] {
        setFill(SolidFill, Blue);
        fillBar(100, 100, 300, 300);
        setDrawColour(Red);
        drawText(100, 100, "Proces 10 asincron");
        paintEllipse(200, 200, 80, 80);
        setDrawColour(White);
        drawLine(0, 0, 639, 479);
        drawLine(0, 200, 639, 200);
        drawLine(250, 0, 250, 479);
    };
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"a line over the bar in its colour", [] { setDrawColour(Blue); drawLine(110, 120, 290, 120); }},
        {"a line over part of the drawn one", [] { drawLine(200, 200, 400, 210); }},
        {"a steep line across the picture", [] { drawLine(120, 470, 180, 10); }},
        {"a vertical line, up", [] { setDrawColour(Green); drawLine(300, 400, 300, 150); }},
        {"lines in every direction", [] {
             // Turns d into a step of -1, 0 or 1 on each axis: d = 0 ends at (260,195), d = 5 at
             // (380,240). The changed area must cover all the lines together.
             for (int d = 0; d < 8; ++d) drawLine(320, 240, 320 + (d % 3 - 1) * 60, 240 + (d / 3 - 1) * 45);
         }},
        {"a wide line", [] { setLineWidth(3); drawLine(10, 470, 630, 5); }},
        {"a rectangle over the bar's edge", [] { setDrawColour(Blue); drawRectangle(100, 100, 400, 300); }},
        {"a line cut by a viewport", [] { selectViewport(150, 150, 350, 260, true); drawLine(-100, 0, 500, 300); }},
        {"text over the same text, one word new", [] { setDrawColour(Red); drawText(100, 100, "Proces 10 sincron"); }},
        {"text cut at the screen's edges", [] { drawText(-3, 476, "cut"); drawText(636, -4, "cut"); }},
        {"text cut by a viewport", [] { selectViewport(103, 90, 160, 104, true); drawText(-6, 12, "Proces 10"); }},
        {"the ellipse again over the lines across it", [] {
             setFill(SolidFill, Blue);
             setDrawColour(Red);
             // The same ellipse in the same colours as in the backdrop, so only the places where
             // the white lines cross it change.
             paintEllipse(200, 200, 80, 80);
         }},
        {"an ellipse over the ellipse, new outline", [] { setFill(SolidFill, Blue); paintEllipse(200, 200, 80, 80); }},
        {"an ellipse in the fill's colour", [] { setFill(SolidFill, Blue); setDrawColour(Blue); paintEllipse(200, 200, 70, 50); }},
        {"a flat ellipse", [] { paintEllipse(200, 350, 90, 0); }},
        {"a bar in the bar's colour over the lines across it", [] { setFill(SolidFill, Blue); fillBar(110, 120, 290, 125); }},
        {"a bar partly over the bar", [] { setFill(SolidFill, Blue); fillBar(50, 150, 350, 250); }},
        {"erasing a viewport", [] { selectViewport(280, 180, 500, 400, true); eraseViewport(); }},
    };
    for (const auto& c : calls) {
        resetGraphicsState();
        busyPicture();
        // The backdrop leaves its own colours behind. Fixed settings here mean that a call which
        // sets none draws 1 pixel wide in white.
        setLineWidth(1);
        setDrawColour(White);
        setFill(SolidFill, White);
        (void)takeChangedArea();
        // Taken after the collected area has been fetched and dropped, so the snapshot and the
        // next changed area start from the same moment.
        const Screen before = snapshotScreen();
        c.call();
        selectViewport(0, 0, 639, 479, true);
        // Starts inside out, with its left edge at 640 and its right at -1, so the first differing
        // pixel sets all four sides. If none differs it stays inside out.
        ScreenRect expected{ScreenWidth, ScreenHeight, -1, -1};
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                if (pixel(before, x, y) != pixel(framebuffer, x, y))
                    expected = {std::min(expected.x1, x), std::min(expected.y1, y),
                                std::max(expected.x2, x), std::max(expected.y2, y)};
        // A call that changed nothing would make the comparison pointless, so such a case fails
        // here instead of passing unnoticed.
        ASSERT_LE(expected.x1, expected.x2) << c.name << " changes something";
        const ScreenRect got = takeChangedArea();
        // Vectors of four numbers can be compared at once and are printed in full on a failure.
        EXPECT_EQ(std::vector<int>({got.x1, got.y1, got.x2, got.y2}),
                  std::vector<int>({expected.x1, expected.y1, expected.x2, expected.y2}))
            << c.name;
    }
}

// ---- The font ----------------------------------------------------------------------------

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
    std::set<std::vector<std::uint8_t>> seen;
    // Goes through all 256 codes: those outside 32 to 126 must give a null pointer, which is how
    // text drawing can tell that there is nothing to paint.
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t* rows = glyphRows(static_cast<unsigned char>(c));
        if (c < 32 || c > 126) {
            EXPECT_EQ(rows, nullptr) << c;
            continue;
        }
        // Must be an ASSERT, because the rows are read through this pointer on the next line.
        ASSERT_NE(rows, nullptr) << c;
        std::vector<std::uint8_t> glyph(rows, rows + GlyphSize);
        const bool blank = std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t r) { return r == 0; });
        EXPECT_EQ(blank, c == ' ') << "'" << char(c) << "'";
        // insert reports false for a glyph seen before, so two characters with the same picture
        // are found without comparing each pair.
        EXPECT_TRUE(seen.insert(glyph).second) << "'" << char(c) << "' looks like another character";
        // The lowest bit is the rightmost column. Kept empty, it leaves a gap between neighbours,
        // since characters are set 8 pixels apart.
        for (std::uint8_t r : glyph) EXPECT_EQ(r & 1, 0) << "'" << char(c) << "' would touch its right neighbour";
    }
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_EQ(glyphRows(digit)[7], 0) << digit << " leaves its last row to the entry cursor";
    // The cursor relies on both facts: digits leave row 7 empty and the underscore paints there.
    EXPECT_NE(glyphRows('_')[7], 0) << "the underscore sits on the last row";
}

} // namespace
} // namespace tempora::test
