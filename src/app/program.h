// The whole program: start-up, the main loop and shutdown, on a given backend.
#pragma once

#include "run/run.h"

namespace tempora {

class Backend;

// How a caller watches the program run (the script driver's trace, the fuzz checks).
// Every function is called with context and may be null.
struct ProgramHooks {
    void* context = nullptr;
    // Called by the main loop right before its own keyboard poll.
    void (*beforeMainLoopPoll)(void* context) = nullptr;
    // Called by the Run after every quantum, once its timeline cell is marked.
    void (*quantumDone)(void* context) = nullptr;
    // Called by the Run when its screen opens, when its last quantum is marked and when
    // its screen closes.
    void (*runScreen)(void* context, RunScreenEvent event) = nullptr;
    // Called once by start-up after the reset and the main screen, before the first pass
    // of the main loop: where a lesson is applied.
    void (*startUpDone)(void* context) = nullptr;
};

// The whole program on the given backend, from platform start to shutdown. Every global
// owner (model, screen state, dialog, key queue) is put back to its start value first, so
// it can run more than once in one process. Returns the exit code: 1 after a failed
// graphics start, else 0 (an Exit, or the backend throwing ProgramStop to end it early).
int runProgram(Backend& backend, const ProgramHooks& hooks = {});

} // namespace tempora
