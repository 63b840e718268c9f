// Steps back through a manual Run: at each wait before a quantum, the program's state and
// its picture are kept (the picture packed: the Run screen is mostly flat colour), so the
// page can put the Run back to the moment before its last quantum, exactly as it was then.
#pragma once

#include <cstdint>
#include <vector>

#include "app/program_state.h"
#include "platform/framebuffer.h"

namespace tempora {

// The program at one wait before a quantum.
struct RunStep {
    bool first = false; // the wait to begin: the Run's counters are not yet set
    ProgramState state;
    DrawingState drawing;
    KeyEvent keyEvent;
    std::uint8_t background;
    std::vector<std::uint8_t> pixels; // the framebuffer in runs: count (1..255), value
};

// The step of the program as it stands. Called while the Run waits before a quantum
// (ProgramHooks::beforeQuantum).
RunStep takeRunStep(bool first);

// Puts the step back: the state, the drawing settings and the picture, and marks the whole
// screen changed for the next present. The Run is then waiting before that quantum again,
// whatever wait it sat in: the step at the wait to begin is put back with the counters the
// first quantum starts from. Called at a poll of a manual Run's wait.
void restoreRunStep(const RunStep& step);

// What the step takes in memory.
std::size_t runStepBytes(const RunStep& step);

} // namespace tempora
