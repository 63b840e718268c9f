// The activation-table and quantum-table editors as the user fills them in: which cells
// take which digits, when a cycle ends, the corrections of the quanta, and that no key
// sequence leaves the tables in a state the Run cannot use.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "run_scripts.h"
#include "support/scenario.h"

namespace tempora::test {
namespace {

using Rows = std::vector<std::vector<int>>; // the filled slots of each cycle, cycle 0 first

// The table as rows of its leading non-zero cells; every cell after them must be 0.
Rows rowsOf(const std::int16_t (&table)[TableCycles][TableSlots], std::string& stray) {
    Rows rows;
    for (int c = 0; c < TableCycles; ++c) {
        std::vector<int> row;
        int s = 0;
        // The index carries on into the next loop, so the row ends at the first 0 and a value
        // found later counts as stray. Cells 2, 0, 3 in cycle 1 give the row {2} and the text "
        // [1][2]".
        for (; s < TableSlots && table[c][s] != 0; ++s) row.push_back(table[c][s]);
        for (; s < TableSlots; ++s)
            if (table[c][s] != 0) stray += " [" + std::to_string(c) + "][" + std::to_string(s) + "]";
        // Empty cycles are kept here so that a row's index stays its cycle number; just the empty
        // rows at the end are dropped below. A table with processes in cycle 1 alone gives {{},
        // {1}}, and a table of zeros gives no rows, which is why expected values can leave out
        // trailing empty cycles.
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// What one script leaves behind, in the form the cases below compare. Both tables add to the same
// stray text, so its cell positions do not tell which table they came from.
struct Outcome {
    Rows activations, quanta;
    std::string stray; // cells holding a value after an empty one
    bool closed;       // the editor has given the keyboard back to the main loop
};

// The state is taken once every message has had its time.
constexpr const char* settle = " wait 30000 state end.json";

// Runs the keys and reads the tables after the settling wait. The status check is an EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value; the caller's loop goes
// on with its next case after a failure.
Outcome outcome(const std::string& keys) {
    Scenario sc = runScenario(keys + settle);
    EXPECT_EQ(sc.result.status, 0) << keys << ": " << sc.result.message;
    // A script that stops early may not have reached its state command, so the final state stands
    // in for the missing snapshot.
    const State& st = sc.states.count("end.json") ? sc.state("end.json") : sc.finalState;
    Outcome o;
    o.activations = rowsOf(st.model.activationTable, o.stray);
    o.quanta = rowsOf(st.model.quantumTable, o.stray);
    o.closed = st.menu.activeMenu == -1;
    return o;
}

// Digits 1 to 5 are taken, and a cycle ends by itself once min(quanta, 5) slots are filled,
// otherwise at ESC. With 3 quanta, "2 Enter 3 Enter" fills two slots and the editor still waits in
// the third, hence closed is false there.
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
        {"every cycle in turn", 3, 5, "5 Enter 5 Enter Esc 4 Esc 1 Enter 2 Enter 3 Enter 4 Enter 5 Enter",
         {{5, 5}, {4}, {1, 2, 3, 4, 5}}, true},
        {"the start-up slot is cleared", 1, 1, "Esc", {}, true},
    };
    for (const auto& c : cases) {
        RunScript s;
        // The raw keys are typed after row 4 opens the editor, instead of using activations(),
        // because refused keys and early ESC are what is tested. The largest product of cycles and
        // quanta here is 15, which is not cut.
        s.setCycles(c.cycles).setQuanta(c.quanta).choose(0, 4).keys(c.keys);
        Outcome o = outcome(s.text);
        EXPECT_EQ(o.activations, c.expected) << c.name;
        EXPECT_EQ(o.stray, "") << c.name;
        EXPECT_EQ(o.closed, c.closed) << c.name;
    }
}

// With the count back at 1, one Enter ends the editor. A leftover 2 or 3 in the later cycles would
// show up as an extra row, so comparing with {{4}} also proves they were cleared.
TEST(ActivationEditor, CyclesBeyondTheCountAreCleared) {
    RunScript s;
    s.setCycles(3).activations({{1}, {2}, {3}}).setCycles(1).choose(0, 4).keys("4 Enter");
    Outcome o = outcome(s.text);
    EXPECT_EQ(o.activations, (Rows{{4}}));
    EXPECT_TRUE(o.closed);
}

// When a cycle ends with the wrong sum, a total that is too small is made up in the last slot
// reached, and one that is too large becomes 1 per slot with the rest in the last. For 5 quanta in
// three slots, 4+4+4 becomes 1, 1, 5-2=3; for 3 quanta, "1 Esc" turns slot 0 into 3.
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
    };
    for (const auto& c : cases) {
        RunScript s;
        s.setCycles(c.cycles).setQuanta(c.quanta);
        s.choose(0, 4);
        for (const std::vector<int>& row : c.activations) {
            for (int p : row) s.keys(std::to_string(p) + " Enter");
            // A full row closes its cycle at the last Enter, so ESC is sent for shorter rows only.
            // With 3 quanta, {1, 2} needs it and {1, 2, 3} does not; a surplus ESC would leave the
            // next cycle empty.
            if (static_cast<int>(row.size()) < std::min(c.quanta, 5)) s.keys("Esc");
        }
        s.choose(0, 5).keys(c.keys);
        Outcome o = outcome(s.text);
        // Entering quanta must leave the activations as they were typed.
        EXPECT_EQ(o.activations, c.activations) << c.name;
        EXPECT_EQ(o.quanta, c.expected) << c.name;
        EXPECT_EQ(o.stray, "") << c.name;
        EXPECT_TRUE(o.closed) << c.name;
    }
}

