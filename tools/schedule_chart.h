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
};

// The quantum just marked, from the model.
QuantumRecord currentQuantumRecord(std::uint64_t timeMs);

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

// Processes 1..10 in order.
std::vector<ProcessFigures> processFigures(const std::vector<QuantumRecord>& records);

// "process,kind,quanta,share,longestGap", then one row per process 1..10.
std::string summaryCsv(const std::vector<QuantumRecord>& records);

std::string scheduleChartSvg(const std::vector<QuantumRecord>& records);

// Where the chart puts things, in SVG user units (one unit is one pixel when rendered at
// its own size).
namespace chart {
constexpr int CellWidth = 20;
constexpr int RowHeight = 18;
constexpr int GridLeft = 110;
constexpr int GridTop = 72;
constexpr int RunTextY = 34;   // "Run 2" at the start of each Run after the first
constexpr int CycleTextY = 50; // the cycle number at the start of each cycle
constexpr int SlotTextY = 66;  // the slot's process above each column
// The palette colours of the three kinds: green, red, blue.
constexpr int KindColour[3] = {2, 4, 1};

// Left edge of column k; top edge of the row of process p (1..10).
constexpr int columnX(int k) {
    return GridLeft + k * CellWidth;
}
constexpr int rowY(int p) {
    return GridTop + (p - 1) * RowHeight;
}
} // namespace chart

} // namespace tempora
