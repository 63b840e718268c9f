// The owners of the program's state, together.
#include "app/program_state.h"

#include "platform/platform_state.h"

namespace tempora {

ProgramState snapshotProgramState() {
    return ProgramState{model, colours, shell, menu, dialog, bodyRequests};
}

void makeStateAfresh() {
    makeModelAfresh();
    makeScreenStateAfresh();
    makeDialogStateAfresh();
    makeRunStateAfresh();
    makePlatformStateAfresh();
}

} // namespace tempora
