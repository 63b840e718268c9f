// The whole program: start-up, the main loop and shutdown, on a given backend.
#pragma once

#include "run/run.h"

namespace tempora {

class Backend;

struct Lesson;

// How a caller watches the program run (the script driver's trace, the fuzz checks).
// Every function is called with user_data and may be null.
struct ProgramHooks {
    void* user_data = nullptr;
    // Called by the main loop right before its own keyboard poll.
    void (*beforeMainLoopPoll)(void* user_data) = nullptr;
    // Called by the Run after every quantum, once its timeline cell is marked.
    void (*quantumDone)(void* user_data) = nullptr;
    // Called by the Run when its screen opens, when its last quantum is marked and when
    // its screen closes.
    void (*runScreen)(void* user_data, RunScreenEvent event) = nullptr;
    // Called by the Run right before it waits for the key that lets a quantum run (first:
    // the wait to begin): a forecast may be taken there (run/run.h), and a page may hold
    // the Run there.
    void (*beforeQuantum)(void* user_data, bool first) = nullptr;
};

// Everything a run is started with; the zero value is the program as it is without options.
struct ProgramDesc {
    // Every delay lasts ms / speed (MinDelaySpeed to MaxDelaySpeed); 1 is the program's own
    // timing. Set as the platform's delay speed at start; a backend may change that while
    // the program runs.
    double speed = 1;
    // Applied after start-up's reset and main screen, before the first pass of the main
    // loop; null for none. Must outlive the run.
    const Lesson* lesson = nullptr;
    ProgramHooks hooks;
};

// The whole program on the given backend, from platform start to shutdown. The program's
// and the platform's state are made afresh first (app/program_state.h), so it can run
// more than once in one process. Returns the exit code: 1 after a failed
// graphics start, else 0 (an Exit, or the backend throwing ProgramStop to end it early).
int runProgram(Backend& backend, const ProgramDesc& desc = {});

} // namespace tempora
