// The scheduler state: the list operations, the derived asynchronous lists and the
// start-up values.
#include <gtest/gtest.h>

#include <string>

#include "model/scheduler_model.h"
#include "support/scenario.h"

namespace tempora::test {
namespace {

// Checks the scheduler's process lists against the one global model. Most tests reset it, write
// the lists, counts and flags they need straight into its fields, run operations and compare the
// lists as text. The synchronous lists hold processes 1 to 5 and are edited in place. The
// asynchronous queues and sleep list hold 6 to 10, and they can also be rebuilt from the sleeping
// flags and priorities. Because the model outlives a test, each test must reset it or overwrite
// what it depends on. The last test reads the state that a scenario hands back instead of the
// global model.
constexpr std::int16_t E = EmptySlot;

// Slots are numbered from 1 to ListSlots, and an empty one prints as a dash, so 8 9 7 followed by
// two empty slots gives "8 9 7 - -". Comparing text makes a failing check print both whole lists.
std::string show(const ProcessList& l) {
    std::string s;
    for (int k = 1; k <= ListSlots; ++k) s += (k > 1 ? " " : "") + (l[k] == E ? "-" : std::to_string(l[k]));
    return s;
}

// The arguments go into slots 1 to 5 in order. Nothing is checked, so a case can also build lists
// with a process standing twice.
ProcessList listOf(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d,
                   std::int16_t e) {
    return ProcessList{{a, b, c, d, e}};
}

using ListOp = void (*)(std::int16_t);

// One row of the operation table. Pointers to members let a single loop set up and check whichever
// list and count a row names.
struct ListCase {
    const char* what;
    // The operations share one signature, so those without an argument need a wrapper such as
    // takeHead0.
    ListOp op;
    std::int16_t p;
    ProcessList SchedulerModel::*list;
    std::int16_t SchedulerModel::*count; // nullptr for the lists that keep no count
    ProcessList before;
    std::int16_t countBefore;
    ProcessList after;
    std::int16_t countAfter;
};

// Gives the dequeue operation the signature of ListOp. The argument is ignored, and the table
// passes 0 for it.
void takeHead0(std::int16_t) { dequeueAsync0(); }
void takeHead1(std::int16_t) { dequeueAsync1(); }

// Runs each row on a freshly reset model, so no row depends on the one before it. A new list
// operation is covered by adding a row here.
TEST(ProcessLists, EachOperationOnItsList) {
    using M = SchedulerModel;
    // Rows without a count pass a null pointer, and their two count values of 0 are never read. In
    // the rows with a count, it equals the number of filled slots before and after: 8 9 with count
    // 2 becomes 8 9 7 with count 3.
    const ListCase cases[] = {
        // Numbers outside the list's class change nothing.
        {"addToSyncReady(6)", addToSyncReady, 6, &M::syncReadyList, nullptr,
         listOf(1, 2, E, E, E), 0, listOf(1, 2, E, E, E), 0},
        {"addToSyncReady(0)", addToSyncReady, 0, &M::syncReadyList, nullptr,
         listOf(1, 2, E, E, E), 0, listOf(1, 2, E, E, E), 0},
        {"addToSyncSleep(-48)", addToSyncSleep, E, &M::syncSleepList, nullptr,
         listOf(E, E, E, E, E), 0, listOf(E, E, E, E, E), 0},
        {"removeFromSyncReady(7) on a full list", removeFromSyncReady, 7, &M::syncReadyList,
         nullptr, listOf(1, 2, 3, 4, 5), 0, listOf(1, 2, 3, 4, 5), 0},
        {"removeFromSyncSleep(0) on a full list", removeFromSyncSleep, 0, &M::syncSleepList,
         nullptr, listOf(1, 2, 3, 4, 3), 0, listOf(1, 2, 3, 4, 3), 0},
        {"addToAsyncSleep(11)", addToAsyncSleep, 11, &M::asyncSleepList, nullptr,
         listOf(E, E, E, E, E), 0, listOf(E, E, E, E, E), 0},
        {"addToAsyncSleep(5)", addToAsyncSleep, 5, &M::asyncSleepList, nullptr,
         listOf(E, E, E, E, E), 0, listOf(E, E, E, E, E), 0},
        {"enqueueAsync0(5)", enqueueAsync0, 5, &M::asyncQueue0, &M::asyncQueue0Count,
         listOf(E, E, E, E, E), 0, listOf(E, E, E, E, E), 0},
        {"enqueueAsync1(11)", enqueueAsync1, 11, &M::asyncQueue1, &M::asyncQueue1Count,
         listOf(6, E, E, E, E), 1, listOf(6, E, E, E, E), 1},

        // Adding takes the first free slot; a full list stays as it is.
        {"addToSyncReady(3) after 1 2 4 5", addToSyncReady, 3, &M::syncReadyList, nullptr,
         listOf(1, 2, 4, 5, E), 0, listOf(1, 2, 4, 5, 3), 0},
        {"addToSyncReady(3) on a full list", addToSyncReady, 3, &M::syncReadyList, nullptr,
         listOf(1, 2, 4, 5, 3), 0, listOf(1, 2, 4, 5, 3), 0},
        {"addToSyncSleep(4) to an empty list", addToSyncSleep, 4, &M::syncSleepList, nullptr,
         listOf(E, E, E, E, E), 0, listOf(4, E, E, E, E), 0},
        {"addToAsyncSleep(9) after 7", addToAsyncSleep, 9, &M::asyncSleepList, nullptr,
         listOf(7, E, E, E, E), 0, listOf(7, 9, E, E, E), 0},

        // A synchronous process already listed is not added a second time.
        {"addToSyncReady(3) when 3 is there", addToSyncReady, 3, &M::syncReadyList, nullptr,
         listOf(2, 4, 5, 3, E), 0, listOf(2, 4, 5, 3, E), 0},
        {"addToSyncSleep(2) when 2 is there", addToSyncSleep, 2, &M::syncSleepList, nullptr,
         listOf(1, 2, E, E, E), 0, listOf(1, 2, E, E, E), 0},

        // Removing closes the gap; only the first occurrence goes.
        {"removeFromSyncReady(2) on 1 2 3 4 5", removeFromSyncReady, 2, &M::syncReadyList,
         nullptr, listOf(1, 2, 3, 4, 5), 0, listOf(1, 3, 4, 5, E), 0},
        {"removeFromSyncReady(5) on 1 2 3 4 5", removeFromSyncReady, 5, &M::syncReadyList,
         nullptr, listOf(1, 2, 3, 4, 5), 0, listOf(1, 2, 3, 4, E), 0},
        {"removeFromSyncReady(1) from the head", removeFromSyncReady, 1, &M::syncReadyList,
         nullptr, listOf(1, 2, 3, E, E), 0, listOf(2, 3, E, E, E), 0},
        {"removeFromSyncReady(3) of 3 twice", removeFromSyncReady, 3, &M::syncReadyList,
         nullptr, listOf(1, 3, 2, 3, E), 0, listOf(1, 2, 3, E, E), 0},
        {"removeFromSyncSleep(4) of the only one", removeFromSyncSleep, 4, &M::syncSleepList,
         nullptr, listOf(4, E, E, E, E), 0, listOf(E, E, E, E, E), 0},

        // Removing an absent process only empties slot 5.
        {"removeFromSyncReady(4) on 1 2 3", removeFromSyncReady, 4, &M::syncReadyList, nullptr,
         listOf(1, 2, 3, E, E), 0, listOf(1, 2, 3, E, E), 0},
        {"removeFromSyncReady(4) on 1 2 5 3 3", removeFromSyncReady, 4, &M::syncReadyList,
         nullptr, listOf(1, 2, 5, 3, 3), 0, listOf(1, 2, 5, 3, E), 0},

        // The queues: append at the tail up to 5, take the head.
        {"enqueueAsync0(7) after 8 9", enqueueAsync0, 7, &M::asyncQueue0, &M::asyncQueue0Count,
         listOf(8, 9, E, E, E), 2, listOf(8, 9, 7, E, E), 3},
        {"enqueueAsync0(6) on a full queue", enqueueAsync0, 6, &M::asyncQueue0,
         &M::asyncQueue0Count, listOf(6, 7, 8, 9, 10), 5, listOf(6, 7, 8, 9, 10), 5},
        {"enqueueAsync1(10) to an empty queue", enqueueAsync1, 10, &M::asyncQueue1,
         &M::asyncQueue1Count, listOf(E, E, E, E, E), 0, listOf(10, E, E, E, E), 1},
        {"dequeueAsync0() of 7 8 9", takeHead0, 0, &M::asyncQueue0, &M::asyncQueue0Count,
         listOf(7, 8, 9, E, E), 3, listOf(8, 9, E, E, E), 2},
        {"dequeueAsync1() of a full queue", takeHead1, 0, &M::asyncQueue1, &M::asyncQueue1Count,
         listOf(6, 7, 8, 9, 10), 5, listOf(7, 8, 9, 10, E), 4},
        {"dequeueAsync1() of an empty queue", takeHead1, 0, &M::asyncQueue1,
         &M::asyncQueue1Count, listOf(E, E, E, E, E), 0, listOf(E, E, E, E, E), 0},
    };
    for (const ListCase& c : cases) {
        // The reset comes before the row's own values, since it would overwrite them. It also
        // gives the lists that the row does not name a known content.
        resetSchedulerModel();
        // The member pointer picks the list, so the same statement fills syncReadyList for one row
        // and asyncQueue1 for another.
        model.*c.list = c.before;
        if (c.count) model.*c.count = c.countBefore;
        // Copied after the row's list and count are in place, so later differences can only come
        // from the operation.
        const SchedulerModel before = model;

        c.op(c.p);

        // c.what is the row's label. Without it a failure would not tell which of the rows went
        // wrong, as they share this line.
        EXPECT_EQ(show(model.*c.list), show(c.after)) << c.what;
        if (c.count) {
            EXPECT_EQ(model.*c.count, c.countAfter) << c.what;
        }
        // No operation touches another list.
        for (ProcessList M::*other : {&M::syncReadyList, &M::syncSleepList, &M::asyncQueue0,
                                      &M::asyncQueue1, &M::asyncSleepList}) {
            if (other != c.list) {
                // The list under test is skipped because it is meant to change. The other four
                // must still match the copy taken just before the call.
                EXPECT_EQ(show(model.*other), show(before.*other)) << c.what;
            }
        }
    }
}

// The dequeued number is read from asyncTaken0 or asyncTaken1, one cell for each queue. Taking 7
// from 7 8 9 leaves 8 9 with count 2, and putting 7 back gives 8 9 7 with count 3 again.
TEST(ProcessLists, TakingTheHeadHandsItBackInTheTakenCell) {
    resetSchedulerModel();
    model.asyncQueue0 = listOf(7, 8, 9, E, E);
    // The count is kept apart from the slots, so a test that writes a queue directly must set both
    // to agreeing values.
    model.asyncQueue0Count = 3;
    dequeueAsync0();
    EXPECT_EQ(model.asyncTaken0, 7);
    enqueueAsync0(7); // the round robin of one priority level
    EXPECT_EQ(show(model.asyncQueue0), "8 9 7 - -");
    EXPECT_EQ(model.asyncQueue0Count, 3);

    // An empty queue leaves the cell as it was.
    model.asyncTaken1 = 9;
    // Queue 1 is still empty from the reset. The 9 written beforehand differs from the reset value
    // 0, so both an overwritten and a cleared cell would show.
    dequeueAsync1();
    EXPECT_EQ(model.asyncTaken1, 9);
    model.asyncQueue1 = listOf(10, E, E, E, E);
    model.asyncQueue1Count = 1;
    // Taking the only entry is the step from one to none: the cell changes from 9 to 10, and both
    // the slots and the count end up empty.
    dequeueAsync1();
    EXPECT_EQ(model.asyncTaken1, 10);
    EXPECT_EQ(model.asyncQueue1Count, 0);
    EXPECT_EQ(show(model.asyncQueue1), "- - - - -");
}

// A Run ends with 3 running while 1 sleeps; the state command sets 3 ready; the next Run's
// start puts the running 3 back. Later the state command wakes 1. Every ready process must
// stand in the list exactly once.
TEST(ProcessLists, ARunningProcessPutBackTwiceStandsOnce) {
    // Starts from the state in the middle of that story: 1 sleeps, and 3 is running and so stands
    // in neither list.
    resetSchedulerModel();
    model.syncReadyList = listOf(2, 4, 5, E, E);
    model.syncSleepList = listOf(1, E, E, E, E);

    // The command removes 3 from both lists before adding it, whichever list it was in. Here it is
    // in neither, and as slot 5 is empty the removals lose nothing.
    removeFromSyncReady(3); // the state command on 3, set ready
    removeFromSyncSleep(3);
    addToSyncReady(3);
    EXPECT_EQ(show(model.syncReadyList), "2 4 5 3 -");

    // The second add finds 3 in slot 4 and must leave slot 5 free, since five processes fit five
    // slots only if each stands once.
    addToSyncReady(3); // the Run's start
    EXPECT_EQ(show(model.syncReadyList), "2 4 5 3 -");

    // Now 1 really does sit in the sleep list, so the same three calls move it: it leaves the
    // sleep list empty and takes slot 5 of the ready list.
    removeFromSyncReady(1); // the state command on 1, set ready
    removeFromSyncSleep(1);
    addToSyncReady(1);
    EXPECT_EQ(show(model.syncReadyList), "2 4 5 3 1");
    EXPECT_EQ(show(model.syncSleepList), "- - - - -");
}

// A sleeping process goes into the sleep list whatever its priority. One that is awake goes into
// queue 0 or queue 1 by its priority. Within each list the numbers ascend: with 7 and 9 asleep and
// 8 at priority 1, the lists are 7 9, then 6 10, then 8.
TEST(AsyncLists, RebuiltFromSleepingAndPriority) {
    struct Case {
        const char* what;
        std::int16_t sleeping[5];  // processes 6..10
        std::int16_t priority[5];  // processes 6..10
        const char* sleepList;
        const char* queue0;
        std::int16_t count0;
        const char* queue1;
        std::int16_t count1;
    } cases[] = {
        {"all ready at 0", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, "- - - - -", "6 7 8 9 10", 5,
         "- - - - -", 0},
        {"7 and 9 asleep, 8 at 1", {0, 1, 0, 1, 0}, {0, 0, 1, 0, 0}, "7 9 - - -", "6 10 - - -", 2,
         "8 - - - -", 1},
        {"all asleep, priorities ignored", {1, 1, 1, 1, 1}, {1, 0, 1, 0, 1}, "6 7 8 9 10",
         "- - - - -", 0, "- - - - -", 0},
        {"all ready at 1", {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, "- - - - -", "- - - - -", 0,
         "6 7 8 9 10", 5},
        {"10 asleep, 6 and 10 at 1", {0, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, "10 - - - -",
         "7 8 9 - -", 3, "6 - - - -", 1},
    };
    for (const Case& c : cases) {
        resetSchedulerModel();
        // Whatever order a Run left behind is replaced.
        model.asyncQueue0 = listOf(9, 7, 8, E, E);
        // The old counts of 3 and 2 must be replaced along with the slots. Appending after them
        // would leave wrong positions and wrong totals.
        model.asyncQueue0Count = 3;
        model.asyncQueue1 = listOf(10, 6, E, E, E);
        model.asyncQueue1Count = 2;
        model.asyncSleepList = listOf(8, E, E, E, E);
        // The two taken cells get values other than the reset's 0, so that the checks below can
        // tell whether the rebuild left them alone.
        model.asyncTaken0 = 6;
        model.asyncTaken1 = 10;
        for (int i = 0; i < 5; ++i) {
            // The model's arrays are indexed by process number, so element 0 of a case belongs to
            // process 6 and element 4 to process 10.
            model.sleeping[6 + i] = c.sleeping[i];
            model.asyncPriority[6 + i] = c.priority[i];
        }
        // Needed for the synchronous lists, which the rebuild must not touch.
        const SchedulerModel before = model;

        rebuildAsyncLists();

        EXPECT_EQ(show(model.asyncSleepList), c.sleepList) << c.what;
        EXPECT_EQ(show(model.asyncQueue0), c.queue0) << c.what;
        EXPECT_EQ(model.asyncQueue0Count, c.count0) << c.what;
        EXPECT_EQ(show(model.asyncQueue1), c.queue1) << c.what;
        EXPECT_EQ(model.asyncQueue1Count, c.count1) << c.what;
        EXPECT_EQ(model.asyncTaken0, 6) << c.what;
        EXPECT_EQ(model.asyncTaken1, 10) << c.what;
        EXPECT_EQ(show(model.syncReadyList), show(before.syncReadyList)) << c.what;
        EXPECT_EQ(show(model.syncSleepList), show(before.syncSleepList)) << c.what;
    }
}

// Fields get values other than their start values first, because a reset that skipped one of them
// would otherwise go unnoticed on a model that was already fresh.
TEST(SchedulerModelReset, PutsBackEveryStartValue) {
    model.cycleCount = 3;
    model.quantaPerCycle = 5;
    model.activationTable[2][3] = 4;
    model.quantumTable[4][4] = 9;
    model.sleeping[3] = 1;
    model.sleeping[10] = 1;
    model.asyncPriority[7] = 1;
    model.automaticMode = true;
    model.stepDelay = 5;
    model.syncReadyList = listOf(2, 4, E, E, E);
    model.syncSleepList = listOf(1, 3, E, E, E);
    model.asyncQueue0 = listOf(6, 7, E, E, E);
    model.asyncQueue0Count = 2;
    model.asyncQueue1Count = 1;
    model.asyncSleepList = listOf(10, E, E, E, E);
    model.asyncTaken0 = 7;
    model.asyncTaken1 = 8;
    model.runningProcess = '4';
    model.primitiveCode[0] = 2;

    resetSchedulerModel();

    EXPECT_EQ(model.cycleCount, 1);
    EXPECT_EQ(model.quantaPerCycle, 1);
    for (int c = 0; c < TableCycles; ++c) {
        for (int s = 0; s < TableSlots; ++s) {
            // Only the first cell of each table is filled: process 5 for a quantum of 1. This
            // matches the one cycle with one quantum checked above, and the other cells are 0.
            bool first = c == 0 && s == 0;
            EXPECT_EQ(model.activationTable[c][s], first ? 5 : 0) << c << "," << s;
            EXPECT_EQ(model.quantumTable[c][s], first ? 1 : 0) << c << "," << s;
        }
    }
    for (int p = 1; p <= ProcessCount; ++p) EXPECT_EQ(model.sleeping[p], 0) << p;
    // Priorities are checked from 6 upwards, as only the asynchronous processes have one.
    for (int p = 6; p <= ProcessCount; ++p) EXPECT_EQ(model.asyncPriority[p], 0) << p;
    EXPECT_FALSE(model.automaticMode);
    EXPECT_EQ(model.stepDelay, 1000);
    EXPECT_EQ(show(model.syncReadyList), "1 2 3 4 5");
    EXPECT_EQ(show(model.syncSleepList), "- - - - -");
    // The queues are empty after a reset even though no process sleeps. Processes 6 to 10 enter
    // them when the lists are rebuilt, as the start-up test below shows.
    EXPECT_EQ(show(model.asyncQueue0), "- - - - -");
    EXPECT_EQ(show(model.asyncQueue1), "- - - - -");
    EXPECT_EQ(show(model.asyncSleepList), "- - - - -");
    EXPECT_EQ(model.asyncQueue0Count, 0);
    EXPECT_EQ(model.asyncQueue1Count, 0);
    EXPECT_EQ(model.asyncTaken0, 0);
    EXPECT_EQ(model.asyncTaken1, 0);
    EXPECT_EQ(model.runningProcess, ' ');
    EXPECT_EQ(model.primitiveCode[0], 0);
}

// Each process has a one-character form: 1 to 9 are their own digits and 10 is '0'. Process number
// 0 stays out of the table because '0' reads back as 10, so it could not pass the round trip.
TEST(ProcessCharacters, TenIsZeroAndBack) {
    const struct {
        std::int16_t p;
        char c;
    } cases[] = {{1, '1'}, {5, '5'}, {6, '6'}, {9, '9'}, {10, '0'}};
    for (const auto& c : cases) {
        EXPECT_EQ(processCharacter(c.p), c.c) << c.p;
        EXPECT_EQ(processNumber(c.c), c.p) << c.c;
    }
    // An empty activation slot runs as '0', which is then taken for process 10.
    EXPECT_EQ(processCharacter(0), '0');
}

// After start-up and the first pass of the main loop, as the user sees the state.
TEST(SchedulerModelStart, FirstPassDerivesTheQueues) {
    // Runs the program through a scenario, so it checks what start-up and the main loop produce
    // together rather than a single function.
    Scenario sc = runScenario("state start.json");
    // ASSERT ends the test here when the scenario failed, so the state is not looked up after a
    // failed run.
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    const SchedulerModel& m = sc.state("start.json").model;
    EXPECT_EQ(show(m.syncReadyList), "1 2 3 4 5");
    EXPECT_EQ(show(m.syncSleepList), "- - - - -");
    // Here the queue differs from a bare reset: with nobody asleep and priorities at 0, the first
    // pass puts all five asynchronous processes into queue 0 in ascending order.
    EXPECT_EQ(show(m.asyncQueue0), "6 7 8 9 10");
    EXPECT_EQ(m.asyncQueue0Count, 5);
    EXPECT_EQ(show(m.asyncQueue1), "- - - - -");
    EXPECT_EQ(m.asyncQueue1Count, 0);
    EXPECT_EQ(show(m.asyncSleepList), "- - - - -");
    EXPECT_EQ(m.stepDelay, 1000);
    EXPECT_FALSE(m.automaticMode);
    EXPECT_EQ(m.runningProcess, ' ');
}

} // namespace
} // namespace tempora::test
