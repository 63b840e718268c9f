// The platform's state for one program run, in one object: the picture and the drawing
// settings, the keys and the poll history, the delay speed and the backend. runProgram
// makes it afresh (makePlatformStateAfresh) before every run, so a run starts from these
// start values by construction. The operations reach it through the names of its members
// (framebuffer, drawing, keyEvent, keyQueue, ...), one way.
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

// The backend in use and the speed its delays run at.
struct BackendLink {
    Backend* backend = nullptr;
    double delaySpeed = 1;
};

// A forecast's run of the program (platform.h: setQuiet).
struct QuietMode {
    bool on = false;
    std::uint8_t answerCharCode = 0, answerScanCode = 0;
};

struct PlatformState {
    Framebuffer framebuffer{};
    DrawingState drawing{};
    KeyEvent keyEvent{};
    KeyQueue keyQueue{};
    PollHistory pollHistory{};
    BackendLink backendLink{};
    QuietMode quietMode{};
};

// The members under the names the platform's operations use (framebuffer, drawing and
// keyEvent are declared where every folder sees them).
extern KeyQueue& keyQueue;
extern PollHistory& pollHistory;
extern BackendLink& backendLink;
extern QuietMode& quietMode;

// The one platform state. Called by the operations of the platform and by whoever walks
// the state (the tests).
PlatformState& platformState();

// Destroys the platform state and makes it again from its start values, in place (the
// names bound to its members stay valid). Called by runProgram before the backend is set.
void makePlatformStateAfresh();

} // namespace tempora
