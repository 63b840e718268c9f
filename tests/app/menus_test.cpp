// The menus as the user drives them and sees them: which key opens which menu, moving in
// and between menus, leaving them, keys that must do nothing, and the bars, boxes and rows
// on the screen.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/scenario.h"
#include "support/screen_reader.h"

namespace tempora::test {
namespace {

constexpr std::int16_t RowCount[MenuCount] = {8, 10, 5, 2, 10};

State stateAfter(const std::string& keys) {
    Scenario sc = runScenario(keys + " state s.json");
    EXPECT_EQ(sc.result.status, 0) << keys << ": " << sc.result.message;
    return sc.states.count("s.json") ? sc.state("s.json") : sc.finalState;
}

TEST(MenuKeys, EachMenuOpensByItsFunctionKeyAndLetter) {
    const struct {
        const char* key;
        std::int16_t menu;
    } cases[] = {
        {"F2", 0}, {"c", 0}, {"C", 0}, {"F3", 1}, {"s", 1}, {"S", 1}, {"F4", 2}, {"p", 2},
        {"P", 2},  {"F5", 3}, {"m", 3}, {"M", 3}, {"F1", 4}, {"h", 4}, {"H", 4},
    };
    for (const auto& c : cases) {
        State s = stateAfter(c.key);
        EXPECT_EQ(s.menu.activeMenu, c.menu) << c.key;
        EXPECT_TRUE(s.shell.menuOpen) << c.key;
    }
}

TEST(MenuKeys, OtherKeysOpenNothing) {
    // Ctrl and Alt letters give other character codes; the arrows and H, P, M share codes
    // across fields, which must not be mixed up.
    const char* keys[] = {"Up",     "Down",   "Enter",  "Esc",    "Space", "5",     "x",
                          "Ctrl+c", "Ctrl+S", "Ctrl+p", "Ctrl+m", "Ctrl+h", "Alt+c", "Alt+s",
                          "Alt+p",  "Alt+m",  "Alt+h",  "F6",     "F10",   "Tab",   "Home"};
    for (const char* key : keys) {
        State s = stateAfter(std::string(key) + " wait 5");
        EXPECT_EQ(s.menu.activeMenu, -1) << key;
        EXPECT_FALSE(s.shell.executePending) << key;
        EXPECT_FALSE(s.shell.exitRequested) << key;
    }
}

TEST(MenuKeys, LeftAndRightWithNoMenuOpen) {
    EXPECT_EQ(stateAfter("Left").menu.activeMenu, 4);
    EXPECT_EQ(stateAfter("Right").menu.activeMenu, 0);
}

TEST(PullDown, UpAndDownWrapAround) {
    const char* open[MenuCount] = {"F2", "F3", "F4", "F5", "F1"};
    for (int k = 0; k < MenuCount; ++k) {
        Scenario sc = runScenario(std::string(open[k]) +
                                  " Up state up.json Down state down.json Down state down2.json");
        ASSERT_EQ(sc.result.status, 0) << sc.result.message;
        EXPECT_EQ(sc.state("up.json").menu.menuSelection[k], RowCount[k] - 1) << "menu " << k;
        EXPECT_EQ(sc.state("down.json").menu.menuSelection[k], 0) << "menu " << k;
        EXPECT_EQ(sc.state("down2.json").menu.menuSelection[k], 1) << "menu " << k;
        for (int other = 0; other < MenuCount; ++other) {
            if (other == k) continue;
            EXPECT_EQ(sc.state("up.json").menu.menuSelection[other], 0) << "menu " << other;
        }
    }
}

TEST(PullDown, OnlyTheMenuKeysActInside) {
    Scenario sc = runScenario("F2 F1 F3 F4 F5 c s p m h H 5 Space Tab x state s.json wait 20 "
                              "state later.json");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    for (const char* name : {"s.json", "later.json"}) {
        const State& s = sc.state(name);
        EXPECT_EQ(s.menu.activeMenu, 0) << name;
        EXPECT_EQ(s.menu.menuSelection[0], 0) << name;
        EXPECT_FALSE(s.shell.executePending) << name;
        EXPECT_EQ(s.shell.carryKeyFlag, 0) << name;
    }
}

TEST(PullDown, LeftAndRightMoveToTheNeighbourOnce) {
    const char* open[MenuCount] = {"F2", "F3", "F4", "F5", "F1"};
    for (int k = 0; k < MenuCount; ++k) {
        for (bool left : {true, false}) {
            std::string script = std::string(open[k]) + (left ? " Left" : " Right") +
                                 " wait 2 state moved.json Esc wait 20 state after.json";
            Scenario sc = runScenario(script);
            ASSERT_EQ(sc.result.status, 0) << script << ": " << sc.result.message;
            int expected = left ? (k + MenuCount - 1) % MenuCount : (k + 1) % MenuCount;
            EXPECT_EQ(sc.state("moved.json").menu.activeMenu, expected) << script;
            EXPECT_EQ(sc.state("moved.json").shell.carryKeyFlag, 0) << script;
            // Once that menu is closed, nothing opens again by itself.
            EXPECT_EQ(sc.state("after.json").menu.activeMenu, -1) << script;
        }
    }
}

TEST(PullDown, AKeyTypedAheadOfACarriedMoveIsLost) {
    Scenario sc = runScenario("F4 Left h state s.json wait 20 state later.json");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    EXPECT_EQ(sc.state("s.json").menu.activeMenu, 1);
    EXPECT_EQ(sc.state("later.json").menu.activeMenu, 1);
    EXPECT_EQ(sc.state("later.json").shell.lastRunKey, 'h');
}

TEST(PullDown, AWaitingMoveStartsFromTheMenuJustClosed) {
    // Left already waiting when ESC closes Prioritati moves from Prioritati...
    EXPECT_EQ(stateAfter("F4 Esc Left").menu.activeMenu, 1);
    // ...and after a command from the menu of the command.
    EXPECT_EQ(stateAfter("F5 Enter Right").menu.activeMenu, 4);
    // A pass without a key in between starts it from no menu.
    EXPECT_EQ(stateAfter("F4 Esc wait 5 Left").menu.activeMenu, 4);
    EXPECT_EQ(stateAfter("F1 Esc wait 5 Right").menu.activeMenu, 0);
}

TEST(PullDown, EveryMenuRemembersItsRow) {
    // Closed by ESC, by a move to another menu, and by a command.
    Scenario sc = runScenario("F2 Down Down Esc F3 Up Right wait 2 Down Down Down Esc F5 Down Enter "
                              "F1 Up Up Left wait 2 state a.json Esc "
                              "F2 state c.json Esc F3 state s.json Esc F4 state p.json Esc "
                              "F5 state m.json Esc F1 state h.json Esc");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    const std::int16_t expected[MenuCount] = {2, 9, 3, 1, 8};
    for (const char* name : {"a.json", "c.json", "s.json", "p.json", "m.json", "h.json"}) {
        for (int k = 0; k < MenuCount; ++k)
            EXPECT_EQ(sc.state(name).menu.menuSelection[k], expected[k]) << name << " menu " << k;
    }
    EXPECT_EQ(sc.state("a.json").menu.activeMenu, 3);
    EXPECT_TRUE(sc.state("a.json").model.automaticMode);
}

TEST(ProgramRun, EveryRunStartsFromTheStartValues) {
    Scenario first = runScenario("F5 Down Enter F3 Down Down Esc F2 Left");
    ASSERT_EQ(first.result.status, 0) << first.result.message;
    ASSERT_TRUE(first.finalState.model.automaticMode);

    Scenario second = runScenario("state s.json");
    ASSERT_EQ(second.result.status, 0) << second.result.message;
    const State& s = second.state("s.json");
    EXPECT_FALSE(s.model.automaticMode);
    for (int k = 0; k < MenuCount; ++k) EXPECT_EQ(s.menu.menuSelection[k], 0) << k;
    EXPECT_EQ(s.menu.activeMenu, -1);
    EXPECT_EQ(s.shell.carryKeyFlag, 0);
    EXPECT_FALSE(s.shell.legendPending);
    EXPECT_TRUE(s.shell.escHintPending);
    EXPECT_FALSE(s.shell.exitRequested);
}


// ---- On the screen -------------------------------------------------------------------

constexpr int Grey = 7, Red = 4, Green = 2, Text = 0, Blank = 0;

// Every pixel of the area is one of the colours (a bar with text on it).
::testing::AssertionResult onlyColours(const Screen& s, int x1, int y1, int x2, int y2,
                                       std::initializer_list<int> allowed) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            int p = pixel(s, x, y);
            bool ok = false;
            for (int a : allowed) ok = ok || p == a;
            if (!ok) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is " << p << "\n"
                       << pictureOf(s, std::max(x1, x - 8), std::max(y1, y - 4),
                                    std::min(x2, x + 8), std::min(y2, y + 4));
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct Row {
    const char* text;
    int x2;
};

struct MenuLook {
    const char* key;
    const char* initial;
    int initialX;
    const char* rest;
    int restX;
    int barX1, barX2;         // the title's highlight, y 0..15
    int vx1, vy1, vx2, vy2;   // the viewport
    int w, h;                 // the box at the viewport's corner
    std::vector<Row> rows;
};

const MenuLook menus[MenuCount] = {
    {"F2", "C", 10, "omenzi", 18, 5, 80, 5, 25, 250, 130, 240, 98,
     {{"Numar de cicluri", 145}, {"Numar cuante/ciclu", 165}, {"Afisare stare", 125},
      {"Afisare tabele activare", 205}, {"Modificari tabele activare", 225},
      {"Modificari cuante de timp", 215}, {"Run", 40}, {"Exit", 50}}},
    {"F3", "S", 150, "electie procese", 158, 145, 280, 155, 25, 290, 150, 120, 120,
     {{"Proces1", 75}, {"Proces2", 75}, {"Proces3", 75}, {"Proces4", 75}, {"Proces5", 75},
      {"Proces6", 75}, {"Proces7", 75}, {"Proces8", 75}, {"Proces9", 75}, {"Proces10", 85}}},
    {"F4", "P", 310, "rioritati", 318, 300, 400, 310, 25, 420, 180, 98, 68,
     {{"Proces6", 75}, {"Proces7", 75}, {"Proces8", 75}, {"Proces9", 75}, {"Proces10", 85}}},
    {"F5", "M", 420, "od de lucru", 428, 415, 520, 420, 25, 520, 130, 80, 40,
     {{"Manual", 65}, {"Automat", 70}}},
    {"F1", "H", 530, "elp", 538, 525, 580, 520, 25, 638, 150, 113, 118,
     {{"Mod lucru", 90}, {"Info proces", 105}, {"Selectie", 80}, {"Prioritati", 95},
      {"Modificari", 95}, {"Ciclu", 65}, {"Stare", 65}, {"Window", 65}, {"Run", 42},
      {"Exit", 50}}},
};

struct StatusWord {
    int x;
    const char* text;
    int colour;
};

const std::vector<StatusWord> legend = {
    {10, "F2", Red},  {26, "-comenzi/stare ", Text},   {150, "F3", Red},
    {166, "-selectie procese", Text},  {310, "F4", Red}, {326, "-prioritati ", Text},
    {430, "F5", Red}, {446, "-mod de lucru", Text},    {560, "F1", Red},
    {576, "-help", Text},
};
const std::vector<StatusWord> escHint = {{20, "ESC", Red}, {54, " - menu", Text}};

void expectStatusLine(const Screen& s, const std::vector<StatusWord>& words) {
    EXPECT_TRUE(isFilled(s, 0, 465, 639, 469, Grey));
    EXPECT_TRUE(isFilled(s, 0, 478, 639, 479, Grey));
    EXPECT_TRUE(onlyColours(s, 0, 470, 639, 477, {Grey, Red, Text}));
    for (const StatusWord& w : words) EXPECT_TRUE(hasText(s, w.x, 470, w.text, w.colour));
}

void expectTitle(const Screen& s, const MenuLook& m, int background) {
    EXPECT_TRUE(hasText(s, m.initialX, 5, m.initial, Red));
    EXPECT_TRUE(hasText(s, m.restX, 5, m.rest, Text));
    EXPECT_EQ(pixel(s, m.initialX - 1, 4), background);
}

void expectOpen(const Screen& s, const MenuLook& m, int selected) {
    SCOPED_TRACE(std::string("menu ") + m.initial + m.rest + ", row " + std::to_string(selected));
    // The title on its green highlight.
    EXPECT_TRUE(isFilled(s, m.barX1, 0, m.barX2, 4, Green));
    EXPECT_TRUE(isFilled(s, m.barX1, 13, m.barX2, 15, Green));
    EXPECT_EQ(pixel(s, m.barX1 - 1, 0), Grey);
    EXPECT_EQ(pixel(s, m.barX2 + 1, 0), Grey);
    expectTitle(s, m, Green);

    // The box: two outlines with the grey ring between them.
    int x1 = m.vx1, y1 = m.vy1, x2 = m.vx1 + m.w, y2 = m.vy1 + m.h;
    EXPECT_TRUE(isFilled(s, x1, y1, x2, y1, Blank));
    EXPECT_TRUE(isFilled(s, x1, y2, x2, y2, Blank));
    EXPECT_TRUE(isFilled(s, x1, y1, x1, y2, Blank));
    EXPECT_TRUE(isFilled(s, x2, y1, x2, y2, Blank));
    EXPECT_TRUE(isFilled(s, x1 + 1, y1 + 1, x2 - 1, y1 + 1, Grey));
    EXPECT_TRUE(isFilled(s, x1 + 1, y2 - 1, x2 - 1, y2 - 1, Grey));
    EXPECT_TRUE(isFilled(s, x1 + 2, y1 + 2, x2 - 2, y1 + 2, Blank));
    EXPECT_TRUE(isFilled(s, x1 + 2, y2 - 2, x2 - 2, y2 - 2, Blank));
    EXPECT_TRUE(isFilled(s, x1 + 3, y1 + 3, x2 - 3, y1 + 7, Grey));

    // The rows, on the line that only each row's own bar covers.
    for (int r = 0; r < static_cast<int>(m.rows.size()); ++r) {
        SCOPED_TRACE(m.rows[r].text);
        int fill = r == selected ? Green : Grey;
        int y = y1 + 9 + 10 * r;
        EXPECT_TRUE(hasText(s, x1 + 15, y1 + 10 + 10 * r, m.rows[r].text, Text));
        EXPECT_TRUE(isFilled(s, x1 + 13, y, x1 + m.rows[r].x2, y, fill));
        EXPECT_EQ(pixel(s, x1 + 12, y), Grey);
        EXPECT_EQ(pixel(s, x1 + m.rows[r].x2 + 1, y), Grey);
        EXPECT_TRUE(onlyColours(s, x1 + 13, y + 1, x1 + m.rows[r].x2, y + 8, {fill, Text}));
    }
}

// Closed: the whole viewport blank, except where the box of the menu now open lies; the
// title back on the grey bar.
void expectClosed(const Screen& s, const MenuLook& m, const MenuLook* nowOpen = nullptr) {
    SCOPED_TRACE(std::string("menu ") + m.initial + m.rest + " closed");
    if (!nowOpen) {
        EXPECT_TRUE(isFilled(s, m.vx1, m.vy1, m.vx2, m.vy2, Blank));
    } else {
        int bx1 = nowOpen->vx1, bx2 = nowOpen->vx1 + nowOpen->w;
        int by1 = nowOpen->vy1, by2 = nowOpen->vy1 + nowOpen->h;
        for (int y = m.vy1; y <= m.vy2; ++y) {
            for (int x = m.vx1; x <= m.vx2; ++x) {
                if (x >= bx1 && x <= bx2 && y >= by1 && y <= by2) continue;
                ASSERT_EQ(pixel(s, x, y), Blank) << "at (" << x << "," << y << ")";
            }
        }
    }
    EXPECT_TRUE(isFilled(s, m.barX1, 0, m.barX2, 4, Grey));
    EXPECT_TRUE(isFilled(s, m.barX1, 13, m.barX2, 15, Grey));
    expectTitle(s, m, Grey);
}

TEST(MainScreen, AfterStartUp) {
    Scenario sc = runScenario("shot main.png");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    const Screen& s = sc.shot("main.png");
    EXPECT_EQ(s.backgroundColour, 1); // blue

    // The menu bar with its five titles.
    EXPECT_TRUE(isFilled(s, 0, 0, 639, 4, Grey));
    EXPECT_TRUE(isFilled(s, 0, 13, 639, 15, Grey));
    EXPECT_TRUE(onlyColours(s, 0, 5, 639, 12, {Grey, Red, Text}));
    for (const MenuLook& m : menus) expectTitle(s, m, Grey);

    // Everything between the bars shows the background, the frame drawn in colour 0 too.
    EXPECT_TRUE(isFilled(s, 0, 16, 639, 464, Blank));
    EXPECT_EQ(shownColour(s, 2, 20), 1);
    EXPECT_EQ(shownColour(s, 635, 458), 1);

    expectStatusLine(s, legend);
}

TEST(MenuScreen, EachMenuOpensWithItsRows) {
    for (int k = 0; k < MenuCount; ++k) {
        const MenuLook& m = menus[k];
        Scenario sc = runScenario(std::string(m.key) + " shot open.png Down shot down.png Up Up "
                                  "shot up.png");
        ASSERT_EQ(sc.result.status, 0) << sc.result.message;
        int last = static_cast<int>(m.rows.size()) - 1;
        expectOpen(sc.shot("open.png"), m, 0);
        expectOpen(sc.shot("down.png"), m, 1);
        expectOpen(sc.shot("up.png"), m, last);
        expectStatusLine(sc.shot("open.png"), escHint);
        for (int other = 0; other < MenuCount; ++other) {
            if (other == k) continue;
            expectTitle(sc.shot("open.png"), menus[other], Grey);
        }
    }
}

TEST(MenuScreen, NeighbouringRowsShareALineTakenByTheLowerRow) {
    const MenuLook& m = menus[0];
    Scenario sc = runScenario("F2 Down shot row1.png Down shot row2.png Up Up Up shot last.png");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    int x = m.vx1, y = m.vy1;

    // Row 1 reaches x 165, row 2 below it only 125: past 125 row 1 keeps its bottom line.
    const Screen& row1 = sc.shot("row1.png");
    EXPECT_TRUE(isFilled(row1, x + 13, y + 28, x + 125, y + 28, Grey));
    EXPECT_TRUE(isFilled(row1, x + 126, y + 28, x + 165, y + 28, Green));
    EXPECT_TRUE(isFilled(row1, x + 13, y + 18, x + 145, y + 18, Green)); // over row 0's bottom

    // Row 2 takes its top line from row 1 and gives its bottom line to row 3.
    const Screen& row2 = sc.shot("row2.png");
    EXPECT_TRUE(isFilled(row2, x + 13, y + 28, x + 125, y + 28, Green));
    EXPECT_TRUE(isFilled(row2, x + 13, y + 38, x + 205, y + 38, Grey));

    // The last row shows its own bottom line.
    EXPECT_TRUE(isFilled(sc.shot("last.png"), x + 13, y + 88, x + 50, y + 88, Green));
}

TEST(MenuScreen, AMenuReopensOnItsRow) {
    const struct {
        const char* script;
        int menu, row;
    } cases[] = {
        {"F2 Down Down Esc F2", 0, 2},   // after ESC
        {"F5 Down Enter F5", 3, 1},      // after a command
        {"F4 Up Right wait 2 Left", 2, 4}, // after a move away
        {"F1 Up Esc F2 Left", 4, 9},      // Left from Comenzi: Help on its own row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Scenario sc = runScenario(std::string(c.script) + " wait 2 shot s.png");
        ASSERT_EQ(sc.result.status, 0) << sc.result.message;
        expectOpen(sc.shot("s.png"), menus[c.menu], c.row);
    }
}

TEST(MenuScreen, LeavingAMenu) {
    // ESC: the menu closes and, in the next pass without a menu key, the legend returns.
    {
        Scenario sc = runScenario("F2 Esc wait 5 shot s.png");
        ASSERT_EQ(sc.result.status, 0) << sc.result.message;
        expectClosed(sc.shot("s.png"), menus[0]);
        expectStatusLine(sc.shot("s.png"), legend);
    }
    // ESC and at once another menu: no legend in between, the hint is drawn again.
    {
        Scenario sc = runScenario("F4 Esc F1 wait 2 shot s.png");
        ASSERT_EQ(sc.result.status, 0) << sc.result.message;
        expectClosed(sc.shot("s.png"), menus[2], &menus[4]);
        expectOpen(sc.shot("s.png"), menus[4], 0);
        expectStatusLine(sc.shot("s.png"), escHint);
    }
    // Left and Right: the neighbour opens, the hint stays, and ESC brings the legend back.
    for (int k = 0; k < MenuCount; ++k) {
        for (bool left : {true, false}) {
            int next = left ? (k + MenuCount - 1) % MenuCount : (k + 1) % MenuCount;
            std::string script = std::string(menus[k].key) + (left ? " Left" : " Right") +
                                 " wait 2 shot moved.png Esc wait 5 shot closed.png";
            SCOPED_TRACE(script);
            Scenario sc = runScenario(script);
            ASSERT_EQ(sc.result.status, 0) << sc.result.message;
            const Screen& moved = sc.shot("moved.png");
            expectClosed(moved, menus[k], &menus[next]);
            expectOpen(moved, menus[next], 0);
            expectStatusLine(moved, escHint);
            const Screen& closed = sc.shot("closed.png");
            expectClosed(closed, menus[next]);
            expectStatusLine(closed, legend);
        }
    }
}

TEST(MenuScreen, EnterClosesTheMenuBeforeTheCommand) {
    Scenario sc = runScenario("F5 Down Enter wait 5 shot s.png");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    expectClosed(sc.shot("s.png"), menus[3]);
    expectStatusLine(sc.shot("s.png"), legend);
}

TEST(MenuScreen, NothingIsDrawnAfterExit) {
    Scenario sc = runScenario("F2 Up Enter");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    ASSERT_TRUE(sc.finalState.shell.exitRequested);
    // The menu closed before the command; the legend owed after it is never drawn.
    expectClosed(sc.finalScreen, menus[0]);
    expectStatusLine(sc.finalScreen, escHint);
}

} // namespace
} // namespace tempora::test
