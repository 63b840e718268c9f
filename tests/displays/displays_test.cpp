// The state display and the activation-table display as the user opens them from the
// Comenzi menu: what they show at start-up and after changes made through the menus, the
// place of "10" in the asynchronous lists, ESC as the only key that closes them, and the
// message that stands in for an empty schedule.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_scripts.h"
#include "script/script_driver.h"
#include "support/expected_help_pages.h"
#include "support/panel_text.h"
#include "support/scenario.h"
#include "support/screen_reader.h"

namespace tempora::test {
namespace {

constexpr int Panel = 4, White = 15, Blue = 0;
constexpr int PanelLeft = 50, PanelTop = 100; // panel coordinates start here on screen
constexpr int StateRow = 2, TablesRow = 3;    // rows of the Comenzi menu

using Line = PanelLine;

// ---- The state display ----------------------------------------------------------------

struct Lists {
    std::vector<int> ready, queue0, queue1, syncSleep, asyncSleep;
};

// What the user must read for these counts and lists. Slot k of a list stands 20 px
// right of the one before; a two-digit 10 starts 5 px left of a single digit's place.
std::vector<Line> stateLines(int cycles, int quanta, const Lists& l) {
    std::vector<Line> lines = {
        {20, 20, "STARE PROCESE"},
        {50, 50, "Numar de cicluri = " + std::to_string(cycles)},
        {50, 70, "Numar de cuante pe ciclu = " + std::to_string(quanta)},
        {20, 100, "PROCESE GATA DE EXECUTIE"},
        {50, 120, "Procese sincrone :"},
        {50, 140, "Procese asincrone (pri=0) :"},
        {50, 160, "Procese asincrone (pri=1) :"},
        {20, 190, "PROCESE IN REPAUS"},
        {50, 210, "Procese sincrone :"},
        {50, 230, "Procese asincrone :"},
    };
    auto slots = [&](const std::vector<int>& list, int firstX, int y) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int x = firstX + 20 * static_cast<int>(i);
            lines.push_back(list[i] == 10 ? Line{x - 5, y, "10"}
                                          : Line{x, y, std::to_string(list[i])});
        }
    };
    slots(l.ready, 220, 120);
    slots(l.queue0, 280, 140);
    slots(l.queue1, 280, 160);
    slots(l.syncSleep, 220, 210);
    slots(l.asyncSleep, 220, 230);
    return lines;
}

const Lists StartUpLists = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {}, {}, {}};

struct StateCase {
    const char* name;
    void (*configure)(RunScript&);
    Lists lists;
};

const StateCase stateCases[] = {
    {"StartUp", [](RunScript&) {}, StartUpLists},
    {"TenAloneAtPriorityOne",
     [](RunScript& s) { s.priority(10, 1); },
     {{1, 2, 3, 4, 5}, {6, 7, 8, 9}, {10}, {}, {}}},
    {"NineAndTenInRepaus",
     [](RunScript& s) {
         s.sleepAll({9, 10});
     },
     {{1, 2, 3, 4, 5}, {6, 7, 8}, {}, {}, {9, 10}}},
    {"TenAsleepThoughAtPriorityOne",
     [](RunScript& s) { s.priority(10, 1).sleep(10); },
     {{1, 2, 3, 4, 5}, {6, 7, 8, 9}, {}, {}, {10}}},
    // A process set ready again leaves its list and joins the end of the other.
    {"SynchronousProcessesMove",
     [](RunScript& s) { s.sleep(3).wake(1).sleep(2); },
     {{4, 5, 1}, {6, 7, 8, 9, 10}, {}, {3, 2}, {}}},
    {"BothLevelsAndRepaus",
     [](RunScript& s) {
         s.priority(7, 1).priority(10, 1).sleepAll({6, 8});
     },
     {{1, 2, 3, 4, 5}, {9}, {7, 10}, {}, {6, 8}}},
    {"BackFromRepausInNumberOrder",
     [](RunScript& s) { s.sleep(7).wake(7).priority(6, 1); },
     {{1, 2, 3, 4, 5}, {7, 8, 9, 10}, {6}, {}, {}}},
    {"EveryProcessInRepaus",
     [](RunScript& s) {
         s.sleepAll({1, 2, 3, 4, 6, 7, 8, 9, 10});
     },
     {{5}, {}, {}, {1, 2, 3, 4}, {6, 7, 8, 9, 10}}},
    // The process a Run leaves running stays out of the ready list until the next Run.
    {"AfterARun",
     [](RunScript& s) {
         s.schedule(1, 1, 3).openRun().keys("Space wait 6000 Space wait 1000 Esc wait 1000");
     },
     {{1, 2, 4, 5}, {6, 7, 8, 9, 10}, {}, {}, {}}},
};

