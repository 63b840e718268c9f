// Which process runs each quantum and where the others stand, quantum by quantum, for
// schedules configured through the menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_scripts.h"
#include "script_driver.h"
#include "support/scenario.h"

namespace tempora::test {
namespace {

using Lists = std::vector<std::vector<int>>;

struct StepCase {
    const char* name;
    void (*configure)(RunScript&);
    std::string runs; // the running process after each quantum ('0' is process 10)
    Lists syncReady;  // after each quantum; empty: not looked at
    Lists queue0;
    Lists queue1;
    std::vector<int> cycle; // cycle of each quantum; empty: all in cycle 0
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

void startUp(RunScript&) {}

void oneCycleOfThreeSlots(RunScript& s) {
    s.setQuanta(4).activations({{2, 5, 3}}).quantumTable({{1, 2, 1}});
    s.sleepAll({6, 8, 10}).priority(9, 1);
}

void baseSlotBothQueuesEmpty(RunScript& s) {
    s.schedule(1, 3, 5).sleepAll({6, 7, 8, 9, 10});
}

void baseSlotOnlyLevelOne(RunScript& s) {
    s.schedule(1, 3, 5).sleepAll({6, 7, 9, 10}).priority(8, 1);
}

void baseSlotTwoLevels(RunScript& s) {
    s.schedule(1, 4, 5).sleepAll({7, 9}).priority(10, 1);
}

void sleepingProcessSlot(RunScript& s) {
    s.setQuanta(3).activations({{2, 5}}).quantumTable({{2, 1}}).sleep(2);
}

void processTenTakesItsTurn(RunScript& s) {
    s.schedule(1, 4, 5).sleepAll({6, 7});
}

void sameProcessTwice(RunScript& s) {
    s.setQuanta(2).activations({{4, 4}}).quantumTable({{1, 1}});
}

void twoCycles(RunScript& s) {
    s.setCycles(2).activations({{2}, {3}}).quantumTable({{1}, {1}});
}

// The activation table entered again with one process fewer: its second slot still has
// a quantum but no process any more.
void slotWithoutProcess(RunScript& s) {
    s.setQuanta(2).activations({{3, 4}}).quantumTable({{1, 1}}).activations({{3}});
}

// Five slots adding up to 6 quanta, then 7 quanta per cycle: the fifth slot ends before
// the cycle does.
void slotsUsedUpBeforeCycleEnd(RunScript& s) {
    s.setQuanta(6).activations({{1, 2, 3, 4, 2}}).quantumTable({{1, 1, 1, 1, 2}}).setQuanta(7);
}

const StepCase stepCases[] = {
    {"StartUpConfiguration", startUp, "6", {{1, 2, 3, 4, 5}}, {{7, 8, 9, 10}}, {{}}, {}},
    {"OneCycleOfThreeSlots",
     oneCycleOfThreeSlots,
     "2773",
     {{1, 3, 4, 5}, {1, 3, 4, 5, 2}, {1, 3, 4, 5, 2}, {1, 4, 5, 2}},
     {{7}, {}, {}, {7}},
     {{9}, {9}, {9}, {9}},
     {}},
    {"BaseSlotBothQueuesEmpty", baseSlotBothQueuesEmpty, "555", {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
     {{}, {}, {}}, {{}, {}, {}}, {}},
    {"BaseSlotOnlyLevelOne", baseSlotOnlyLevelOne, "888", {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
     {{}, {}, {}}, {{}, {}, {}}, {}},
    {"BaseSlotServesLevelZeroInTurn", baseSlotTwoLevels, "6868", {}, {{8}, {6}, {8}, {6}},
     {{10}, {10}, {10}, {10}}, {}},
    {"SleepingProcessStandsDownForTheBase",
     sleepingProcessSlot,
     "556",
     {{1, 3, 4}, {1, 3, 4}, {1, 3, 4, 5}},
     {{6, 7, 8, 9, 10}, {6, 7, 8, 9, 10}, {7, 8, 9, 10}},
     {},
     {}},
    {"ProcessTenBackAtTheTail", processTenTakesItsTurn, "8908", {}, {{9, 10}, {10, 8}, {8, 9}, {9, 10}}, {},
     {}},
    {"SameProcessInTwoSlots", sameProcessTwice, "44", {{1, 2, 3, 5}, {1, 2, 3, 5}}, {}, {}, {}},
    {"TwoCycles", twoCycles, "23", {{1, 3, 4, 5}, {1, 4, 5, 2}}, {}, {}, {0, 1}},
    {"BaseStandsInForSlotWithoutProcess",
     slotWithoutProcess,
     "35",
     {{1, 2, 4, 5}, {1, 2, 4, 3}},
     {{6, 7, 8, 9, 10}, {6, 7, 8, 9, 10}},
     {},
     {}},
    {"NoSlotStartsPastTheLastOfTheRow", slotsUsedUpBeforeCycleEnd, "12342222", {}, {}, {}, {}},
};

class QuantumStep : public testing::TestWithParam<StepCase> {};

TEST_P(QuantumStep, RunsAndListsQuantumByQuantum) {
    const StepCase& c = GetParam();
    RunScript s;
    c.configure(s);
    s.openRun().stepQuanta(static_cast<int>(c.runs.size()));
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    ASSERT_EQ(sc.quanta.size(), c.runs.size());
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
        SCOPED_TRACE("quantum " + std::to_string(i));
        const SchedulerModel& m = sc.state(RunScript::stateName(static_cast<int>(i))).model;
        EXPECT_EQ(sc.quanta[i].runningProcess, c.runs[i]);
        EXPECT_EQ(m.runningProcess, c.runs[i]);
        EXPECT_EQ(sc.quanta[i].cycle, c.cycle.empty() ? 0 : c.cycle[i]);
        if (!c.syncReady.empty()) {
            EXPECT_EQ(processes(m.syncReadyList), c.syncReady[i]);
        }
        if (!c.queue0.empty()) {
            EXPECT_EQ(processes(m.asyncQueue0), c.queue0[i]);
            EXPECT_EQ(m.asyncQueue0Count, static_cast<int>(c.queue0[i].size()));
        }
        if (!c.queue1.empty()) {
            EXPECT_EQ(processes(m.asyncQueue1), c.queue1[i]);
            EXPECT_EQ(m.asyncQueue1Count, static_cast<int>(c.queue1[i].size()));
        }
        EXPECT_EQ(m.primitiveCode[0], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Schedules, QuantumStep, testing::ValuesIn(stepCases),
                         [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// The slot past the last one of its row is never started: the counters show the row used
// up and the cycle going on with the process last chosen.
TEST(QuantumStepCounters, RowUsedUpLeavesSlotIndexAtFive) {
    RunScript s;
    slotsUsedUpBeforeCycleEnd(s);
    s.openRun().stepQuanta(8);
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    const SchedulerModel& m = sc.state(RunScript::stateName(7)).model;
    EXPECT_EQ(m.slotIndex, 5);
    EXPECT_EQ(m.nextSwitchAt, 6);
    EXPECT_EQ(m.quantumInCycle, 8);
}

// A body's request to hand the processor to another process, left in the hook cells while
// the first quantum of a slot of process 2 ends: the next step honours it and clears it, and
// process 3 keeps the processor until the next slot starts. No body asks for anything yet,
// so the trace observer, called right after the quantum, stands in for one.
TEST(BodyRequest, SwitchToTargetUntilTheNextSlot) {
    RunScript s;
    s.setQuanta(4).activations({{2, 4}}).quantumTable({{3, 1}});
    s.openRun().keys("Space Space Space Space");

    std::string runs;
    std::vector<std::vector<int>> ready;
    std::vector<int> requestSeen;
    ScriptOptions options;
    options.writeFiles = false;
    ScriptHooks hooks;
    hooks.onQuantum = [&](std::uint64_t) {
        requestSeen.push_back(model.primitiveCode[0]);
        runs += model.runningProcess;
        ready.push_back(processes(model.syncReadyList));
        if (runs.size() == 1) {
            model.primitiveCode[0] = 1;
            model.primitiveTarget = '3';
        }
    };
    ScriptResult r = runScript(s.text, options, hooks);
    ASSERT_EQ(r.status, 0) << r.message;

    EXPECT_EQ(runs, "2334");
    EXPECT_EQ(requestSeen, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(ready, (std::vector<std::vector<int>>{{1, 3, 4, 5}, {1, 4, 5, 2}, {1, 4, 5, 2}, {1, 5, 2, 3}}));
}

} // namespace
} // namespace tempora::test
