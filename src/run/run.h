// The Run command: the Run screen, the quantum step, the process bodies and the run loop.
#pragma once

#include <cstdint>
#include <string_view>

namespace tempora {

// Called by the run loop after every quantum, once its timeline cell is marked: how a
// caller of the program watches a Run (the script driver's trace). done may be null.
struct QuantumHook {
    void* context = nullptr;
    void (*done)(void* context) = nullptr;
};

// Called by the command executor for the row "Run".
void runCommand(const QuantumHook& hook);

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
void runSimulation(const QuantumHook& hook);
void quantumStep();
void dispatchProcessBody();

} // namespace tempora
