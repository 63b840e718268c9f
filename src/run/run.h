// The Run command: the Run screen, the quantum step, the process bodies and the run loop.
#pragma once

#include <cstdint>
#include <string_view>

namespace tempora {

// Called by the command executor for the row "Run".
void runCommand();

// ---- Run screen (drawn inside the Run viewport) ---------------------------------------
void drawRunScreen();
void drawSyncReadyBox();
void drawAsyncQueue0Box();
void drawAsyncQueue1Box();
void drawSyncSleepBox();
void drawAsyncSleepBox();
void drawArrowScip(std::int16_t colour, std::string_view label);
void drawArrowWaitReactiv(std::int16_t colour, std::string_view label);
void drawArrowDispatch(std::int16_t colour, std::string_view label);
void drawArrowExit(std::int16_t colour, std::string_view label);
void drawArrowActiv(std::int16_t colour, std::string_view label);
void drawStatusBoxes();
void showCycleAndQuantum(std::int16_t cycle, std::int16_t quantum);

// ---- Scheduling -------------------------------------------------------------------------
void runSimulation();
void quantumStep();
void dispatchProcessBody();

// Observer of every quantum run, for the script driver's trace; called by the run loop
// after the quantum's cell is marked. nullptr: none.
using QuantumObserver = void (*)();
void setQuantumObserver(QuantumObserver observer);

} // namespace tempora
