// The one program state, and the owners' names bound to its members.
#include "app/program_state.h"

#include <memory>

#include "platform/platform_state.h"

namespace tempora {

namespace {

ProgramState state;

} // namespace

// Bound once, at constant initialisation: before any code runs, whatever the order of files.
SchedulerModel& model = state.model;
ColourSettings& colours = state.colours;
ShellState& shell = state.shell;
MenuState& menu = state.menu;
DialogState& dialog = state.dialog;
BodyRequests& bodyRequests = state.bodyRequests;

ProgramState& programState() { return state; }

void makeStateAfresh() {
    std::destroy_at(&state);
    std::construct_at(&state);
    makePlatformStateAfresh();
}

} // namespace tempora
