// The platform's state for one program run, in one object: the picture and the drawing
// settings, the keys and the poll history, the delay speed and the backend. runProgram
// makes it afresh (makePlatformStateAfresh) before every run, so a run starts from these
// start values by construction. The names the operations use (framebuffer, drawing,
// keyEvent) are its members.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/framebuffer.h"
#include "platform/key_queue.h"
#include "platform/platform.h"

namespace tempora {

class Backend;

struct KeyQueue {
    PcKey keys[KeyQueueCapacity];
    std::size_t head = 0;
    std::size_t size = 0;
};

// What the last poll saw, to tell an idle program from a busy one.
struct PollHistory {
    bool lastPollEmpty = false;
    std::uint64_t generationAtLastPoll = 0;
    bool delayedSinceLastPoll = false;
};

struct PlatformState {
    Framebuffer framebuffer{};
    DrawingState drawing{};
    KeyEvent keyEvent{};
    KeyQueue keyQueue{};
    PollHistory pollHistory{};
    double delaySpeed = 1;
    Backend* backend = nullptr;
};

// The one platform state. Called by the operations of the platform and by whoever walks
// the state (the tests).
PlatformState& platformState();

// Destroys the platform state and makes it again from its start values, in place (the
// names bound to its members stay valid). Called by runProgram before the backend is set.
void makePlatformStateAfresh();

} // namespace tempora
