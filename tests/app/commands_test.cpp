// The configuration commands as the user gives them through the menus: the cycle and
// quanta counts with their common limit, process states with their list moves, the
// base process, priorities and the working mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/run_scripts.h"
#include "support/scenario.h"
#include "support/screen_reader.h"

namespace tempora::test {
namespace {

using List = std::array<std::int16_t, 5>;
// Fills the unused tail of an expected list: {1, 2, 4, 5, E} is four processes followed by one
// free slot.
constexpr std::int16_t E = EmptySlot;

// Copies entries 1 to 5 into an array that compares with ==. Entry 0 is left out, so none of these
// comparisons depends on it.
List listOf(const ProcessList& l) { return {l[1], l[2], l[3], l[4], l[5]}; }

// Runs the keys and returns the state once the main loop is waiting again; a key that
// ends a dialog without a digit leaves it only after one more blink of the cursor.
State stateAfter(const std::string& keys) {
    Scenario sc = runScenario(keys + " wait 5000 state end.json");
    // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions that
    // return void. The caller still gets a state after a failed run.
    EXPECT_EQ(sc.result.status, 0) << keys << ": " << sc.result.message;
    // When the run ends before it reaches the state command, end.json does not exist and the final
    // state stands in for it.
    const State& st = sc.states.count("end.json") ? sc.state("end.json") : sc.finalState;
    // A command leaves its menu's number in activeMenu until the main loop makes another pass, so
    // -1 shows both that the dialog has ended and that such a pass followed.
    EXPECT_EQ(st.menu.activeMenu, -1) << keys << ": still in a command";
    return st;
}

// Cycles times quanta may not exceed 15. The value just entered is cut to 15 divided by the other
// one, rounded down, and the other one stays: with 4 quanta set, 5 cycles become 15 / 4 = 3; with
// 2 cycles set, 9 quanta become 7.
TEST(SizeDialogs, TheValueJustEnteredGivesWayToTheProductLimit) {
    // Each case sets the other value first, then types the key into the dialog named.
    const struct {
        const char* name;
        // No row presets both values, so the presets never reach the limit themselves and only the
        // dialog under test can be cut.
        int presetCycles, presetQuanta; // 0: left at the start value 1
        bool cyclesDialog;
        const char* keys;
        // Both values are expected, so a case also fails when the dialog changes the value it was
        // not opened for.
        int cycles, quanta;
    } cases[] = {
        {"9 quanta, 5 cycles", 0, 9, true, "5 Enter", 1, 9},
        {"4 quanta, 5 cycles", 0, 4, true, "5 Enter", 3, 4},
        {"3 quanta, 5 cycles: exactly 15", 0, 3, true, "5 Enter", 5, 3},
        {"2 cycles, 9 quanta", 2, 0, false, "9 Enter", 2, 7},
        {"5 cycles, 4 quanta", 5, 0, false, "4 Enter", 5, 3},
        {"1 cycle, 9 quanta", 0, 0, false, "9 Enter", 1, 9},
        {"4 cycles, 4 quanta", 4, 0, false, "4 Enter", 4, 3},
        {"ESC applies the digit", 0, 0, true, "4 Esc", 4, 1},
        {"Enter with nothing typed", 3, 0, true, "Enter", 3, 1},
        {"ESC with nothing typed", 0, 5, false, "Esc", 1, 5},
        {"a letter discards the digit", 2, 0, true, "4 x Enter", 2, 1},
        {"an arrow discards the digit", 0, 2, false, "4 Left Enter", 1, 2},
        {"the second digit counts", 0, 0, true, "2 3 Enter", 3, 1},
        {"a digit out of range discards", 0, 0, true, "2 6 Enter", 1, 1},
        {"out of range for quanta", 0, 3, false, "0 Esc", 1, 3},
    };
    for (const auto& c : cases) {
        RunScript s;
        if (c.presetCycles) s.setCycles(c.presetCycles);
        if (c.presetQuanta) s.setQuanta(c.presetQuanta);
        // In menu 0, row 0 opens the cycles dialog and row 1 the quanta dialog.
        s.choose(0, c.cyclesDialog ? 0 : 1).keys(c.keys);
        State st = stateAfter(s.text);
        EXPECT_EQ(st.model.cycleCount, c.cycles) << c.name;
        EXPECT_EQ(st.model.quantaPerCycle, c.quanta) << c.name;
        // A digit left behind here could be taken as typed input by the next dialog.
        EXPECT_EQ(st.dialog.typedDigit, 0) << c.name;
    }
}

TEST(SizeDialogs, TablesKeepTheirContents) {
    RunScript s;
    // 5 cycles with 3 quanta is exactly 15, so the cycles are accepted uncut. Lowering the quanta
    // to 1 afterwards puts slots 1 and 2 of the first row out of use, and their entries must
    // survive that.
    s.setQuanta(3).activations({{1, 2, 3}}).quantumTable({{1, 1, 1}}).setCycles(5).setQuanta(1);
    State st = stateAfter(s.text);
    EXPECT_EQ(st.model.cycleCount, 5);
    EXPECT_EQ(st.model.quantaPerCycle, 1);
    const std::int16_t activations[5] = {1, 2, 3, 0, 0};
    const std::int16_t quanta[5] = {1, 1, 1, 0, 0};
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(st.model.activationTable[0][slot], activations[slot]) << slot;
        EXPECT_EQ(st.model.quantumTable[0][slot], quanta[slot]) << slot;
    }
}

// A synchronous process leaves its list, the gap closes, and it joins the end of the list for its
// new state, even when that is the list it was in. Putting 1, 3 and 1 again to sleep gives {1},
// {1, 3} and then {3, 1}.
TEST(ProcessState, SynchronousProcessesMoveBetweenTheLists) {
    // Each step is (process, keys typed into its dialog).
    struct Step {
        int process;
        const char* keys;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        // Only the lists of processes 1 to 5. A step on process 6 to 10 must leave both as they
        // were and show only in the sleeping flags.
        List ready, sleep;
        std::vector<int> asleep; // processes with sleeping 1
    } cases[] = {
        {"ready again goes to the end", {{3, "1 Enter"}}, {1, 2, 4, 5, 3}, {E, E, E, E, E}, {}},
        {"to Repaus", {{3, "0 Enter"}}, {1, 2, 4, 5, E}, {3, E, E, E, E}, {3}},
        {"ESC applies the digit", {{2, "0 Esc"}}, {1, 3, 4, 5, E}, {2, E, E, E, E}, {2}},
        {"and back", {{3, "0 Enter"}, {3, "1 Enter"}}, {1, 2, 4, 5, 3}, {E, E, E, E, E}, {}},
        {"two asleep in order", {{4, "0 Enter"}, {1, "0 Enter"}}, {2, 3, 5, E, E},
         {4, 1, E, E, E}, {4, 1}},
        {"asleep again goes to the end", {{1, "0 Enter"}, {3, "0 Enter"}, {1, "0 Enter"}},
         {2, 4, 5, E, E}, {3, 1, E, E, E}, {1, 3}},
        {"nothing typed", {{3, "Enter"}, {4, "Esc"}}, {1, 2, 3, 4, 5}, {E, E, E, E, E}, {}},
        {"a refused key", {{3, "7 Enter"}, {4, "x Esc"}}, {1, 2, 3, 4, 5}, {E, E, E, E, E}, {}},
        {"asynchronous: only the flag", {{7, "0 Enter"}}, {1, 2, 3, 4, 5}, {E, E, E, E, E},
         {7}},
        {"process 10", {{10, "0 Enter"}, {6, "0 Enter"}, {10, "1 Enter"}}, {1, 2, 3, 4, 5},
         {E, E, E, E, E}, {6}},
    };
    for (const auto& c : cases) {
        RunScript s;
        // Menu rows count from 0 and processes from 1. The steps all go into one script, so each
        // acts on the lists the previous one left.
        for (const Step& step : c.steps) s.choose(1, step.process - 1).keys(step.keys);
        State st = stateAfter(s.text);
        EXPECT_EQ(listOf(st.model.syncReadyList), c.ready) << c.name;
        EXPECT_EQ(listOf(st.model.syncSleepList), c.sleep) << c.name;
        // Goes through every process, not just those in the steps, so a flag set on the wrong one
        // is caught.
        for (int p = 1; p <= ProcessCount; ++p) {
            bool asleep = std::find(c.asleep.begin(), c.asleep.end(), p) != c.asleep.end();
            EXPECT_EQ(st.model.sleeping[p], asleep ? 1 : 0) << c.name << ", process " << p;
        }
    }
}

TEST(ProcessState, AnAsynchronousProcessInRepausIsListedAfterTheNextPass) {
    RunScript s;
    // Rows 6 and 8 are processes 7 and 9.
    s.choose(1, 6).keys("0 Enter").choose(1, 8).keys("0 Enter");
    State st = stateAfter(s.text);
    // The lists are read after the long wait in stateAfter, which gives the main loop its passes;
    // a state taken right at the end of the command could be too early for them.
    EXPECT_EQ(listOf(st.model.asyncSleepList), (List{7, 9, E, E, E}));
    EXPECT_EQ(listOf(st.model.asyncQueue0), (List{6, 8, 10, E, E}));
}

TEST(BaseProcess, TheMessageStands2000MsAndNothingChanges) {
    RunScript s;
    // The keys come at 10 ms, when the main loop is surely waiting; the message is drawn
    // at once, so it stands from 10 ms to 2010 ms.
    s.keys("wait 10").choose(1, 4);
    // The shots fall at 10, 2009 and 2011 ms: the first two while the message stands, the last
    // just after its end at 2010 ms.
    s.keys("state open.json shot at0.png wait 1999 shot at1999.png wait 2 shot at2001.png");
    Scenario sc = runScenario(s.text + " wait 3000 state end.json");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    // The shot times above count from this moment. If opening the message took any time, 2009 and
    // 2011 would no longer lie on either side of its end.
    ASSERT_EQ(sc.state("open.json").timeMs, 10u) << "the message should come at once";

    for (const char* name : {"at0.png", "at1999.png"}) {
        const Screen& shown = sc.shot(name);
        EXPECT_TRUE(hasText(shown, 150, 200, "Procesul de baza este intotdeauna activ", 15))
            << name;
        // The bands above and below the text must be solid colour 4; rows 191 to 209 are skipped
        // because the text lies there.
        EXPECT_TRUE(isFilled(shown, 53, 103, 572, 190, 4)) << name;
        EXPECT_TRUE(isFilled(shown, 53, 210, 572, 397, 4)) << name;
    }
    // The area reaches past the checked bands on all sides, so a remaining edge of the box would
    // show too.
    EXPECT_TRUE(isFilled(sc.shot("at2001.png"), 50, 100, 600, 400, 0));

    const SchedulerModel& m = sc.state("end.json").model;
    EXPECT_EQ(m.sleeping[BaseProcess], 0);
    EXPECT_EQ(listOf(m.syncReadyList), (List{1, 2, 3, 4, 5}));
    EXPECT_EQ(listOf(m.syncSleepList), (List{E, E, E, E, E}));
}

TEST(WorkingMode, ChoosingAModeDrawsNothing) {
    // The screen after a mode is chosen is the screen after the menu is left with ESC.
    Scenario chosen = runScenario("F5 Down Enter wait 100 shot s.png");
    // The two scripts differ only in the last menu key, so any difference in the pictures comes
    // from the command.
    Scenario left = runScenario("F5 Down Esc wait 100 shot s.png");
    ASSERT_EQ(chosen.result.status, 0) << chosen.result.message;
    ASSERT_EQ(left.result.status, 0) << left.result.message;
    // sizeof covers the whole picture only while pixels is an array member; for a pointer it would
    // compare just the first few bytes.
    EXPECT_EQ(std::memcmp(chosen.shot("s.png").pixels, left.shot("s.png").pixels,
                          sizeof left.shot("s.png").pixels),
              0);
}

// Level 1 moves the process from queue 0 to queue 1. Choosing the level it already has must not
// move it to the end: process 8 stays third in queue 0.
TEST(Priorities, EachAsynchronousProcessTakesItsLevel) {
    const struct {
        const char* name;
        int process;
        const char* keys;
        int priority;
        List queue0, queue1;
    } cases[] = {
        {"process 10 to level 1", 10, "1 Enter", 1, {6, 7, 8, 9, E}, {10, E, E, E, E}},
        {"process 6 to level 1 by ESC", 6, "1 Esc", 1, {7, 8, 9, 10, E}, {6, E, E, E, E}},
        {"level 0 stays", 8, "0 Enter", 0, {6, 7, 8, 9, 10}, {E, E, E, E, E}},
        {"nothing typed", 7, "Enter", 0, {6, 7, 8, 9, 10}, {E, E, E, E, E}},
        {"2 is refused", 9, "2 Enter", 0, {6, 7, 8, 9, 10}, {E, E, E, E, E}},
    };
    for (const auto& c : cases) {
        RunScript s;
        // The priorities menu starts at process 6, so process 10 is row 4.
        s.choose(2, c.process - 6).keys(c.keys);
        State st = stateAfter(s.text);
        EXPECT_EQ(listOf(st.model.asyncQueue0), c.queue0) << c.name;
        EXPECT_EQ(listOf(st.model.asyncQueue1), c.queue1) << c.name;
        for (int p = 6; p <= ProcessCount; ++p)
            EXPECT_EQ(st.model.asyncPriority[p], p == c.process ? c.priority : 0)
                << c.name << ", process " << p;
    }
}

TEST(Priorities, AProcessInRepausKeepsItsLevelForLater) {
    RunScript s;
    // Row 7 of the state menu and row 2 of the priorities menu are both process 8.
    s.choose(1, 7).keys("0 Enter").choose(2, 2).keys("1 Enter");
    State asleep = stateAfter(s.text);
    EXPECT_EQ(asleep.model.asyncPriority[8], 1);
    // The level is stored, but a sleeping process stands in no queue until it is made ready.
    EXPECT_EQ(listOf(asleep.model.asyncQueue1), (List{E, E, E, E, E}));
    // Appends to the same script, and the next call runs it all again from the start values, so
    // the second run repeats the sleep and the priority before waking the process.
    s.choose(1, 7).keys("1 Enter");
    State ready = stateAfter(s.text);
    EXPECT_EQ(listOf(ready.model.asyncQueue1), (List{8, E, E, E, E}));
}

TEST(WorkingMode, TheLastChoiceHolds) {
    RunScript s;
    s.choose(3, 1);
    EXPECT_TRUE(stateAfter(s.text).model.automaticMode);
    // The second run chooses automatic and then manual, so it shows the later choice replacing the
    // earlier one.
    s.choose(3, 0);
    EXPECT_FALSE(stateAfter(s.text).model.automaticMode);
}

TEST(Commands, EachEndsInTheFrameColourWithTheMenuStateReset) {
    // The state is taken at the main loop's first poll after the command, before that pass
    // maps a key or owes the legend anything: what the command itself left behind.
    const struct {
        const char* name;
        const char* keys;
        // The number of the menu the command was started from, which activeMenu still holds at
        // this point.
        std::int16_t menu;
    } cases[] = {
        {"working mode", "F5 Enter", 3},
        {"number of cycles", "F2 Enter 3 Enter", 0},
        {"quanta per cycle", "F2 Down Enter 2 Esc", 0},
        {"process state", "F3 Enter 0 Esc", 1},
        {"priority", "F4 Enter 1 Enter", 2},
        {"state display", "F2 Down Down Enter Esc", 0},
        {"table display", "F2 Down Down Down Enter Esc", 0},
        {"activation editor", "F2 Down Down Down Down Enter 5 Enter", 0},
        {"quantum editor", "F2 Down Down Down Down Down Enter 1 Enter", 0},
        {"Run left before its start", "F2 Up Up Enter Esc Esc", 0},
        {"help page", "F1 Enter Esc", 4},
        {"Exit", "F2 Up Enter", 0},
    };
    for (const auto& c : cases) {
        // No wait before the state, unlike stateAfter: a further pass would set activeMenu to -1
        // and could draw the owed legend.
        Scenario sc = runScenario(std::string(c.keys) + " state s.json");
        // Exit ends the program while the state command is still to come, so that row expects
        // status 1 and is checked on the final state.
        const bool ended = std::string(c.name) == "Exit";
        ASSERT_EQ(sc.result.status, ended ? 1 : 0) << c.name << ": " << sc.result.message;
        const State& st = ended ? sc.finalState : sc.state("s.json");
        EXPECT_EQ(st.menu.activeMenu, c.menu) << c.name << ": taken after another pass";
        EXPECT_EQ(st.drawing.drawColour, 0) << c.name;
        EXPECT_FALSE(st.shell.menuOpen) << c.name;
        // The command only marks the legend as owed; a later pass without a menu key draws it.
        EXPECT_TRUE(st.shell.legendPending) << c.name;
        EXPECT_TRUE(st.shell.escHintPending) << c.name;
        EXPECT_EQ(st.dialog.typedDigit, 0) << c.name;
        // The viewport must be back to the full 640 by 480 screen, whatever part of it the command
        // drew in.
        EXPECT_EQ(st.drawing.viewport.x1, 0) << c.name;
        EXPECT_EQ(st.drawing.viewport.y1, 0) << c.name;
        EXPECT_EQ(st.drawing.viewport.x2, 639) << c.name;
        EXPECT_EQ(st.drawing.viewport.y2, 479) << c.name;
    }
}

} // namespace
} // namespace tempora::test
