// The Run screen as drawn before the first quantum, the timeline after a whole Run, and
// the screen in the middle of a quantum's animation. Coordinates are the Run viewport's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_scripts.h"
#include "support/scenario.h"

namespace tempora::test {
namespace {

constexpr int Blue = 1, Grey = 7, White = 15, Red = 4; // Red: the panel colour
constexpr int CellText = 0;                            // timeline labels

struct Rect {
    int x1, y1, x2, y2;
};

// The four sides of r are one colour.
::testing::AssertionResult outlined(const Screen& s, const Rect& r, int colour) {
    for (Rect side : {Rect{r.x1, r.y1, r.x2, r.y1}, Rect{r.x1, r.y2, r.x2, r.y2},
                      Rect{r.x1, r.y1, r.x1, r.y2}, Rect{r.x2, r.y1, r.x2, r.y2}}) {
        ::testing::AssertionResult side_ok =
            runFilled(s, side.x1, side.y1, side.x2, side.y2, colour);
        if (!side_ok) return side_ok;
    }
    return ::testing::AssertionSuccess();
}

Scenario runScreenBeforeTheFirstSpace(RunScript& s) {
    s.openRun().keys("wait 1000 shot drawn.png state drawn.json");
    Scenario sc = runScenario(s.text);
    EXPECT_EQ(sc.result.status, 0) << sc.result.message;
    return sc;
}

struct Caption {
    int x, y;
    const char* text;
    int colour;
};

const Caption captions[] = {
    {123, 200, "GATA DE ", White},
    {120, 210, "EXECUTIE", White},
    {125, 78, "Procese", White},
    {120, 88, "sincrone", White},
    {82, 130, "Procese asincrone", White},
    {83, 155, "0:", White},
    {83, 180, "1:", White},
    {440, 200, "EXECUTIE", White},
    {420, 108, "Proces:", White},
    {403, 140, "Primitiva apelata", White},
    {287, 360, "REPAUS", White},
    {280, 233, "Procese ", White},
    {275, 243, "sincrone", White},
    {242, 295, "Procese asincrone", White},
    {52, 395, "Ciclu:", White},
    {142, 395, "Cuanta:", White},
    {412, 395, "Mod lucru:", White},
    // The arrows at rest, their labels placed along the shafts by leading spaces (the
    // first cell of the two labels at a left tip holds the end of a barb).
    {223, 90, "         SCIP", Grey},
    {240, 140, "    WAIT,REACTIV", Grey},
    {215, 190, " SCIP,EXIT,WAIT,REACTIV", Grey},
    {185, 250, "ACTIV", Grey},
    {405, 250, "EXIT", Grey},
};

TEST(RunScreen, DiagramBeforeTheFirstQuantum) {
    RunScript s;
    Scenario sc = runScreenBeforeTheFirstSpace(s);
    const Screen& shot = sc.shot("drawn.png");

    // The panel with its double frame.
    EXPECT_TRUE(outlined(shot, {0, 0, 620, 420}, White));
    EXPECT_TRUE(outlined(shot, {2, 2, 618, 418}, White));
    EXPECT_TRUE(outlined(shot, {1, 1, 619, 419}, Red));
    EXPECT_TRUE(runFilled(shot, 10, 380, 40, 415, Red));

    for (const Caption& c : captions)
        EXPECT_TRUE(runText(shot, c.x, c.y, c.text, c.colour)) << c.text;

    // Three blue ellipses of radius 80 outlined in white.
    struct Ellipse {
        int x, y;
        Rect inside; // clear of texts and boxes
    } ellipses[] = {
        {150, 150, {110, 138, 190, 146}},
        {470, 150, {430, 122, 510, 136}},
        {310, 300, {262, 283, 358, 292}},
    };
    for (const Ellipse& e : ellipses) {
        EXPECT_TRUE(runFilled(shot, e.inside.x1, e.inside.y1, e.inside.x2, e.inside.y2, Blue));
        EXPECT_EQ(runPixel(shot, e.x, e.y - 80), White);
        EXPECT_EQ(runPixel(shot, e.x, e.y - 81), Red);
        EXPECT_EQ(runPixel(shot, e.x, e.y - 79), Blue);
    }

    // The list boxes and the two boxes of EXECUTIE: red inside a white outline.
    struct Box {
        Rect inside, outline;
        bool empty; // at start-up
    } boxes[] = {
        {{102, 102, 198, 118}, {100, 100, 200, 120}, false},
        {{102, 152, 198, 168}, {100, 150, 200, 170}, false},
        {{102, 177, 198, 193}, {100, 175, 200, 195}, true},
        {{492, 102, 513, 118}, {490, 100, 515, 120}, true},
        {{412, 162, 528, 178}, {410, 160, 530, 180}, true},
        {{257, 262, 360, 278}, {255, 260, 362, 280}, true},
        {{257, 322, 360, 338}, {255, 320, 362, 340}, true},
    };
    for (const Box& b : boxes) {
        EXPECT_TRUE(outlined(shot, b.outline, White));
        int bottom = b.empty ? b.inside.y2 : b.inside.y1 + 3; // digits from y + 5 on
        EXPECT_TRUE(runFilled(shot, b.inside.x1, b.inside.y1, b.inside.x2, bottom, Red));
    }

    // The shafts: SCIP and dispatch 3 pixels wide, the others 1; barbs to the tips.
    struct Shaft {
        int x, y, width;
    } shafts[] = {{300, 100, 3}, {300, 150, 1}, {300, 200, 3}};
    for (const Shaft& a : shafts) {
        int half = a.width / 2;
        EXPECT_TRUE(runFilled(shot, a.x, a.y - half, a.x, a.y + half, Grey)) << a.y;
        EXPECT_EQ(runPixel(shot, a.x, a.y - half - 1), Red) << a.y;
        EXPECT_EQ(runPixel(shot, a.x, a.y + half + 1), Red) << a.y;
    }
    struct Point {
        int x, y;
    } arrowPoints[] = {
        {213, 100}, {219, 97},  {219, 103},             // SCIP, tip at the left
        {230, 150}, {236, 147}, {236, 153},             // WAIT,REACTIV
        {407, 200}, {400, 197}, {400, 203},             // dispatch, tip at the right
        {390, 310}, {395, 300}, {400, 305}, {430, 270}, // EXIT
        {150, 230}, {160, 235}, {155, 240}, {190, 270}, // ACTIV
    };
    for (const Point& p : arrowPoints)
        EXPECT_EQ(runPixel(shot, p.x, p.y), Grey) << p.x << "," << p.y;

    // The status boxes: blue, outlined two pixels out; the values wait for the first quantum.
    for (Rect fill :
         {Rect{50, 390, 120, 410}, Rect{140, 390, 220, 410}, Rect{410, 390, 560, 410}}) {
        EXPECT_TRUE(runFilled(shot, fill.x1, fill.y1, fill.x2, fill.y1 + 4, Blue));
        EXPECT_TRUE(outlined(shot, {fill.x1 - 2, fill.y1 - 2, fill.x2 + 2, fill.y2 + 2}, White));
    }
    EXPECT_TRUE(runFilled(shot, 105, 395, 115, 405, Blue));
    EXPECT_TRUE(runFilled(shot, 205, 395, 215, 405, Blue));

    // No cell is marked before the first Space.
    EXPECT_TRUE(runFilled(shot, 21, 31, 599, 49, Red));
}

TEST(RunScreen, WorkingModeText) {
    struct Case {
        bool automatic;
        const char* text;
    } cases[] = {{false, "manual "}, {true, "automat"}};
    for (const Case& c : cases) {
        RunScript s;
        if (c.automatic) s.automatic();
        Scenario sc = runScreenBeforeTheFirstSpace(s);
        EXPECT_TRUE(runText(sc.shot("drawn.png"), 500, 395, c.text, White));
        EXPECT_EQ(sc.state("drawn.json").model.modeText, std::string(c.text, c.automatic ? 7 : 6));
    }
}

// Every list box shows its five slots at 20-pixel steps; an empty slot shows nothing and
// in the asynchronous boxes process 10 stands three pixels further left.
struct ListBoxCase {
    const char* name;
    void (*configure)(RunScript&);
    // Slots 1..5 of syncReadyList, asyncQueue0, asyncQueue1, syncSleepList and
    // asyncSleepList; 0 for an empty slot.
    int lists[5][5];
};

void PrintTo(const ListBoxCase& c, std::ostream* os) {
    *os << c.name;
}

void tenAtLevelZero(RunScript& s) {
    s.sleepAll({2, 6, 7});
}
void tenAtLevelOne(RunScript& s) {
    s.sleep(6).priority(8, 1).priority(10, 1);
}
void tenInRepaus(RunScript& s) {
    s.sleepAll({4, 3, 10, 7});
}

const ListBoxCase listBoxCases[] = {
    {"TenInQueueZero", tenAtLevelZero, {{1, 3, 4, 5}, {8, 9, 10}, {}, {2}, {6, 7}}},
    {"TenInQueueOne", tenAtLevelOne, {{1, 2, 3, 4, 5}, {7, 9}, {8, 10}, {}, {6}}},
    {"TenInRepaus", tenInRepaus, {{1, 2, 5}, {6, 8, 9}, {}, {4, 3}, {7, 10}}},
};

class ListBoxes : public testing::TestWithParam<ListBoxCase> {};

TEST_P(ListBoxes, ShowTheirSlots) {
    const ListBoxCase& c = GetParam();
    RunScript s;
    c.configure(s);
    Scenario sc = runScreenBeforeTheFirstSpace(s);
    const Screen& shot = sc.shot("drawn.png");

    struct Box {
        int slotOneX, y;
        bool async;
    } boxes[] = {
        {105, 107, false}, {105, 157, true}, {105, 182, true}, {260, 267, false}, {260, 327, true}};
    for (int b = 0; b < 5; ++b) {
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE("box " + std::to_string(b) + ", slot " + std::to_string(k + 1));
            const int p = c.lists[b][k];
            const int x = boxes[b].slotOneX + 20 * k;
            if (p == 10) {
                ASSERT_TRUE(boxes[b].async);
                EXPECT_TRUE(runText(shot, x - 3, boxes[b].y, "10", White));
            } else {
                EXPECT_TRUE(runText(shot, x, boxes[b].y, p == 0 ? " " : std::to_string(p), White));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ListBoxes, testing::ValuesIn(listBoxCases),
                         [](const testing::TestParamInfo<ListBoxCase>& info) {
                             return info.param.name;
                         });

// The timeline after a whole Run: a tick above the axis at every quantum, one below at
// every cycle with the cycle's number, and every cell filled grey with its process.
struct TimelineCase {
    const char* name;
    int cycles, quanta, cellWidth;
    std::vector<const char*> labels;
};

void PrintTo(const TimelineCase& c, std::ostream* os) {
    *os << c.name;
}

const TimelineCase timelineCases[] = {
    {"OneQuantum", 1, 1, 580, {"6"}},
    {"ThreeCyclesOfFive",
     3,
     5,
     38,
     {"6", "7", "8", "9", "10", "6", "7", "8", "9", "10", "6", "7", "8", "9", "10"}},
    {"OneCycleOfSeven", 1, 7, 82, {"6", "7", "8", "9", "10", "6", "7"}},
};

class Timeline : public testing::TestWithParam<TimelineCase> {};

TEST_P(Timeline, TicksCycleNumbersAndCells) {
    const TimelineCase& c = GetParam();
    RunScript s;
    if (c.cycles * c.quanta > 1) s.schedule(c.cycles, c.quanta, 5);
    s.automatic().openRun().keys("Space wait 100000 shot done.png state done.json");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    const Screen& shot = sc.shot("done.png");
    const int w = c.cellWidth;
    const int n = c.cycles * c.quanta;
    EXPECT_EQ(sc.state("done.json").model.cellWidth, w);
    ASSERT_EQ(sc.quanta.size(), c.labels.size());

    EXPECT_TRUE(runFilled(shot, 20, 50, 600, 50, White)) << "the axis";
    for (int i = 0; i <= n; ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        int x = 20 + i * w;
        EXPECT_TRUE(runFilled(shot, x, 30, x, 50, White));
        EXPECT_EQ(runPixel(shot, x + 1, 31), Red);
        EXPECT_EQ(runPixel(shot, x, 29), Red);
    }
    if (20 + n * w < 600) {
        EXPECT_EQ(runPixel(shot, 600, 40), Red) << "no tick at the axis end";
    }

    for (int i = 0; i <= c.cycles; ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i));
        int x = 20 + i * w * c.quanta;
        EXPECT_TRUE(runFilled(shot, x, 55, x, 68, White));
        EXPECT_EQ(runPixel(shot, x, 54), Red);
        EXPECT_EQ(runPixel(shot, x, 69), Red);
        if (i < c.cycles) {
            EXPECT_TRUE(runText(shot, x + 5, 60, std::to_string(i), White));
        }
    }

    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("cell " + std::to_string(k));
        EXPECT_TRUE(runFilled(shot, 22 + k * w, 34, 18 + (k + 1) * w, 39, Grey));
        EXPECT_TRUE(runFilled(shot, 22 + k * w, 48, 18 + (k + 1) * w, 48, Grey));
        EXPECT_EQ(runPixel(shot, 21 + k * w, 40), Red);
        EXPECT_EQ(runPixel(shot, 19 + (k + 1) * w, 40), Red);
        EXPECT_TRUE(runText(shot, 25 + k * w, 40, c.labels[k], CellText));
        EXPECT_EQ(sc.quanta[k].label, c.labels[k]);
        EXPECT_EQ(sc.quanta[k].cell, k);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Timeline, testing::ValuesIn(timelineCases),
                         [](const testing::TestParamInfo<TimelineCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace tempora::test
