// The activation-table and quantum-table editors as the user fills them in: which cells
// take which digits, when a cycle ends, the corrections of the quanta, and that no key
// sequence leaves the tables in a state the Run cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/run_scripts.h"
#include "support/scenario.h"
#include "support/screen_reader.h"

namespace tempora::test {
namespace {

constexpr int Panel = 4, White = 15, Blue = 0;
// The offset is added exactly once: panel position (220, 60) is screen position (270, 160).
constexpr int PanelLeft = 50, PanelTop = 100; // panel coordinates start here on screen

::testing::AssertionResult panelText(const Screen& s, int x, int y, std::string_view text) {
    return hasText(s, x + PanelLeft, y + PanelTop, text, White);
}

::testing::AssertionResult panelFilled(const Screen& s, int x1, int y1, int x2, int y2) {
    // The helper takes panel coordinates and adds the offset itself, so callers must not pass
    // positions that were already shifted to the screen.
    return isFilled(s, x1 + PanelLeft, y1 + PanelTop, x2 + PanelLeft, y2 + PanelTop, Panel);
}

// What the digit field at panel position (x, y) shows: ' ' nothing, '_' the cursor, a
// character drawn in white, or '?' for anything else.
char fieldShows(const Screen& s, int x, int y) {
    // A blank field is either the hidden phase of the blink or a field that was never drawn. One
    // shot cannot tell them apart, which is why waiting() compares two.
    if (panelFilled(s, x, y, x + 10, y + 10)) return ' ';
    // A character is 8 pixels wide, and together the digit and the lower-standing cursor use rows
    // y to y + 8. Anything drawn in the three columns to the right or the two rows below therefore
    // belongs to neither and gives '?'.
    if (!panelFilled(s, x + 8, y, x + 10, y + 10) || !panelFilled(s, x, y + 9, x + 10, y + 10))
        return '?';
    // The shift comes after the panelFilled calls, which add the offset themselves, and before
    // textAt and isFilled, which take screen positions. Moving it up would shift the margin checks
    // twice.
    x += PanelLeft;
    y += PanelTop;
    // The cursor is an underscore drawn one pixel lower than a digit, at y + 1, so row y must
    // still be plain panel.
    if (textAt(s, x, y + 1, 1, White) == "_" && isFilled(s, x, y, x + 7, y, Panel)) return '_';
    if (isFilled(s, x, y + 8, x + 7, y + 8, Panel)) {
        // A digit starts at y and leaves row y + 8 clear. A space read here falls through to '?',
        // since the field was already found not to be plain panel.
        std::string c = textAt(s, x, y, 1, White);
        if (c != " ") return c[0];
    }
    return '?';
}

// The field waits with a blinking cursor: of two shots 100 ms apart, one shows it.
::testing::AssertionResult waiting(const Screen& a, const Screen& b, int x, int y) {
    const char first = fieldShows(a, x, y), second = fieldShows(b, x, y);
    // Two blanks fail, and so does a digit or '?' in either shot. The accepted pairs are cursor
    // and cursor, cursor and blank, blank and cursor.
    if ((first == '_' && (second == '_' || second == ' ')) || (first == ' ' && second == '_'))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the field at (" << x << "," << y << ") shows '"
                                         << first << "' and '" << second << "'";
}

using Rows = std::vector<std::vector<int>>; // the filled slots of each cycle, cycle 0 first

// The table as rows of its leading non-zero cells; every cell after them must be 0.
Rows rowsOf(const std::int16_t (&table)[TableCycles][TableSlots], std::string& stray) {
    // Empty cycles at the end are dropped, but those before a filled one stay: a table with only a
    // 1 in cycle 1 gives {{}, {1}}, and an all-zero table gives {}. Findings are appended to stray
    // without clearing it, so one string can collect them from several tables.
    Rows rows;
    for (int c = 0; c < TableCycles; ++c) {
        std::vector<int> row;
        int s = 0;
        for (; s < TableSlots && table[c][s] != 0; ++s) row.push_back(table[c][s]);
        // The slot index carries on from the loop above, so this one looks only at the cells from
        // the first zero onwards. A row 1, 0, 2 in cycle 0 gives {1} and the stray entry [0][2].
        for (; s < TableSlots; ++s)
            if (table[c][s] != 0)
                stray += " [" + std::to_string(c) + "][" + std::to_string(s) + "]";
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The activation editor, one row of processes per cycle; ESC ends a row the editor would
// not end by itself.
void enterActivations(RunScript& s, const Rows& perCycle) {
    s.choose(0, 4);
    for (const std::vector<int>& row : perCycle) {
        for (int p : row) s.keys(std::to_string(p) + " Enter");
        // The editor ends a cycle by itself once min(quanta, 5) slots are filled, and an ESC sent
        // then would end the next cycle empty. With 3 quanta the row {1, 2} needs the ESC and {1,
        // 2, 3} does not; an empty row is just the ESC. The script's quanta must therefore be set
        // before this function is called.
        if (static_cast<int>(row.size()) < std::min(s.quanta, 5)) s.keys("Esc");
    }
}

// Both tables share one stray string, so a test that expects it empty checks the activations and
// the quanta together.
struct Outcome {
    Rows activations, quanta;
    std::string stray; // cells holding a value after an empty one
    bool closed;       // the editor has given the keyboard back to the main loop
};

// The state is taken once every message has had its time.
constexpr const char* settle = " wait 30000 state end.json";

// The function returns a value, so it can use only EXPECT; the ASSERT macros need a void function.
// If the run never reached the state command, the final state is read instead, so the caller still
// gets tables to compare.
Outcome outcome(const std::string& keys) {
    Scenario sc = runScenario(keys + settle);
    EXPECT_EQ(sc.result.status, 0) << keys << ": " << sc.result.message;
    const State& st = sc.states.count("end.json") ? sc.state("end.json") : sc.finalState;
    Outcome o;
    o.activations = rowsOf(st.model.activationTable, o.stray);
    o.quanta = rowsOf(st.model.quantumTable, o.stray);
    o.closed = st.menu.activeMenu == -1;
    return o;
}

// Activation digits run from 1 to 5. In the keys "Enter 0 6 9 Enter 4 Enter 5 Enter" the first
// Enter finds an empty slot and stays there, 0, 6 and 9 are refused, and the second Enter stays
// too. Slot 0 thus takes the 4 and slot 1 the 5, which ends the only cycle at 2 quanta.
TEST(ActivationEditor, SlotsFillFromSlotZeroAndCyclesEndAsTheKeysSay) {
    const struct {
        const char* name;
        int cycles, quanta;
        const char* keys;
        Rows expected;
        bool closed;
    } cases[] = {
        {"one slot per cycle ends at its Enter", 1, 1, "3 Enter", {{3}}, true},
        {"the cursor waits in the third slot", 1, 3, "2 Enter 3 Enter", {{2, 3}}, false},
        {"ESC there ends the cycle", 1, 3, "2 Enter 3 Enter Esc", {{2, 3}}, true},
        {"ESC keeps the digit typed", 1, 3, "4 Esc", {{4}}, true},
        {"Enter on an empty slot and refused digits", 1, 2, "Enter 0 6 9 Enter", {}, false},
        {"then digits in range", 1, 2, "Enter 0 6 9 Enter 4 Enter 5 Enter", {{4, 5}}, true},
        {"a refused key after a digit keeps the cell", 1, 2, "2 x Enter 3 Up Enter", {{2, 3}},
         true},
        {"the second digit replaces the first", 1, 1, "2 3 Enter", {{3}}, true},
        {"five slots at most", 1, 9, "1 Enter 2 Enter 3 Enter 4 Enter 5 Enter", {{1, 2, 3, 4, 5}},
         true},
        {"the same process twice, the base process too", 1, 3, "5 Enter 5 Enter 1 Enter",
         {{5, 5, 1}}, true},
        {"ESC on slot 0 leaves the cycle empty", 2, 3, "Esc 1 Enter Esc", {{}, {1}}, true},
        {"every cycle in turn", 3, 5,
         "5 Enter 5 Enter Esc 4 Esc 1 Enter 2 Enter 3 Enter 4 Enter 5 Enter",
         {{5, 5}, {4}, {1, 2, 3, 4, 5}}, true},
        {"the start-up slot is cleared", 1, 1, "Esc", {}, true},
    };
    for (const auto& c : cases) {
        RunScript s;
        s.setCycles(c.cycles).setQuanta(c.quanta).choose(0, 4).keys(c.keys);
        Outcome o = outcome(s.text);
        EXPECT_EQ(o.activations, c.expected) << c.name;
        EXPECT_EQ(o.stray, "") << c.name;
        EXPECT_EQ(o.closed, c.closed) << c.name;
    }
}

TEST(ActivationEditor, CyclesBeyondTheCountAreCleared) {
    RunScript s;
    // Three cycles are filled before the count drops to 1. A leftover 2 or 3 would appear as an
    // extra row in the result, because rowsOf reads the whole table and not just the cycles in
    // use.
    s.setCycles(3).activations({{1}, {2}, {3}}).setCycles(1).choose(0, 4).keys("4 Enter");
    Outcome o = outcome(s.text);
    EXPECT_EQ(o.activations, (Rows{{4}}));
    EXPECT_TRUE(o.closed);
}

// The quanta of a cycle must add up to the quanta per cycle, and the editor corrects them when the
// cycle ends. With 5 quanta and three slots, 1+1+1 is too few, so the last slot becomes 5-1-1 = 3.
// With 4+4+4 the sum is too large, so the first two slots become 1 and the last takes 5-2 = 3.
// After an early ESC the last slot reached takes the rest, so "1 Esc" with 3 quanta gives {3}.
TEST(QuantumEditor, QuantaAreEnteredAndCorrectedCycleByCycle) {
    const struct {
        const char* name;
        int cycles, quanta;
        Rows activations;
        const char* keys;
        Rows expected;
    } cases[] = {
        {"too few: the last slot takes the rest", 1, 3, {{1, 2}}, "1 Enter 1 Enter", {{1, 2}}},
        {"too many: one each, the last the rest", 1, 3, {{1, 2}}, "2 Enter 2 Enter", {{1, 2}}},
        {"exact: kept", 1, 3, {{1, 2}}, "1 Enter 2 Enter", {{1, 2}}},
        {"three slots, too many", 1, 5, {{1, 2, 3}}, "4 Enter 4 Enter 4 Enter", {{1, 1, 3}}},
        {"three slots, too few", 1, 5, {{1, 2, 3}}, "1 Enter 1 Enter 1 Enter", {{1, 1, 3}}},
        {"three slots, exact", 1, 5, {{1, 2, 3}}, "2 Enter 2 Enter 1 Enter", {{2, 2, 1}}},
        {"too many with as many slots as quanta", 1, 3, {{1, 2, 3}}, "2 Enter 2 Enter 2 Enter",
         {{1, 1, 1}}},
        {"ESC after the whole cycle's quanta", 1, 3, {{1, 2}}, "3 Esc", {{3}}},
        {"ESC leaves later slots without quanta", 1, 3, {{1, 2, 3}}, "1 Esc", {{3}}},
        {"ESC in slot 0 before any quanta", 1, 3, {{1, 2}}, "Esc", {{3}}},
        {"ESC in slot 0 of a later cycle", 2, 4, {{1}, {2, 3}}, "4 Enter Esc", {{4}, {4}}},
        {"a refused digit is not taken", 1, 2, {{1}}, "3 Enter 2 Enter", {{2}}},
        {"a refused key after a digit keeps the cell", 1, 3, {{1, 2}}, "2 x Enter 1 Enter",
         {{2, 1}}},
        {"Enter on a slot without quanta", 1, 2, {{1, 2}}, "Enter 1 Enter 1 Enter", {{1, 1}}},
        {"two cycles", 2, 3, {{1, 2}, {3}}, "1 Enter 2 Enter 2 Enter", {{1, 2}, {3}}},
        {"one quantum per cycle takes only 1", 1, 1, {{4}}, "2 Enter 1 Enter", {{1}}},
    };
    for (const auto& c : cases) {
        RunScript s;
        s.setCycles(c.cycles).setQuanta(c.quanta);
        // The activations go in after setQuanta, because enterActivations decides from the
        // script's quanta whether a row needs an ESC. They must also be there before the quantum
        // editor opens, since it asks for quanta only in activated slots.
        enterActivations(s, c.activations);
        s.choose(0, 5).keys(c.keys);
        Outcome o = outcome(s.text);
        // The quantum editor must leave the activations as they were, even for slots that end up
        // without quanta.
        EXPECT_EQ(o.activations, c.activations) << c.name;
        EXPECT_EQ(o.quanta, c.expected) << c.name;
        EXPECT_EQ(o.stray, "") << c.name;
        EXPECT_TRUE(o.closed) << c.name;
    }
}

// The editor still asks for quanta in all five activated slots, hence five Enters even when fewer
// can receive any. With 3 quanta, five ones add up to 5, which is too many, so slots 0 to 2 get 1
// each and slots 3 and 4 get 0.
TEST(QuantumEditor, MoreSlotsThanQuantaGiveOneQuantumToEachOfTheFirst) {
    // The activations were entered with 5 quanta per cycle, then the count was lowered.
    const struct {
        int quanta;
        const char* keys;
        Rows expected;
    } cases[] = {
        {3, "1 Enter 1 Enter 1 Enter 1 Enter 1 Enter", {{1, 1, 1}}},
        {3, "3 Enter 3 Enter 3 Enter 3 Enter 3 Enter", {{1, 1, 1}}},
        {4, "1 Enter 1 Enter 1 Enter 1 Enter 1 Enter", {{1, 1, 1, 1}}},
        {1, "1 Enter 1 Enter 1 Enter 1 Enter 1 Enter", {{1}}},
        {2, "2 Enter 1 Enter Esc", {{1, 1}}},
    };
    for (const auto& c : cases) {
        RunScript s;
        // The quanta have to be 5 while the activations are entered, as a cycle takes no more
        // slots than quanta. Lowering the count afterwards leaves the five activations in place.
        s.setQuanta(5).activations({{1, 2, 3, 4, 5}}).setQuanta(c.quanta);
        s.choose(0, 5).keys(c.keys);
        Outcome o = outcome(s.text);
        EXPECT_EQ(o.quanta, c.expected) << c.keys << " with " << c.quanta;
        EXPECT_EQ(o.stray, "") << c.keys << " with " << c.quanta;
        EXPECT_TRUE(o.closed);
    }
}

TEST(QuantumEditor, ACycleWithoutProcessesLeavesNoQuanta) {
    RunScript s;
    s.setCycles(2).setQuanta(2).activations({{1, 2}, {3, 4}}).quantumTable({{1, 1}, {1, 1}});
    // With 2 quanta, cycle 0 ends by itself at its second Enter, so the ESC ends cycle 1 while it
    // is empty. The quantum editor then refuses the table, and the quanta entered earlier for both
    // cycles must be gone.
    s.choose(0, 4).keys("1 Enter 2 Enter Esc").choose(0, 5).keys("1 Enter");
    Outcome o = outcome(s.text);
    EXPECT_EQ(o.activations, (Rows{{1, 2}}));
    EXPECT_EQ(o.quanta, Rows{});
    EXPECT_TRUE(o.closed);
}

TEST(QuantumEditor, CyclesBeyondTheCountAreCleared) {
    RunScript s;
    s.setCycles(3).activations({{1}, {2}, {3}}).quantumTable({{1}, {1}, {1}});
    // All three cycles held a quantum before the count was lowered, so a cell left in cycle 1 or 2
    // would show as an extra row.
    s.setCycles(1).choose(0, 5).keys("1 Enter");
    Outcome o = outcome(s.text);
    EXPECT_EQ(o.quanta, (Rows{{1}}));
}

// Whatever the keys, the editors leave tables the Run can follow: in every cycle below
// the count the slots with quanta hold processes and add up to the quanta per cycle, and
// no cell outside the edited cycles holds anything.
TEST(Editors, AnyKeysLeaveUsableTables) {
    const char* const keyPool[] = {"0", "1", "2", "3", "4", "5", "6", "9", "Enter", "Enter",
                                   "Enter", "Esc", "x", "Up", "Space"};
    // The seed is fixed and pick() uses a plain remainder instead of a standard distribution,
    // whose results may differ between libraries. Each round therefore repeats exactly, but
    // adding, removing or reordering a pick changes every round after it.
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 40; ++round) {
        const int cycles = 1 + pick(5);
        // Keeps cycles * quanta within 15 and quanta within 9: 1 cycle allows up to 9, 2 cycles up
        // to 7, and 5 cycles up to 3.
        const int quanta = 1 + pick(15 / cycles > 9 ? 9 : 15 / cycles);
        RunScript s;
        // Quanta go down to 1 first, so that any cycle count up to 5 fits the limit of 15 before
        // the real quanta are set.
        s.setQuanta(1).setCycles(cycles).setQuanta(quanta).choose(0, 4);
        std::string keys;
        for (int k = pick(30); k > 0; --k) keys += std::string(keyPool[pick(15)]) + " ";
        // One ESC ends one cycle, so five are enough to close the editor for up to 5 cycles,
        // wherever the random keys left it.
        s.keys(keys + "Esc Esc Esc Esc Esc");
        int lowered = quanta;
        // About a third of the rounds lower the quanta between the two editors, which can leave
        // cycles with more activated slots than quanta. The test for quanta above 1 also keeps
        // pick() from dividing by zero.
        if (pick(3) == 0 && quanta > 1) {
            lowered = 1 + pick(quanta - 1);
            s.setQuanta(lowered);
        }
        keys.clear();
        for (int k = pick(30); k > 0; --k) keys += std::string(keyPool[pick(15)]) + " ";
        s.choose(0, 5).keys(keys + "Esc Esc Esc Esc Esc");

        const std::string what = "round " + std::to_string(round) + ": " + s.text;
        Scenario sc = runScenario(s.text + settle);
        ASSERT_EQ(sc.result.status, 0) << what << sc.result.message;
        const SchedulerModel& m = sc.state("end.json").model;
        ASSERT_EQ(m.cycleCount, cycles) << what;
        ASSERT_EQ(m.quantaPerCycle, lowered) << what;
        bool emptyCycle = false;
        // Slots fill from slot 0, so a zero there means that the whole cycle has no process.
        for (int c = 0; c < cycles; ++c) emptyCycle = emptyCycle || m.activationTable[c][0] == 0;
        for (int c = 0; c < TableCycles; ++c) {
            int sum = 0;
            for (int slot = 0; slot < TableSlots; ++slot) {
                const int a = m.activationTable[c][slot], q = m.quantumTable[c][slot];
                EXPECT_TRUE(a >= 0 && a <= 5) << what << " activation " << c << "," << slot;
                EXPECT_TRUE(q >= 0 && q <= 9) << what << " quanta " << c << "," << slot;
                if (c >= cycles) {
                    // The bitwise or is 0 only when both cells are 0, so one check covers both
                    // tables.
                    EXPECT_EQ(a | q, 0) << what << " cell " << c << "," << slot;
                }
                if (q != 0) {
                    EXPECT_NE(a, 0) << what << " quanta without process " << c;
                }
                sum += q;
            }
            // The sums hold only if every cycle has a process. Otherwise the quantum editor
            // refuses the table, and the check below expects no quanta at all.
            if (c < cycles && !emptyCycle) {
                EXPECT_EQ(sum, lowered) << what << " cycle " << c;
            }
        }
        if (emptyCycle) {
            for (int c = 0; c < TableCycles; ++c)
                for (int slot = 0; slot < TableSlots; ++slot)
                    EXPECT_EQ(m.quantumTable[c][slot], 0) << what;
        }
        // Processes are numbered from 1. Digits typed into the editors must not change the state
        // of any process.
        for (int p = 1; p <= ProcessCount; ++p) EXPECT_EQ(m.sleeping[p], 0) << what;
    }
}

// Configuration first; the editor's own keys come at 3 s, when every earlier dialog has
// long closed, so the shots can be timed from there.
constexpr int EditorStart = 3000;

// A wait counts from the command before it, so this pauses the script at the place where it is
// added.
std::string at(int ms) { return "wait " + std::to_string(ms); }

// Cycle c stands at y = 60 + 20 * c and slot n at x = 220 + 20 * n. After the first Enter the
// cursor waits at 240 in row 60, and after the ESC at 220 in row 80. The shots come in pairs 100
// ms apart because waiting() needs both.
TEST(ActivationEditor, ScreenShowsTheCycleBeingEntered) {
    RunScript s;
    s.setCycles(2).setQuanta(2).keys(at(EditorStart)).choose(0, 4);
    s.keys("1 wait 50 shot digit.png Enter wait 100 shot a.png wait 100 shot b.png");
    s.keys("Esc wait 1000 shot c.png wait 100 shot d.png");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    const Screen& first = sc.shot("a.png");
    EXPECT_TRUE(panelText(first, 20, 20, "ACTIVARE PROCESE SINCRONE"));
    EXPECT_TRUE(panelText(first, 20, 40, "Ciclul curent          Procese activate"));
    EXPECT_TRUE(panelText(first, 20, 200, "ENTER pentru urmatorul proces"));
    EXPECT_TRUE(panelText(first, 20, 220, "ESC pentru urmatorul ciclu"));
    EXPECT_TRUE(panelText(first, 50, 60, "0"));
    EXPECT_EQ(fieldShows(sc.shot("digit.png"), 220, 60), '1');
    EXPECT_EQ(fieldShows(first, 220, 60), '1');
    EXPECT_TRUE(waiting(first, sc.shot("b.png"), 240, 60));
    EXPECT_TRUE(panelFilled(first, 3, 70, 522, 190)) << "no second cycle yet";

    const Screen& second = sc.shot("c.png");
    EXPECT_TRUE(panelText(second, 50, 80, "1"));
    EXPECT_TRUE(waiting(second, sc.shot("d.png"), 220, 80));
    EXPECT_EQ(fieldShows(second, 220, 60), '1') << "the first cycle stays on screen";
}

// The activations start at x = 170 and the quanta fields at x = 340, both 20 apart per slot. Cycle
// 0 has two processes, so columns 210 to 330 must stay empty, and after "2 Enter" the cursor moves
// from 340 to 360.
TEST(QuantumEditor, ScreenShowsTheActivationsBesideTheQuanta) {
    RunScript s;
    s.setCycles(2).setQuanta(3).activations({{1, 2}, {5}}).keys(at(EditorStart)).choose(0, 5);
    s.keys("wait 50 shot a.png wait 100 shot b.png");
    s.keys("2 Enter wait 100 shot c.png wait 100 shot d.png");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    const Screen& first = sc.shot("a.png");
    EXPECT_TRUE(panelText(first, 20, 20, "ACTIVARE PROCESE SINCRONE"));
    EXPECT_TRUE(panelText(first, 20, 40, "Ciclul curent    Procese activate     Numar de cuante"));
    EXPECT_TRUE(panelText(first, 20, 200, "ENTER pentru urmatorul proces"));
    EXPECT_TRUE(panelText(first, 20, 220, "ESC pentru urmatorul ciclu"));
    EXPECT_TRUE(panelText(first, 50, 60, "0"));
    EXPECT_TRUE(panelText(first, 170, 60, "1"));
    EXPECT_TRUE(panelText(first, 190, 60, "2"));
    EXPECT_TRUE(panelFilled(first, 210, 60, 330, 70)) << "only the activated slots are shown";
    EXPECT_TRUE(waiting(first, sc.shot("b.png"), 340, 60));
    EXPECT_TRUE(panelFilled(first, 3, 70, 522, 190)) << "the next cycle comes later";

    const Screen& later = sc.shot("c.png");
    EXPECT_EQ(fieldShows(later, 340, 60), '2');
    EXPECT_TRUE(waiting(later, sc.shot("d.png"), 360, 60));
}

TEST(QuantumEditor, CorrectionMessagesStand2000MsAndTheTypedQuantaStay) {
    const struct {
        const char* name;
        int quantaWhenActivated, quanta;
        Rows activations;
        const char* keys;
        const char* message; // nullptr: none
        std::vector<char> shown; // the quanta fields of cycle 0 after the message
        // What the table holds for cycle 0 afterwards. It can differ from the digits on screen: 1
        // and 1 stay visible while the cells hold 1 and 2.
        std::vector<int> corrected;
    } cases[] = {
        {"too few", 3, 3, {{1, 2}, {3}}, "1 Enter 1 Enter", "Eroare de initializare ! (-)",
         {'1', '1'}, {1, 2}},
        {"too many", 3, 3, {{1, 2}, {3}}, "2 Enter 2 Enter", "Eroare de initializare ! (+)",
         {'2', '2'}, {1, 2}},
        {"exact", 3, 3, {{1, 2}, {3}}, "1 Enter 2 Enter", nullptr, {'1', '2'}, {1, 2}},
        {"three slots, too many", 5, 5, {{1, 2, 3}, {4}}, "4 Enter 4 Enter 4 Enter",
         "Eroare de initializare ! (+)", {'4', '4', '4'}, {1, 1, 3}},
        {"ESC before any quanta", 3, 3, {{1, 2}, {3}}, "Esc", "Eroare de initializare ! (-)",
         {}, {3}},
        {"ESC after all the quanta", 3, 3, {{1, 2}, {3}}, "3 Esc", nullptr, {'3'}, {3}},
        {"more slots than quanta", 5, 3, {{1, 2, 3, 4, 5}, {1}},
         "3 Enter 1 Enter 1 Enter 1 Enter 1 Enter", "Eroare de initializare ! (+)",
         {'3', '1', '1', '1', '1'}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        RunScript s;
        enterActivations(s.setCycles(2).setQuanta(c.quantaWhenActivated), c.activations);
        // The activations are already in at the higher count, so lowering it here gives the case
        // with more slots than quanta.
        if (c.quanta != c.quantaWhenActivated) s.setQuanta(c.quanta);
        s.keys(at(EditorStart)).choose(0, 5).keys(c.keys);
        // The shots fall 1000 and 2500 ms after the last key, on either side of the moment when a
        // 2000 ms message goes away.
        s.keys("wait 1000 shot during.png wait 1500 shot after.png state s.json");
        Scenario sc = runScenario(s.text);
        ASSERT_EQ(sc.result.status, 0) << c.name << ": " << sc.result.message;

        const Screen& during = sc.shot("during.png");
        const Screen& after = sc.shot("after.png");
        if (c.message) {
            EXPECT_TRUE(panelText(during, 50, 250, c.message)) << c.name;
        } else {
            EXPECT_TRUE(panelFilled(during, 50, 250, 280, 280)) << c.name;
        }
        EXPECT_TRUE(panelFilled(after, 50, 250, 280, 280)) << c.name;
        for (std::size_t slot = 0; slot < c.shown.size(); ++slot)
            EXPECT_EQ(fieldShows(after, 340 + 20 * static_cast<int>(slot), 60), c.shown[slot])
                << c.name << ", slot " << slot;
        // The second cycle is not filled in, so the editor is still open here. The state read
        // below shows that cycle 0 is corrected when it ends, not when the editor closes.
        EXPECT_TRUE(panelText(after, 50, 80, "1")) << c.name << ": on to the next cycle";

        const std::int16_t* row = sc.state("s.json").model.quantumTable[0];
        EXPECT_EQ(std::vector<int>(row, row + c.corrected.size()), c.corrected) << c.name;
        // Slots beyond the corrected ones must be 0, including those where a digit was typed: 3,
        // 1, 1, 1, 1 with 3 quanta leaves slots 3 and 4 empty.
        for (std::size_t slot = c.corrected.size(); slot < TableSlots; ++slot)
            EXPECT_EQ(row[slot], 0) << c.name << ", slot " << slot;
    }
}

TEST(QuantumEditor, ACycleWithoutProcessesIsRefusedWithAMessage) {
    RunScript s;
    s.setCycles(2).activations({{1}, {}}).keys(at(EditorStart)).choose(0, 5);
    s.keys("wait 1000 shot during.png wait 1500 shot after.png");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    const Screen& during = sc.shot("during.png");
    EXPECT_TRUE(panelText(during, 50, 200, "Exista un ciclu fara procese active !"));
    // The refusal comes before the editor draws its title or any cycle, so only the message stands
    // in the panel, and the area is blue again once it has gone.
    EXPECT_TRUE(panelFilled(during, 3, 3, 522, 190)) << "no title, no rows";
    EXPECT_TRUE(isFilled(sc.shot("after.png"), 50, 100, 600, 400, Blue));
}

TEST(Editors, ARefusedKeyBlanksTheFieldButTheCellKeepsTheDigit) {
    // The activation editor takes 1..5, the quantum editor 1..quantaPerCycle (here 2).
    const struct {
        const char* name;
        int row, fieldX;
        const char* keys;
        std::vector<int> activations, quanta;
    } cases[] = {
        {"activations, a letter after a digit", 4, 220, "2 x", {2}, {}},
        {"activations, 6", 4, 220, "6", {}, {}},
        {"activations, 0", 4, 220, "0", {}, {}},
        {"quanta, a letter after a digit", 5, 340, "1 x", {1, 2}, {1}},
        {"quanta, above the quanta per cycle", 5, 340, "3", {1, 2}, {}},
    };
    for (const auto& c : cases) {
        RunScript s;
        // The row {1, 2} is there before the editor opens. The activation cases expect only what
        // is typed now, so they also show that the old row is cleared on entry.
        s.setQuanta(2).activations({{1, 2}}).keys(at(EditorStart)).choose(0, c.row).keys(c.keys);
        std::string shots;
        // Eight shots over 800 ms span more than two blinks of 300 ms, so some must catch the
        // cursor. Without that check a field that stays blank would pass.
        for (int i = 0; i < 8; ++i) shots += " wait 100 shot k" + std::to_string(i) + ".png";
        s.keys(shots + " Enter wait 1000 state s.json");
        Scenario sc = runScenario(s.text);
        ASSERT_EQ(sc.result.status, 0) << c.name << ": " << sc.result.message;
        std::string seen;
        for (const auto& [name, screen] : sc.shots) seen += fieldShows(screen, c.fieldX, 60);
        EXPECT_EQ(seen.find_first_not_of("_ "), std::string::npos) << c.name << ": " << seen;
        EXPECT_NE(seen.find('_'), std::string::npos) << c.name << ": " << seen;

        const SchedulerModel& m = sc.state("s.json").model;
        // Only the table being edited is compared, so the other list of each case is not read. The
        // state is taken before the cycle is complete, which is why the quanta {1} appear without
        // a correction.
        const std::int16_t* row = c.row == 4 ? m.activationTable[0] : m.quantumTable[0];
        const std::vector<int>& expected = c.row == 4 ? c.activations : c.quanta;
        std::vector<int> cells;
        for (int slot = 0; slot < TableSlots && row[slot] != 0; ++slot) cells.push_back(row[slot]);
        EXPECT_EQ(cells, expected) << c.name;
    }
}

} // namespace
} // namespace tempora::test
