// The owners of the program's state, together.
#include "app/program_state.h"

#include "platform/platform_state.h"

namespace tempora {

ProgramState snapshotProgramState() {
    // The values are matched by position, so this list must follow the member order of
    // ProgramState.
    return ProgramState{model, colours, shell, menu, dialog, bodyRequests, lastDecision};
}

// Assigns into the existing objects, so references such as dialog stay bound. Platform state is
// not part of the copy; RunSteps::restore puts back the pieces it needs.
void restoreProgramState(const ProgramState& s) {
    model = s.model;
    colours = s.colours;
    shell = s.shell;
    menu = s.menu;
    dialog = s.dialog;
    bodyRequests = s.bodyRequests;
    lastDecision = s.lastDecision;
}

void makeStateAfresh() {
    makeModelAfresh();
    makeScreenStateAfresh();
    makeDialogStateAfresh();
    makeRunStateAfresh();
    makePlatformStateAfresh();
}

} // namespace tempora
