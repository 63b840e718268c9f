// The quanta of a Run as records: each taken when its timeline cell is marked, with the
// configuration it ran under and the quantum step's decision. The chart, the summary, the
// explanations, the handouts and the comparisons all read these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"

namespace tempora {

// One quantum of a Run, taken when its timeline cell is marked.
struct QuantumRecord {
    std::uint64_t timeMs;
    int cycle, quantum, cell;   // zero-based, as the trace gives them
    int process;                // the process that ran, 1..10 (0 none)
    int slotProcess;            // the activation table's process of the slot (0 empty)
    std::uint8_t asyncLevel[5]; // priority level of processes 6..10 then
    std::uint8_t sleeping[10];  // 1 for the processes 1..10 in Repaus during the Run
    std::int8_t cycles, quantaPerCycle; // the Run's counts
    bool automatic;             // the working mode
    char label[8];              // the cell's label, "7" or a request's pair "3,7"
    QuantumDecision why;        // what the quantum step decided, and why
};

// The quantum just marked, from the model.
QuantumRecord currentQuantumRecord(std::uint64_t timeMs);

// The quantum in its cycle and the cell, counted as the trace gives them. The model counts a
// cycle's quanta in 16 bits, as the Run screen shows them, and a cycle that never ends (a
// table whose quanta do not add up) wraps past 32,767; this count does not.
struct QuantumCount {
    bool inRun = false; // false until the first quantum of a Run
    int cycle = 0;
    std::int64_t quantum = 0; // zero-based, in the cycle
    std::int64_t cell = 0;

    // Called when a Run starts again: its first quantum counts from zero.
    void restart() { inRun = false; }
    // Called once per quantum, when its timeline cell is marked.
    void next();
    // The record of the quantum just counted, with the wide count put in (clamped to int).
    QuantumRecord record(std::uint64_t timeMs) const;
};

enum class ProcessKind { Synchronous, AsyncLevel0, AsyncLevel1 };

// The kind of process p (1..10) in record r.
ProcessKind processKind(const QuantumRecord& r, int p);
const char* kindName(ProcessKind kind); // "sync", "async0", "async1"

// Whether process p (1..10) was in Repaus in record r.
bool inRepaus(const QuantumRecord& r, int p);

// Records as text, a line each, and read back: the page keeps a Run (Compare's reference)
// in the browser's storage across a reload of itself. Reading is false, and leaves records
// empty, for any text not written so.
std::string recordsText(const std::vector<QuantumRecord>& records);
bool readRecordsText(std::string_view text, std::vector<QuantumRecord>& records);

// The configuration of record r's Run in one line, in the lesson's words:
// "cycles 3, quanta 5, repaus 4 6, priority 9, mode automatic".
std::string configurationLine(const QuantumRecord& r);

} // namespace tempora
