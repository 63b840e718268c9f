// The menus as the user drives them: which key opens which menu, moving in and between
// menus, leaving them, and keys that must do nothing.
#include <gtest/gtest.h>

#include <string>

#include "support/scenario.h"

namespace tempora::test {
namespace {

// Each test feeds a script of keys, waits and state commands to runScenario and checks the
// snapshots or final state that come back. A menu is known by its index, 0 to 4, opened by F2, F3,
// F4, F5 and F1 in that order, and activeMenu is -1 when none is open. The tests for single keys
// go through stateAfter, while those that compare several moments of one run name their own
// snapshots. RowCount holds the rows of each menu in the same index order, so index 4 belongs to
// F1.
constexpr std::int16_t RowCount[MenuCount] = {8, 10, 5, 2, 10};

// The status check is non-fatal, so a failed run still returns a state: s.json if it was written,
// otherwise the final one. The caller's own checks then run too.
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
        // A new run for each key, so a menu opened by one case cannot hide that the next key does
        // nothing.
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
        // The wait leaves passes without a key before the snapshot, so an effect that comes late
        // is caught too.
        State s = stateAfter(std::string(key) + " wait 5");
        EXPECT_EQ(s.menu.activeMenu, -1) << key;
        EXPECT_FALSE(s.shell.executePending) << key;
        EXPECT_FALSE(s.shell.exitRequested) << key;
    }
}

TEST(MenuKeys, LeftAndRightWithNoMenuOpen) {
    // Left cannot be worked out from -1 with the wrap formula, since (-1 + 4) % 5 would give 3;
    // with no menu open it goes to the last one, 4.
    EXPECT_EQ(stateAfter("Left").menu.activeMenu, 4);
    EXPECT_EQ(stateAfter("Right").menu.activeMenu, 0);
}

TEST(PullDown, UpAndDownWrapAround) {
    const char* open[MenuCount] = {"F2", "F3", "F4", "F5", "F1"};
    for (int k = 0; k < MenuCount; ++k) {
        // From row 0, Up must land on the last row, the next Down must wrap back to 0, and one
        // more reaches 1. For F2 that is 7, 0, 1.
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
    // An H taken for the Up arrow would show as row 7. The second snapshot, after the wait,
    // catches a key that was kept and acted on later.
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
            // Adding MenuCount - 1 instead of subtracting 1 keeps the left side from going
            // negative: menu 0 gives 4 % 5 = 4, and menu 4 moving right gives 5 % 5 = 0.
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
    // The h was read as a key, yet it neither opened menu 4 nor stopped the move from 2 to 1.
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
    // Two Downs give 2; one Up from row 0 of ten gives 9; three Downs give 3; one Down gives 1;
    // two Ups of ten give 8.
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
    // Without this change in the first run, the checks on the second would prove nothing.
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

} // namespace
} // namespace tempora::test
