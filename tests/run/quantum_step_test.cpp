// Which process runs each quantum and where the others stand, quantum by quantum, for
// schedules configured through the menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_scripts.h"
#include "script/script_driver.h"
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

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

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

// One slot of one quantum, then a second slot added after the quanta per cycle grew: the
// second slot has no quanta, so no slot starts after it and its process keeps the
// processor, moved back and chosen again every quantum.
void slotWithoutQuanta(RunScript& s) {
    s.activations({{3}}).quantumTable({{1}}).setQuanta(2).activations({{3, 4}});
}

// Slots of 1 and 2 quanta, then 2 quanta per cycle: the slots add up past the cycle, which
// goes on, and the next slot starts when its time comes all the same (empty, so the base
// process stands in).
void slotsPastTheCycleEnd(RunScript& s) {
    s.setQuanta(3).activations({{1, 2}}).quantumTable({{1, 2}}).setQuanta(2);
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
    {"BaseSlotBothQueuesEmpty",
     baseSlotBothQueuesEmpty,
     "555",
     {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
     {{}, {}, {}},
     {{}, {}, {}},
     {}},
    {"BaseSlotOnlyLevelOne",
     baseSlotOnlyLevelOne,
     "888",
     {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
     {{}, {}, {}},
     {{}, {}, {}},
     {}},
    {"BaseSlotServesLevelZeroInTurn",
     baseSlotTwoLevels,
     "6868",
     {},
     {{8}, {6}, {8}, {6}},
     {{10}, {10}, {10}, {10}},
     {}},
    {"SleepingProcessStandsDownForTheBase",
     sleepingProcessSlot,
     "556",
     {{1, 3, 4}, {1, 3, 4}, {1, 3, 4, 5}},
     {{6, 7, 8, 9, 10}, {6, 7, 8, 9, 10}, {7, 8, 9, 10}},
     {},
     {}},
    {"ProcessTenBackAtTheTail",
     processTenTakesItsTurn,
     "8908",
     {},
     {{9, 10}, {10, 8}, {8, 9}, {9, 10}},
     {},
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
    {"SlotsStartPastTheCycleEnd", slotsPastTheCycleEnd, "12255", {}, {}, {}, {}},
    {"SlotWithoutQuantaKeepsItsProcess",
     slotWithoutQuanta,
     "3444",
     {{1, 2, 4, 5}, {1, 2, 5, 3}, {1, 2, 5, 3}, {1, 2, 5, 3}},
     {},
     {},
     {}},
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
                         [](const testing::TestParamInfo<StepCase>& info) {
                             return info.param.name;
                         });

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
// so the trace hook, called right after the quantum, stands in for one.
TEST(BodyRequest, SwitchToTargetUntilTheNextSlot) {
    RunScript s;
    s.setQuanta(4).activations({{2, 4}}).quantumTable({{3, 1}});
    s.openRun().keys("Space Space Space Space");

    std::string runs;
    std::vector<std::vector<int>> ready;
    std::vector<int> requestSeen;
    ScriptOptions options;
    options.writeFiles = false;
    HookLambdas hooks;
    hooks.onQuantum = [&](std::uint64_t) {
        requestSeen.push_back(model.primitiveCode[0]);
        runs += model.runningProcess;
        ready.push_back(processes(model.syncReadyList));
        if (runs.size() == 1) {
            model.primitiveCode[0] = 1;
            model.primitiveTarget = '3';
        }
    };
    ScriptResult r = runScript(s.text, options, hooks.hooks());
    ASSERT_EQ(r.status, 0) << r.message;

    EXPECT_EQ(runs, "2334");
    EXPECT_EQ(requestSeen, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(ready, (std::vector<std::vector<int>>{
                         {1, 3, 4, 5}, {1, 4, 5, 2}, {1, 4, 5, 2}, {1, 5, 2, 3}}));
}

constexpr int Grey = 7, White = 15, Red = 4;

// The screen in the middle of each pause of the first two quanta of a Run (processes 6,
// then 7, from the base slot): which arrow is lit, what the EXECUTIE box and the head of
// queue 0 show, and the line width and colour left in force.
TEST(QuantumStepScreen, ArrowBlinksAndBoxesPauseByPause) {
    struct Phase {
        const char* keys; // typed before the shot
        const char* name;
        int scip, dispatch;  // colours of the two animated arrows
        const char* running; // text of the running-process box
        const char* queueHead;
        int lineWidth;
    } phases[] = {
        // The first quantum has no SCIP blink.
        {"Space wait 500", "f500", Grey, Grey, " ", "6", 3},
        {"wait 1000", "f1500", Grey, White, " ", "6", 3},
        {"wait 1000", "f2500", Grey, Grey, "6", "7", 1},
        // The second: SCIP of 6, then the dispatch of 7.
        {"wait 2500 Space wait 500", "s500", Grey, Grey, "6", "7", 3},
        {"wait 1000", "s1500", White, Grey, "6", "7", 3},
        {"wait 1000", "s2500", Grey, Grey, " ", "7", 3},
        {"wait 1000", "s3500", Grey, White, " ", "7", 3},
        {"wait 1000", "s4500", Grey, Grey, "7", "8", 1},
    };
    RunScript s;
    s.schedule(1, 2, 5).openRun();
    for (const Phase& p : phases)
        s.keys(std::string(p.keys) + " shot " + p.name + ".png state " + p.name + ".json");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        const Screen& shot = sc.shot(std::string(p.name) + ".png");
        EXPECT_TRUE(runFilled(shot, 300, 99, 300, 101, p.scip));
        EXPECT_TRUE(runText(shot, 295, 90, "SCIP", p.scip));
        EXPECT_TRUE(runFilled(shot, 300, 199, 300, 201, p.dispatch));
        EXPECT_TRUE(runText(shot, 223, 190, "SCIP", p.dispatch));
        // Lit, the dispatch label is written as " SCIP" only: the rest stays grey.
        EXPECT_TRUE(runText(shot, 255, 190, ",EXIT,WAIT,REACTIV", Grey));
        EXPECT_TRUE(runText(shot, 500, 107, p.running, White));
        if (std::string(p.running) == " ") {
            EXPECT_TRUE(runFilled(shot, 492, 102, 513, 118, Red));
        }
        EXPECT_TRUE(runText(shot, 105, 157, p.queueHead, White));
        EXPECT_TRUE(runFilled(shot, 412, 162, 528, 178, Red)) << "Primitiva apelata stays empty";

        const State& st = sc.state(std::string(p.name) + ".json");
        EXPECT_EQ(st.drawing.lineWidth, p.lineWidth);
        EXPECT_EQ(st.drawing.drawColour, White);
    }
}

// Process 10 is written as "10" in the EXECUTIE box and in the queue boxes, three
// pixels left of where a digit stands.
TEST(QuantumStepScreen, ProcessTenInTheBoxes) {
    RunScript s;
    processTenTakesItsTurn(s);
    s.openRun().keys("Space wait 4000 Space wait 6000 Space wait 6000 shot ten.png Space wait 6000 "
                     "shot after.png");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    const Screen& ten = sc.shot("ten.png");
    EXPECT_TRUE(runText(ten, 495, 107, "10", White));
    EXPECT_TRUE(runText(ten, 105, 157, "8", White));
    EXPECT_TRUE(runText(ten, 125, 157, "9", White));
    EXPECT_TRUE(runText(ten, 145, 157, " ", White));

    const Screen& after = sc.shot("after.png");
    EXPECT_TRUE(runText(after, 500, 107, "8", White));
    EXPECT_TRUE(runFilled(after, 492, 102, 499, 118, Red));
    EXPECT_TRUE(runText(after, 105, 157, "9", White));
    EXPECT_TRUE(runText(after, 122, 157, "10", White));
}

} // namespace
} // namespace tempora::test