TEST(QuantumEditor, MoreSlotsThanQuantaGiveOneQuantumToEachOfTheFirst) {
    // The activations were entered with 5 quanta per cycle, then the count was lowered.
    const struct {
        // The lowered count, in force when the quantum editor opens on five filled slots.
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
        // The count must be 5 while the activations are typed, or the editor would end the cycle
        // before its fifth slot.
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
    // Two Enters fill cycle 0 and ESC leaves cycle 1 empty, replacing the complete schedule set up
    // above.
    s.choose(0, 4).keys("1 Enter 2 Enter Esc").choose(0, 5).keys("1 Enter");
    Outcome o = outcome(s.text);
    EXPECT_EQ(o.activations, (Rows{{1, 2}}));
    // Cycle 0 has processes, yet its quanta must go too: one empty cycle below the count clears
    // the whole quantum table.
    EXPECT_EQ(o.quanta, Rows{});
    EXPECT_TRUE(o.closed);
}

TEST(QuantumEditor, CyclesBeyondTheCountAreCleared) {
    RunScript s;
    s.setCycles(3).activations({{1}, {2}, {3}}).quantumTable({{1}, {1}, {1}});
    s.setCycles(1).choose(0, 5).keys("1 Enter");
    Outcome o = outcome(s.text);
    EXPECT_EQ(o.quanta, (Rows{{1}}));
}

// Whatever the keys, the editors leave tables the Run can follow: in every cycle below
// the count the slots with quanta hold processes and add up to the quanta per cycle, and
// no cell outside the edited cycles holds anything.
TEST(Editors, AnyKeysLeaveUsableTables) {
    // Enter stands three times so that cells are completed more often. The picks below use 15, the
    // number of entries, and must change with it.
    const char* const keyPool[] = {"0", "1", "2", "3", "4", "5", "6", "9", "Enter", "Enter",
                                   "Enter", "Esc", "x", "Up", "Space"};
    // The fixed seed repeats the same 40 rounds on each run, and a plain remainder is used because
    // the standard fixes the output of mt19937 but not that of its distributions.
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 40; ++round) {
        const int cycles = 1 + pick(5);
        // Keeps the product at 15 or below and the quanta at 9 or below, so neither typed count is
        // cut. One cycle allows 1 to 9 quanta, four cycles allow 15/4 = 3 at most.
        const int quanta = 1 + pick(15 / cycles > 9 ? 9 : 15 / cycles);
        RunScript s;
        s.setQuanta(1).setCycles(cycles).setQuanta(quanta).choose(0, 4);
        std::string keys;
        for (int k = pick(30); k > 0; --k) keys += std::string(keyPool[pick(15)]) + " ";
        // There are at most five cycles and each ESC ends one, so five of them close the editor
        // wherever the random keys stopped.
        s.keys(keys + "Esc Esc Esc Esc Esc");
        int lowered = quanta;
        // About a third of the rounds lower the count between the two editors, which can leave
        // more filled slots than quanta. The test for quanta > 1 also keeps pick() from dividing
        // by 0.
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
        // The checks below measure the tables against these two counts, so a mismatch ends the
        // test here.
        ASSERT_EQ(m.cycleCount, cycles) << what;
        ASSERT_EQ(m.quantaPerCycle, lowered) << what;
        bool emptyCycle = false;
        // Slots fill from slot 0, so a 0 there means the cycle has no process.
        for (int c = 0; c < cycles; ++c) emptyCycle = emptyCycle || m.activationTable[c][0] == 0;
        for (int c = 0; c < TableCycles; ++c) {
            int sum = 0;
            for (int slot = 0; slot < TableSlots; ++slot) {
                const int a = m.activationTable[c][slot], q = m.quantumTable[c][slot];
                EXPECT_TRUE(a >= 0 && a <= 5) << what << " activation " << c << "," << slot;
                EXPECT_TRUE(q >= 0 && q <= 9) << what << " quanta " << c << "," << slot;
                if (c >= cycles) {
                    // The bitwise or is 0 only when both cells are 0.
                    EXPECT_EQ(a | q, 0) << what << " cell " << c << "," << slot;
                }
                // Only this direction is a rule: a process without quanta is allowed, as after an
                // early ESC or a lowered count.
                if (q != 0) {
                    EXPECT_NE(a, 0) << what << " quanta without process " << c;
                }
                sum += q;
            }
            if (c < cycles && !emptyCycle) {
                EXPECT_EQ(sum, lowered) << what << " cycle " << c;
            }
        }
        // With an empty cycle the sums were not checked above; the quantum table must then be 0
        // throughout.
        if (emptyCycle) {
            for (int c = 0; c < TableCycles; ++c)
                for (int slot = 0; slot < TableSlots; ++slot)
                    EXPECT_EQ(m.quantumTable[c][slot], 0) << what;
        }
        // Keys typed after an editor has closed reach the main loop, and they must not have put a
        // process to sleep.
        for (int p = 1; p <= ProcessCount; ++p) EXPECT_EQ(m.sleeping[p], 0) << what;
    }
}

} // namespace
} // namespace tempora::test
