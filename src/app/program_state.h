// The program's state of a run: one plain struct per owner, each owned by its own layer
// (model in model/, colours, shell and menu in screen/, dialog in dialogs/, bodyRequests
// in run/), as the procedures read and write them (model.cycleCount, shell.exitRequested,
// ...). runProgram makes them afresh, with the platform's state, before every run: a run
// starts from these start values by construction, with no list of resets to keep.
#pragma once

#include "dialogs/dialogs.h"
#include "model/scheduler_model.h"
#include "run/run.h"
#include "screen/screen_state.h"

namespace tempora {

// The owners together, as a value: what the state dump and the tests walk.
struct ProgramState {
    SchedulerModel model{};
    ColourSettings colours{};
    ShellState shell{};
    MenuState menu{};
    DialogState dialog{};
    BodyRequests bodyRequests{};
    QuantumDecision lastDecision{};
};

// A copy of the program's state as it is now. Called by whoever walks the state (the
// state dump, the tests, a step back).
ProgramState snapshotProgramState();

// Puts a copy taken by snapshotProgramState back. Called by a step back, at a poll.
void restoreProgramState(const ProgramState& state);

// Destroys the program's and the platform's state and makes both again from their start
// values, in place (the names bound to them stay valid). Called by runProgram.
void makeStateAfresh();

} // namespace tempora
