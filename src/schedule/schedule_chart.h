// The schedule as a teacher shows it: every quantum run so far, as an SVG chart (one row
// per process, one column per quantum, the activation slot's process above each column)
// and as figures per process (quanta received, share, longest run of quanta without it),
// which the chart and the summary CSV both give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

struct ProcessFigures {
    int process;
    ProcessKind kind; // as in the latest record
    int quanta;       // quanta received
    double share;     // quanta / all quanta, 0 when none ran
    int longestGap;   // the longest run of consecutive quanta that went to others
};

// Processes 1..10 in order. Here, in summaryCsv and in the chart, the kinds and states
// before the first quantum are those the model holds (the lesson's, say).
std::vector<ProcessFigures> processFigures(const std::vector<QuantumRecord>& records);

// Whether process p (1..10) was in Repaus in record r.
bool inRepaus(const QuantumRecord& r, int p);

// The configuration of record r's Run in one line, in the lesson's words:
// "cycles 3, quanta 5, repaus 4 6, priority 9, mode automatic".
std::string configurationLine(const QuantumRecord& r);

// "process,kind,quanta,share,longestGap,state", then one row per process 1..10; state is
// "ready" or "sleeping" (in Repaus), as in the latest record.
std::string summaryCsv(const std::vector<QuantumRecord>& records);

// The chart as an SVG document; title names it (a lesson's name; "TEMPORA" when empty).
// Text in, text out: the page draws it with the same code.
std::string scheduleChartSvg(const std::vector<QuantumRecord>& records, const std::string& title = "");

// Where the chart puts things, in SVG user units (one unit is one pixel when rendered at
// its own size).
namespace chart {
constexpr int CellWidth = 20;
constexpr int RowHeight = 18;
constexpr int GridLeft = 180;
constexpr int GridTop = 72;
constexpr int StateTextX = 122; // "Repaus" beside the row label of a sleeping process
constexpr int RunTextY = 34;   // "Run 2" at the start of each Run after the first
constexpr int CycleTextY = 50; // the cycle number at the start of each cycle
constexpr int SlotTextY = 66;  // the slot's process above each column
// The palette colours of the three kinds: green, red, blue.
constexpr int KindColour[3] = {2, 4, 1};
// The colour a cell of a process in Repaus is shaded with.
constexpr std::uint32_t RepausShade = 0xDDDDDD;

// Left edge of column k; top edge of the row of process p (1..10).
constexpr int columnX(int k) {
    return GridLeft + k * CellWidth;
}
constexpr int rowY(int p) {
    return GridTop + (p - 1) * RowHeight;
}
// The request pairs under the grid, one under each column that has one.
constexpr int PairTextY = GridTop + 10 * RowHeight + 14;
} // namespace chart

} // namespace tempora
