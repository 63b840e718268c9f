// The schedule as a teacher shows it: every quantum run so far, as an SVG chart (one row
// per process, one column per quantum, the activation slot's process above each column)
// and as figures per process (quanta received, share, longest run of quanta without it),
// which the chart and the summary CSV both give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/scheduler_model.h"
#include "schedule/run_records.h"

namespace tempora {

struct ProcessFigures {
    int process;
    ProcessKind kind; // as in the latest record
    int quanta;       // quanta received
    double share;     // quanta / all quanta, 0 when none ran
    int longestGap;   // the longest run of consecutive quanta that went to others
};

// What the figures need of the quanta, kept as they come: a summary of any number of Runs
// holds no record.
struct ScheduleTotals {
    std::int64_t records = 0;                 // quanta so far
    std::int64_t quanta[ProcessCount] = {};   // received, by process 1..10
    std::int64_t gap[ProcessCount] = {};      // quanta that went to others since its last
    std::int64_t longestGap[ProcessCount] = {};
    QuantumRecord latest{};                   // the kinds and states of the latest quantum

    void add(const QuantumRecord& r);
};

ScheduleTotals totalsOf(const std::vector<QuantumRecord>& records);

// Processes 1..10 in order. Here, in summaryCsv and in the chart, the kinds and states
// before the first quantum are those the model holds (the lesson's, say).
std::vector<ProcessFigures> processFigures(const ScheduleTotals& totals);
std::vector<ProcessFigures> processFigures(const std::vector<QuantumRecord>& records);

// "process,kind,quanta,share,longestGap,state", then one row per process 1..10; state is
// "ready" or "sleeping" (in Repaus), as in the latest record.
std::string summaryCsv(const ScheduleTotals& totals);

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
