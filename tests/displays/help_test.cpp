// The ten help pages as the user opens them from the Help menu: every line at its place
// and nothing else on the panel, the page that follows the menu's row, and ESC as the
// only key that closes a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_help_pages.h"
#include "support/panel_text.h"
#include "support/scenario.h"
#include "support/screen_reader.h"

namespace tempora::test {
namespace {

constexpr int Panel = 4, White = 15, Blue = 0;
constexpr int PanelLeft = 50, PanelTop = 100; // panel coordinates start here on screen

const std::vector<HelpPage>& Pages = expectedHelpPages();

std::string downs(int n) {
    std::string words;
    for (int i = 0; i < n; ++i)
        words += " Down";
    return words;
}

TEST(HelpPages, EveryRowShowsItsPageAndNothingElse) {
    std::size_t total = 0;
    for (const HelpPage& p : Pages)
        total += p.lines.size();
    ASSERT_EQ(Pages.size(), 10u);
    ASSERT_EQ(total, 74u);

    // The menu opens by its function key and by its letter in either case.
    const char* openKeys[] = {"F1", "h", "H"};
    for (int i = 0; i < static_cast<int>(Pages.size()); ++i) {
        const std::string script = std::string(openKeys[i % 3]) + downs(i) + " Enter shot page.png";
        Scenario sc = runScenario(script);
        ASSERT_EQ(sc.result.status, 0) << script << ": " << sc.result.message;
        EXPECT_TRUE(panelShowsExactly(sc.shot("page.png"), Pages[i].lines))
            << "page of the row \"" << Pages[i].row << "\"";
    }
}

TEST(HelpPages, PageFollowsTheRowTheMenuKeeps) {
    // Up from the first row reaches "Exit", whose page ends nothing; the menu then reopens
    // on that row, and on "Prioritati" after a move there.
    Scenario sc = runScenario("F1 Up Enter shot exit.png Esc F1 Enter shot again.png Esc "
                              "h Down Down Down Down Enter shot prio.png Esc "
                              "F1 Enter shot prio2.png Esc state after.json");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    EXPECT_TRUE(panelShowsExactly(sc.shot("exit.png"), Pages[9].lines));
    EXPECT_TRUE(panelShowsExactly(sc.shot("again.png"), Pages[9].lines));
    EXPECT_TRUE(panelShowsExactly(sc.shot("prio.png"), Pages[3].lines));
    EXPECT_TRUE(panelShowsExactly(sc.shot("prio2.png"), Pages[3].lines));
    EXPECT_FALSE(sc.state("after.json").shell.exitRequested);
}

TEST(HelpPages, OnlyEscClosesThePage) {
    // Keys that act elsewhere: in menus, dialogs, the Run; and a long wait.
    const char* keys[] = {"Enter", "Space", "Up",     "Down",      "Left",  "Right",
                          "F1",    "F2",    "h",      "c",         "0",     "5",
                          "Tab",   "Home",  "Ctrl+c", "Backspace", "Alt+x", "wait 5000"};
    for (const char* key : keys) {
        const std::string script = std::string("F1 Down Enter ") + key +
                                   " shot open.png Esc shot closed.png wait 10 state after.json";
        Scenario sc = runScenario(script);
        ASSERT_EQ(sc.result.status, 0) << script << ": " << sc.result.message;
        EXPECT_TRUE(panelShowsExactly(sc.shot("open.png"), Pages[1].lines)) << "after " << key;
        EXPECT_TRUE(isFilled(sc.shot("closed.png"), 50, 100, 600, 400, Blue))
            << "after " << key << " and Esc";
        // The main loop goes on with no menu open and the full screen as viewport.
        const State& after = sc.state("after.json");
        EXPECT_EQ(after.menu.activeMenu, -1) << key;
        EXPECT_FALSE(after.shell.menuOpen) << key;
        EXPECT_EQ(after.drawing.viewport.x1, 0) << key;
        EXPECT_EQ(after.drawing.viewport.y2, 479) << key;
    }
}

} // namespace
} // namespace tempora::test
