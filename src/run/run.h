// The Run command: the Run screen, the quantum step, the process bodies and the run loop.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/scheduler_model.h"

namespace tempora {

// What the Run screen is showing, for a caller that waits for the end of a Run.
enum class RunScreenEvent {
    Opened,       // the Run command began
    LastQuantum,  // the last quantum of the last cycle is marked: the Run is over
    Closed,       // the Run screen is erased
};

// How a caller of the program watches a Run (the script driver's trace): done is called
// by the run loop after every quantum, once its timeline cell is marked; screen at each
// event above; waiting right before the Run waits for the key that lets the next quantum
// run (first: the wait to begin), so a forecast can be taken there. Any may be null.
struct QuantumHook {
    void* user_data = nullptr;
    void (*done)(void* user_data) = nullptr;
    void (*screen)(void* user_data, RunScreenEvent event) = nullptr;
    void (*waiting)(void* user_data, bool first) = nullptr;
};

// ---- Why a quantum went where it went ----------------------------------------------------

// The rule that gave a quantum its process, as the quantum step applied it.
enum class QuantumRule : std::uint8_t {
    SlotStarts,    // a slot starts: its process runs
    SlotGoesOn,    // the slot in force goes on: the process keeps the processor
    Repaus,        // a slot starts whose process is in Repaus: the base process stands in
    NoProcess,     // a slot without a process starts (a table left over): the base process
    Level0,        // the base process's slot: the head of level 0 runs
    Level1,        // the base process's slot, level 0 empty: the head of level 1 runs
    QueuesEmpty,   // the base process's slot, both levels empty: the process keeps it
    Request,       // a code-1 request of the process before handed the processor over
    PastRow,       // the cycle's row has no slot left (a table left over): it keeps it
};

// Where the process that left EXECUTIE went.
enum class LeftTo : std::uint8_t {
    Nothing,   // no process held the processor (the first quantum of a Run)
    ReadyList, // the end of syncReadyList
    Level0,    // the tail of asyncQueue0
    Level1,    // the tail of asyncQueue1
};

// What quantumStep decided, recorded where it decides it: one record per quantum, kept
// until the next step. Processes are numbers 1..10 (0 none), as the screen names them.
struct QuantumDecision {
    std::int16_t cycle = 0;     // currentCycle
    std::int16_t quantum = 0;   // zero-based in the cycle (quantumInCycle before the step)
    bool slotStarted = false;   // this quantum began a slot
    std::int16_t slot = -1;     // the slot in force (slotIndex - 1), -1 none
    std::int16_t slotProcess = 0; // its process in activationTable (0 none)
    std::int16_t slotQuanta = 0;  // its quanta in quantumTable
    std::int16_t quantaLeft = 0;  // quanta of the slot after this one
    std::int16_t previous = 0;  // the process that held the processor before
    LeftTo previousWent = LeftTo::Nothing;
    bool request = false;        // the process before asked for primitive 1 ...
    std::int16_t requestTarget = 0; // ... naming this process
    bool requestOverridden = false; // a slot start or the base process's service came after it
    std::int16_t process = 0;    // the process of this quantum
    QuantumRule rule = QuantumRule::SlotStarts;

    bool operator==(const QuantumDecision&) const = default;
};

// The decision of the latest quantum step. Owned here; made afresh with the run's state.
extern QuantumDecision& lastDecision;

// Called by the command executor for the row "Run".
void runCommand(const QuantumHook& hook);

// ---- Run screen (drawn inside the Run viewport) ---------------------------------------
void drawRunScreen();
void drawSyncReadyBox();
void drawAsyncQueue0Box();
void drawAsyncQueue1Box();
void drawSyncSleepBox();
void drawAsyncSleepBox();
void drawArrowScip(std::int16_t colour, std::string_view label);
void drawArrowWaitReactiv(std::int16_t colour, std::string_view label);
void drawArrowDispatch(std::int16_t colour, std::string_view label);
void drawArrowExit(std::int16_t colour, std::string_view label);
void drawArrowActiv(std::int16_t colour, std::string_view label);
void drawStatusBoxes();
void showCycleAndQuantum(std::int16_t cycle, std::int16_t quantum);

// ---- Process bodies ---------------------------------------------------------------------
// What the bodies ask for, set before the first Run (by a lesson): the body of process p,
// when it runs quantum q of cycle c, sets primitiveCode[0] to code[c][q][p] (0: nothing)
// and primitiveTarget to target[c][q][p]. Quanta beyond a cycle's nine ask for nothing.
constexpr int RequestQuanta = 9;
struct BodyRequests {
    std::int16_t code[TableCycles][RequestQuanta][ProcessCount + 1];
    char target[TableCycles][RequestQuanta][ProcessCount + 1];
};
extern BodyRequests& bodyRequests; // owned here

// Makes the run's own state afresh, in place. Called by makeStateAfresh.
void makeRunStateAfresh();

// ---- Scheduling -------------------------------------------------------------------------
void runSimulation(const QuantumHook& hook);
void quantumStep();
void dispatchProcessBody();

// ---- Forecast: the Run's own code on a copy of the state ---------------------------------
//
// Each runs the run loop's code and the quantum step quietly (platform.h: setQuiet) and
// puts the program's state back as it was: nothing is drawn, nothing waited for, no key
// taken, no backend reached.

// Called while the Run waits before a quantum (QuantumHook::waiting, with its first): the
// decision of the quantum that the Run runs next; false when the Run's last quantum has run.
bool forecastNextQuantum(bool first, QuantumDecision& next);

// A whole Run to forecast.
struct RunForecast {
    // done after each quantum (the copy's model then holds it, as in a Run) and screen at
    // the Run's last quantum; waiting is not called.
    QuantumHook hook;
    // At most this many quanta: a cycle whose quanta never add up runs until then.
    long maxQuanta = 1000;
    // Called on the copy before the Run, to make the configuration to forecast (a lesson
    // applied to start-up values); null: the configuration as it stands.
    void (*prepare)(void* user_data) = nullptr;
    void* user_data = nullptr;
};

// The whole Run, as the Run command would run it after a pass of the main loop. Returns
// the number of quanta run; `ended` tells whether the Run came to its own end.
long forecastRun(const RunForecast& forecast, bool& ended);

} // namespace tempora
