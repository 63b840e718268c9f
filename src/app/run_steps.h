// Steps back through a manual Run: at each wait before a quantum, the program's state and
// its picture are kept, so the page can put the Run back to the moment before its last
// quantum, exactly as it was then. The pictures are kept as the changes from one wait to the
// next (a quantum changes a few boxes and a cell), in runs, so a long Run stays small.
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
    // The framebuffer in runs of (count 1..255, value): the first step's pixels, each later
    // step's pixels XOR the step's before it.
    std::vector<std::uint8_t> runs;
};

// The steps of the Run in progress, from its first wait on.
class RunSteps {
public:
    // Keeps the program as it stands at the wait before quantum `size()`. Called while the
    // Run waits before a quantum (ProgramHooks::beforeQuantum).
    void keep(bool first);
    // How many steps are kept: the Run waits before quantum size() - 1 (or after the last).
    std::size_t size() const { return steps_.size(); }
    // Puts step k back (the state, the drawing settings, the picture; the whole screen marked
    // changed) and drops the steps after it. The Run then waits before quantum k again,
    // whatever wait of the Run it sat in: the step at the wait to begin is put back with the
    // counters the first quantum starts from. Called at a poll of a manual Run's wait.
    void restore(std::size_t k);
    void clear();
    // What the steps take in memory.
    std::size_t bytes() const;

private:
    std::vector<RunStep> steps_;
    std::vector<std::uint8_t> last_; // the latest step's picture, whole
};

} // namespace tempora