TEST(StateDisplay, ShowsTheCountsAndEveryList) {
    for (const StateCase& c : stateCases) {
        RunScript s;
        c.configure(s);
        s.choose(0, StateRow).keys("shot state.png");
        Scenario sc = runScenario(s.text);
        ASSERT_EQ(sc.result.status, 0) << c.name << ": " << sc.result.message;
        EXPECT_TRUE(panelShowsExactly(sc.shot("state.png"), stateLines(s.cycles, s.quanta, c.lists)))
            << c.name;
    }
}

TEST(StateDisplay, ShowsTheCountsAsSet) {
    // Typed cycles, then quanta; the product limit cuts the value typed last.
    const struct {
        int cycles, quanta, shownCycles, shownQuanta;
    } cases[] = {{3, 5, 3, 5}, {5, 3, 5, 3}, {1, 9, 1, 9}, {2, 7, 2, 7}, {5, 9, 5, 3}};
    for (const auto& c : cases) {
        RunScript s;
        s.setCycles(c.cycles).setQuanta(c.quanta).choose(0, StateRow).keys("shot state.png");
        Scenario sc = runScenario(s.text);
        ASSERT_EQ(sc.result.status, 0) << sc.result.message;
        EXPECT_TRUE(panelShowsExactly(sc.shot("state.png"),
                                 stateLines(c.shownCycles, c.shownQuanta, StartUpLists)))
            << c.cycles << " x " << c.quanta;
    }
}

// ---- The activation-table display -----------------------------------------------------

using Pairs = std::vector<std::pair<int, int>>; // (process, quanta) from slot 0 on

std::vector<Line> tableLines(const std::vector<Pairs>& cycles) {
    std::vector<Line> lines = {
        {20, 20, "ACTIVARE PROCESE SINCRONE"},
        {20, 40, "Ciclul curent ( Procese activate,Numar de cuante)"},
    };
    for (std::size_t c = 0; c < cycles.size(); ++c) {
        const int y = 60 + 20 * static_cast<int>(c);
        lines.push_back({50, y, std::to_string(c)});
        for (std::size_t s = 0; s < cycles[c].size(); ++s)
            lines.push_back({170 + 50 * static_cast<int>(s), y,
                             "(" + std::to_string(cycles[c][s].first) + "," +
                                 std::to_string(cycles[c][s].second) + ")"});
    }
    return lines;
}

struct TableCase {
    const char* name;
    void (*configure)(RunScript&);
    std::vector<Pairs> cycles;
};

