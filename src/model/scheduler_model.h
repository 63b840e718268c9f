// The one state of the simulated scheduler and its process lists.
//
// Read and written directly by the shell, the command executor, the editors, the
// displays and the Run. Reset once at start-up; nothing is saved.
#pragma once

#include <cstdint>
#include <string>

namespace tempora {

constexpr std::int16_t EmptySlot = -48; // draws as character code 0: blank
constexpr int ListSlots = 5;
constexpr int TableCycles = 5;
constexpr int TableSlots = 5;
constexpr int ProcessCount = 10;
constexpr std::int16_t BaseProcess = 5;

// Five slots numbered 1..5; the occupied ones form a prefix in order of arrival.
struct ProcessList {
    std::int16_t slots[ListSlots];

    std::int16_t& operator[](int k) { return slots[k - 1]; }
    std::int16_t operator[](int k) const { return slots[k - 1]; }
};

struct SchedulerModel {
    // Configuration.
    std::int16_t cycleCount;
    std::int16_t quantaPerCycle;
    std::int16_t activationTable[TableCycles][TableSlots]; // 0 empty, 1..5 process
    std::int16_t quantumTable[TableCycles][TableSlots];    // quanta of the slot
    std::int16_t sleeping[ProcessCount + 1];               // [1..10]; 1 = Repaus
    std::int16_t asyncPriority[ProcessCount + 1];          // [6..10]; 0 or 1
    bool automaticMode;
    std::int16_t stepDelay; // ms between the animation phases of a quantum

    // Process lists.
    ProcessList syncReadyList;
    ProcessList syncSleepList;
    ProcessList asyncQueue0;
    ProcessList asyncQueue1;
    ProcessList asyncSleepList;
    std::int16_t asyncQueue0Count;
    std::int16_t asyncQueue1Count;
    std::int16_t asyncTaken0;
    std::int16_t asyncTaken1;

    // State of a Run.
    char runningProcess; // ' ' none, '1'..'9', '0' for process 10
    std::int16_t currentCycle;
    std::int16_t quantumInCycle;
    std::int16_t nextSwitchAt;
    std::int16_t slotIndex;
    std::int16_t timelineCell;
    std::int16_t cellWidth;
    std::string timelineLabel;
    std::string timelineLabelPair;
    std::string modeText;

    // Hook cells of the process bodies.
    std::int16_t primitiveCode[ProcessCount + 1];
    char primitiveTarget;
};

// The one scheduler state of a run, owned here.
extern SchedulerModel& model;

// Destroys the model and makes it again from its start values, in place (the name stays
// bound). Called by makeStateAfresh (app/program_state.h) before every run.
void makeModelAfresh();

// Called once by start-up, after the graphics have started.
void resetSchedulerModel();

// Called by the main loop at the top of every pass.
void rebuildAsyncLists();

// List operations; a process number outside the list's class is ignored.
void addToSyncReady(std::int16_t p);
void removeFromSyncReady(std::int16_t p);
void addToSyncSleep(std::int16_t p);
void removeFromSyncSleep(std::int16_t p);
void addToAsyncSleep(std::int16_t p);
void enqueueAsync0(std::int16_t p);
void dequeueAsync0();
void enqueueAsync1(std::int16_t p);
void dequeueAsync1();

// The state command's change once its digit is typed: the Repaus flag, and a synchronous
// process moved to the end of its list, even when its state stays the same (the main loop
// rebuilds the asynchronous lists from the flags). Also used to apply a lesson.
void setProcessState(std::int16_t p, bool ready);

// Character of a process as runningProcess holds it ('0' for 10), and back.
char processCharacter(std::int16_t p);
std::int16_t processNumber(char c);

} // namespace tempora
