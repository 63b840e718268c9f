// The program's state for one run, in one object: one plain struct per owner, as the
// procedures read and write them (model.cycleCount, shell.exitRequested, menu.activeMenu,
// ...). runProgram makes it afresh, with the platform's state beside it, before every run:
// a run starts from these start values by construction, with no list of resets to keep.
// The owners' names (model, colours, shell, menu, dialog, bodyRequests) are its members.
#pragma once

#include "dialogs/dialogs.h"
#include "model/scheduler_model.h"
#include "run/run.h"
#include "screen/screen_state.h"

namespace tempora {

struct ProgramState {
    SchedulerModel model{};
    ColourSettings colours{};
    ShellState shell{};
    MenuState menu{};
    DialogState dialog{};
    BodyRequests bodyRequests{};
};

// The one program state. Called by whoever walks the state (the state dump, the tests).
ProgramState& programState();

// Destroys the program's and the platform's state and makes both again from their start
// values, in place (the names bound to their members stay valid). Called by runProgram.
void makeStateAfresh();

} // namespace tempora
