// The one platform state, and the names bound to its members.
#include "platform/platform_state.h"

#include <memory>

namespace tempora {

namespace {

PlatformState state;

} // namespace

// Bound once, at constant initialisation: before any code runs, whatever the order of files.
Framebuffer& framebuffer = state.framebuffer;
DrawingState& drawing = state.drawing;
KeyEvent& keyEvent = state.keyEvent;
KeyQueue& keyQueue = state.keyQueue;
PollHistory& pollHistory = state.pollHistory;
BackendLink& backendLink = state.backendLink;
QuietMode& quietMode = state.quietMode;

PlatformState& platformState() { return state; }

void makePlatformStateAfresh() {
    std::destroy_at(&state);
    std::construct_at(&state);
}

} // namespace tempora