const TableCase tableCases[] = {
    {"StartUp", [](RunScript&) {}, {{{5, 1}}}},
    {"FiveCyclesOnlyTheFirstFilled",
     [](RunScript& s) { s.setCycles(5); },
     {{{5, 1}}, {}, {}, {}, {}}},
    // Five pairs end at x 370; a short cycle's missing quanta go to its last slot.
    {"EditedTables",
     [](RunScript& s) {
         s.setCycles(3).setQuanta(5).activations({{1, 2, 3, 4, 5}, {2}, {4}});
         s.quantumTable({{1, 1, 1, 1, 1}, {5}, {2}});
     },
     {{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, {{2, 5}}, {{4, 5}}}},
    {"TooManyQuantaCorrected",
     [](RunScript& s) {
         s.setQuanta(3).activations({{1, 2}}).quantumTable({{2, 2}});
     },
     {{{1, 1}, {2, 2}}}},
    // New activations keep the quanta of the old schedule, none for the new slot.
    {"ActivationsWithoutNewQuanta",
     [](RunScript& s) {
         s.setQuanta(3).activations({{2, 3}});
     },
     {{{2, 1}, {3, 0}}}},
    {"ACycleLeftEmpty",
     [](RunScript& s) {
         s.setCycles(2).activations({{4}, {}});
     },
     {{{4, 1}}, {}}},
};

TEST(TableDisplay, ShowsThePairsOfEveryCycle) {
    for (const TableCase& c : tableCases) {
        RunScript s;
        c.configure(s);
        s.choose(0, TablesRow).keys("shot tables.png");
        Scenario sc = runScenario(s.text);
        ASSERT_EQ(sc.result.status, 0) << c.name << ": " << sc.result.message;
        EXPECT_TRUE(panelShowsExactly(sc.shot("tables.png"), tableLines(c.cycles))) << c.name;
    }
}

// ---- What both have in common ---------------------------------------------------------

TEST(Displays, OnlyEscClosesThem) {
    const struct {
        const char* name;
        int row;
        std::vector<Line> lines;
    } displays[] = {
        {"state", StateRow, stateLines(1, 1, StartUpLists)},
        {"tables", TablesRow, tableLines({{{5, 1}}})},
    };
    const char* keys[] = {"Enter", "Space",  "Up",        "Down",  "Left",     "Right", "F1",
                          "F2",    "c",      "h",         "0",     "5",        "Tab",   "Home",
                          "Del",   "Ctrl+c", "Backspace", "Alt+x", "wait 5000"};
    for (const auto& d : displays)
        for (const char* key : keys) {
            RunScript s;
            s.choose(0, d.row).keys(key).keys(
                "shot open.png Esc shot closed.png wait 10 state after.json");
            Scenario sc = runScenario(s.text);
            ASSERT_EQ(sc.result.status, 0) << d.name << ", " << key << ": " << sc.result.message;
            EXPECT_TRUE(panelShowsExactly(sc.shot("open.png"), d.lines)) << d.name << ", " << key;
            EXPECT_TRUE(isFilled(sc.shot("closed.png"), 50, 100, 600, 400, Blue))
                << d.name << ", " << key << " then Esc";
            const State& after = sc.state("after.json");
            EXPECT_EQ(after.menu.activeMenu, -1) << d.name << ", " << key;
            EXPECT_FALSE(after.shell.menuOpen) << d.name << ", " << key;
            EXPECT_EQ(after.drawing.viewport.x1, 0) << d.name << ", " << key;
            EXPECT_EQ(after.drawing.viewport.y2, 479) << d.name << ", " << key;
        }
}

// No menu ever leaves a count at 0, so the test sets one when the program is idle, as a
// stand-in for whatever else could: the displays then show their message for 2 s and close
// by themselves, while a help page does not depend on the counts.
TEST(Displays, ZeroCountShowsTheMessageAndClosesAlone) {
    const std::vector<Line> message = {{50, 130, "Numar de cicluri sau de cuante pe ciclu nul !"}};
    const std::vector<Line>& helpPage = expectedHelpPages()[0].lines;
    const struct {
        const char* name;
        bool zeroCycles; // else the quanta per cycle
        const char* open;
        bool closesAlone;
    } cases[] = {
        {"state, no cycles", true, "F2 Down Down Enter", true},
        {"state, no quanta", false, "F2 Down Down Enter", true},
        {"tables, no cycles", true, "F2 Down Down Down Enter", true},
        {"tables, no quanta", false, "F2 Down Down Down Enter", true},
        {"help, no cycles", true, "F1 Enter", false},
        {"help, no quanta", false, "F1 Enter", false},
    };
    for (const auto& c : cases) {
        std::map<std::string, Screen> shots;
        std::map<std::string, State> states;
        ScriptOptions options;
        options.writeFiles = false;
        HookLambdas hooks;
        hooks.onState = [&](const std::string& name, std::uint64_t) {
            if (name == "zero.json") (c.zeroCycles ? model.cycleCount : model.quantaPerCycle) = 0;
            states[name] = snapshotState();
        };
        hooks.onShot = [&](const std::string& name, std::uint64_t t) {
            shots[name] = snapshotScreen();
            shots[name].timeMs = t;
        };
        const std::string script = std::string("state zero.json ") + c.open +
                                   " shot first.png wait 1900 shot late.png wait 200 "
                                   "shot after.png wait 10 state after.json";
        ScriptResult result = runScript(script, options, hooks.hooks());
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.message;
        ASSERT_EQ(shots.size(), 3u) << c.name;

        const std::vector<Line>& shown = c.closesAlone ? message : helpPage;
        EXPECT_TRUE(panelShowsExactly(shots["first.png"], shown)) << c.name;
        EXPECT_TRUE(panelShowsExactly(shots["late.png"], shown)) << c.name << ", near 2 s";
        if (c.closesAlone) {
            EXPECT_TRUE(isFilled(shots["after.png"], 50, 100, 600, 400, Blue))
                << c.name << ", past 2 s";
            EXPECT_EQ(states["after.json"].drawing.viewport.x2, 639) << c.name;
            EXPECT_EQ(states["after.json"].menu.activeMenu, -1) << c.name;
        } else {
            EXPECT_TRUE(panelShowsExactly(shots["after.png"], shown)) << c.name << ", past 2 s";
        }
    }
}

} // namespace
} // namespace tempora::test
