// The Run as the user drives it: starting, pacing, leaving with ESC, what the next Run
// finds, and a schedule whose cycle never closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_scripts.h"
#include "support/scenario.h"

namespace tempora::test {
namespace {

constexpr std::uint64_t RunOpenedAt = 20000; // openRun's wait: the Run screen is up by then
constexpr int Grey = 7, White = 15, Red = 4, CellText = 0;

// ESC ends the Run after the quantum in progress; one more poll, and the screen is gone:
// the key typed right after ESC is that poll's, and the main loop is back.
struct EscCase {
    const char* name;
    bool automatic;
    const char* keys; // typed once the Run screen is up
    std::size_t quanta;
    char running;
};

void PrintTo(const EscCase& c, std::ostream* os) {
    *os << c.name;
}

const EscCase escCases[] = {
    {"BeforeTheFirstSpace", false, "Esc F3", 0, ' '},
    {"InTheFirstWaitAfterOtherKeys", false, "a Enter 7 Esc F3", 0, ' '},
    {"ManualPacingWait", false, "Space wait 4000 Esc F3", 1, '6'},
    {"ManualAfterSwallowedKeys", false,
     "Space wait 4000 x Left Down wait 2000 Space wait 6000 Esc F3", 2, '7'},
    {"AutomaticDuringTheThirdQuantum", true, "Space wait 10000 Esc F3", 3, '8'},
    // Typed ahead, one key goes to each quantum's single pacing poll.
    {"AutomaticTypedAheadOneKeyPerQuantum", true, "Space x y Esc F3", 3, '8'},
};

class EscLeavesTheRun : public testing::TestWithParam<EscCase> {};

TEST_P(EscLeavesTheRun, AfterTheQuantumInProgress) {
    const EscCase& c = GetParam();
    RunScript s;
    s.schedule(1, 5, 5).sleepAll({9, 10});
    if (c.automatic) s.automatic();
    s.openRun().keys(c.keys).keys("wait 30000 state after.json");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    EXPECT_EQ(sc.quanta.size(), c.quanta);
    const State& after = sc.state("after.json");
    EXPECT_EQ(after.model.runningProcess, c.running);
    EXPECT_EQ(after.menu.activeMenu, -1) << "the key after ESC reached the main loop";
    EXPECT_EQ(after.drawing.viewport.x1, 0);
    EXPECT_EQ(after.drawing.viewport.y1, 0);
    EXPECT_EQ(after.drawing.viewport.x2, 639);
    EXPECT_EQ(after.drawing.viewport.y2, 479);
}

INSTANTIATE_TEST_SUITE_P(Keys, EscLeavesTheRun, testing::ValuesIn(escCases),
                         [](const testing::TestParamInfo<EscCase>& info) {
                             return info.param.name;
                         });

// Manual mode takes only Space and ESC in its waits; every other key is swallowed.
TEST(ManualPacing, OnlySpaceRunsTheNextQuantum) {
    RunScript s;
    s.schedule(1, 2, 5);
    s.openRun().keys("a 1 Enter F2 wait 5000");       // swallowed by the wait to begin
    s.keys("Space wait 5000 c x Up Enter wait 8000"); // swallowed by the pacing wait
    s.keys("Space wait 8000 h Right wait 2000 state finished.json Esc wait 1000 state closed.json");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    ASSERT_EQ(sc.quanta.size(), 2u);
    EXPECT_EQ(sc.quanta[0].timeMs, RunOpenedAt + 5000 + 3400);
    EXPECT_EQ(sc.quanta[1].timeMs, RunOpenedAt + 5000 + 5000 + 8000 + 5400);
    // After the last quantum the screen stays, swallowing keys, until ESC.
    EXPECT_EQ(sc.state("finished.json").menu.activeMenu, 0);
    EXPECT_EQ(sc.state("finished.json").drawing.viewport.x1, 10);
    EXPECT_EQ(sc.state("closed.json").menu.activeMenu, -1);
    EXPECT_EQ(sc.state("closed.json").drawing.viewport.x1, 0);
}

// The pauses of one quantum: four arrow phases, the final pause and the label blink; the
// first quantum of a Run has no SCIP blink. Every Space is typed ahead here.
TEST(Pacing, PausesOfAQuantumInVirtualTime) {
    RunScript s;
    s.setCycles(3).activations({{2}, {3}, {5}}).quantumTable({{1}, {1}, {1}});
    s.openRun().keys("Space Space Space");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    ASSERT_EQ(sc.quanta.size(), 3u);
    EXPECT_EQ(sc.quanta[0].timeMs, RunOpenedAt + 3400);
    EXPECT_EQ(sc.quanta[1].timeMs - sc.quanta[0].timeMs, 5400u);
    EXPECT_EQ(sc.quanta[2].timeMs - sc.quanta[1].timeMs, 5400u);
}

// The next Run starts by putting back the synchronous process the last one left running,
// unless it has been put in Repaus since, or is back in the list already because the
// state command made it ready again.
TEST(RunStart, PutsBackTheProcessLeftRunning) {
    enum Between { Nothing, Sleep, Wake };
    struct Case {
        const char* name;
        bool oneInRepaus; // before the first Run
        Between between;  // what the state command does to 3 between the Runs
        std::vector<int> readyAfterFirstRun, readyAtSecondRun;
    } cases[] = {
        {"ready", false, Nothing, {1, 2, 4, 5}, {1, 2, 4, 5, 3}},
        {"in Repaus", false, Sleep, {1, 2, 4, 5}, {1, 2, 4, 5}},
        {"made ready again, the list full", false, Wake, {1, 2, 4, 5}, {1, 2, 4, 5, 3}},
        {"made ready again, 1 in Repaus", true, Wake, {2, 4, 5}, {2, 4, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunScript s;
        s.schedule(1, 1, 3);
        if (c.oneInRepaus) s.sleep(1);
        s.openRun().keys("Space wait 4000 Space wait 1000 Esc wait 1000 state between.json");
        if (c.between == Sleep) s.sleep(3);
        if (c.between == Wake) s.wake(3);
        s.openRun().keys("wait 1000 state drawn.json shot drawn.png Esc wait 1000 state left.json");
        Scenario sc = runScenario(s.text);
        ASSERT_EQ(sc.result.status, 0) << sc.result.message;

        const Screen& drawn = sc.shot("drawn.png");
        for (std::size_t k = 0; k < ListSlots; ++k) {
            std::string slot = k < c.readyAtSecondRun.size() ? std::to_string(c.readyAtSecondRun[k])
                                                             : std::string(" ");
            EXPECT_TRUE(runText(drawn, 105 + 20 * static_cast<int>(k), 107, slot, White)) << k;
        }
        const SchedulerModel& between = sc.state("between.json").model;
        EXPECT_EQ(between.runningProcess, '3');
        EXPECT_EQ(processes(between.syncReadyList), c.readyAfterFirstRun);
        EXPECT_EQ(processes(sc.state("drawn.json").model.syncReadyList), c.readyAtSecondRun);
        // Left before its first quantum, the second Run leaves nothing running.
        const SchedulerModel& left = sc.state("left.json").model;
        EXPECT_EQ(left.runningProcess, ' ');
        EXPECT_EQ(processes(left.syncReadyList), c.readyAtSecondRun);
        EXPECT_EQ(sc.quanta.size(), 1u);
    }
}

// Two cycles with the start-up tables: the second cycle has no slot that closes it, so it
// goes on quantum after quantum, the base process standing in, until ESC.
TEST(BrokenTable, CycleGoesOnUntilEsc) {
    RunScript s;
    s.setCycles(2).automatic();
    s.openRun().keys("Space wait 70000 Esc wait 20000 state after.json");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    // 3400 ms for the first quantum, 5401 for each further one (with its pacing poll).
    const std::size_t expected = 2 + (70000 - 3400) / 5401;
    ASSERT_EQ(sc.quanta.size(), expected);
    EXPECT_EQ(sc.quanta[0].label, "6");
    for (std::size_t i = 1; i < sc.quanta.size(); ++i) {
        SCOPED_TRACE("quantum " + std::to_string(i));
        EXPECT_EQ(sc.quanta[i].cycle, 1);
        EXPECT_EQ(sc.quanta[i].quantum, static_cast<int>(i - 1));
        EXPECT_EQ(sc.quanta[i].cell, static_cast<int>(i));
        EXPECT_EQ(sc.quanta[i].label, "5");
    }
    EXPECT_EQ(sc.state("after.json").menu.activeMenu, -1);
}

// The stand-in does not serve the queues: 6 went back to the tail and stays there.
TEST(BrokenTable, StandInLeavesTheQueuesAlone) {
    RunScript s;
    s.setCycles(2);
    s.openRun().stepQuanta(4);
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE("quantum " + std::to_string(i));
        const SchedulerModel& m = sc.state(RunScript::stateName(i)).model;
        EXPECT_EQ(m.runningProcess, '5');
        EXPECT_EQ(processes(m.asyncQueue0), (std::vector<int>{7, 8, 9, 10, 6}));
        EXPECT_EQ(processes(m.syncReadyList), (std::vector<int>{1, 2, 3, 4}));
    }
}

// The start-up configuration: one quantum of process 6 over the whole axis; its label
// blinks, the Space after it ends the Run, and the screen stays until ESC.
TEST(RunScreenLife, OneQuantumThenTheScreenStaysUntilEsc) {
    RunScript s;
    s.openRun().keys(
        "Space wait 3100 shot shown.png wait 200 shot hidden.png wait 200 shot again.png");
    s.keys("Space wait 3000 shot finished.png Esc wait 1000 shot closed.png");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    ASSERT_EQ(sc.quanta.size(), 1u);

    // 200 ms in the text colour, 200 ms in the cell's colour, then for good.
    for (const char* name : {"shown.png", "again.png", "finished.png"}) {
        SCOPED_TRACE(name);
        const Screen& shot = sc.shot(name);
        EXPECT_TRUE(runFilled(shot, 22, 34, 598, 39, Grey));
        EXPECT_TRUE(runText(shot, 25, 40, "6", CellText));
    }
    EXPECT_TRUE(runFilled(sc.shot("hidden.png"), 22, 34, 598, 48, Grey));
    EXPECT_TRUE(runText(sc.shot("finished.png"), 500, 107, "6", White));

    // ESC erases the Run viewport to the background; the menu bar above it is untouched.
    const Screen& closed = sc.shot("closed.png");
    EXPECT_TRUE(isFilled(closed, 10, 30, 630, 450, 0));
    EXPECT_TRUE(isFilled(closed, 0, 0, 4, 15, Grey));
}

// Into the second cycle: the Ciclu and Cuanta boxes count from 0, and the process that
// ran last in cycle 0 leaves with a SCIP blink.
TEST(RunScreenLife, SecondCycleStartsWithScip) {
    RunScript s;
    s.setCycles(2).activations({{2}, {3}}).quantumTable({{1}, {1}});
    s.openRun().keys("Space wait 500 shot first.png wait 4500 Space wait 1500 shot scip.png");
    s.keys("wait 4500 shot done.png");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    struct Case {
        const char* shot;
        const char* cycle;
        int scip;
    } cases[] = {{"first.png", "0", Grey}, {"scip.png", "1", White}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        const Screen& shot = sc.shot(c.shot);
        EXPECT_TRUE(runText(shot, 105, 395, c.cycle, White));
        EXPECT_TRUE(runText(shot, 205, 395, "0", White));
        EXPECT_TRUE(runText(shot, 295, 90, "SCIP", c.scip));
    }
    const Screen& done = sc.shot("done.png");
    EXPECT_TRUE(runText(done, 25, 40, "2", CellText));
    EXPECT_TRUE(runText(done, 315, 40, "3", CellText));
    EXPECT_TRUE(runFilled(done, 310, 55, 310, 68, White)) << "the tick between the cycles";
    EXPECT_TRUE(runText(done, 315, 60, "1", White));
}

// A cycle that never closes draws its cells on past the axis end, clipped at the Run
// viewport; the Cuanta box goes on past 9 with the characters after the digits.
TEST(RunScreenLife, BrokenTableCellsClippedAndCountPastNine) {
    RunScript s;
    s.setCycles(2).automatic();
    s.openRun().keys("Space wait 58000 shot eleventh.png Esc");
    Scenario sc = runScenario(s.text);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    const Screen& shot = sc.shot("eleventh.png");

    EXPECT_TRUE(runText(shot, 105, 395, "1", White));
    EXPECT_TRUE(runText(shot, 205, 395, ":", White));
    // Cell 1 ends at the axis end; cell 2 begins past it and is cut at the viewport's edge.
    EXPECT_TRUE(runText(shot, 315, 40, "5", CellText));
    EXPECT_TRUE(runText(shot, 605, 40, "5", CellText));
    EXPECT_TRUE(runFilled(shot, 602, 34, 620, 39, Grey));
    EXPECT_TRUE(isFilled(shot, RunLeft + 621, RunTop + 30, 639, RunTop + 50, 0))
        << "nothing outside";
}

} // namespace
} // namespace tempora::test
