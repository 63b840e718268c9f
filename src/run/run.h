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
// event above. Either may be null.
struct QuantumHook {
    void* user_data = nullptr;
    void (*done)(void* user_data) = nullptr;
    void (*screen)(void* user_data, RunScreenEvent event) = nullptr;
};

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

} // namespace tempora
