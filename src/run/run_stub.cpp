// STUB: replaced by run_screen.cpp, quantum_step.cpp, process_bodies.cpp, run_loop.cpp.
#include "run/run.h"

namespace tempora {
// Empty bodies let callers link without the Run. They define the same names as the real sources,
// so only one of the two may be linked.
void runCommand() {}
void drawRunScreen() {}
void drawSyncReadyBox() {}
void drawAsyncQueue0Box() {}
void drawAsyncQueue1Box() {}
void drawSyncSleepBox() {}
void drawAsyncSleepBox() {}
void drawArrowScip(std::int16_t, std::string_view) {}
void drawArrowWaitReactiv(std::int16_t, std::string_view) {}
void drawArrowDispatch(std::int16_t, std::string_view) {}
void drawArrowExit(std::int16_t, std::string_view) {}
void drawArrowActiv(std::int16_t, std::string_view) {}
void drawStatusBoxes() {}
void showCycleAndQuantum(std::int16_t, std::int16_t) {}
void runSimulation() {}
void quantumStep() {}
void dispatchProcessBody() {}
// The observer is dropped, and runSimulation above returns without running a quantum.
void setQuantumObserver(QuantumObserver) {}
} // namespace tempora
