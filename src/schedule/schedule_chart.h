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

// ---- The same chart in pieces, a quantum at a time ----------------------------------------
//
// The page's live chart adds a column per quantum instead of drawing the whole chart again:
// the pieces below, joined as scheduleChartSvg joins them, are its text byte for byte:
//   top root title head <g id="repaus"> repaus... </g> <g id="cells"> cell... </g>
//   [pairsLabel <g id="pairs" font-size="9"> pair... </g>] lines columnLine(0..n) tail </svg>

// What the chart's head and tail need of the records, kept as they come.
struct ChartTally {
    int runs = 0, cycles = 0, pairs = 0;
    ScheduleTotals totals;
    // Counts records[k], the latest.
    void add(const std::vector<QuantumRecord>& records, std::size_t k);
};
ChartTally chartTallyOf(const std::vector<QuantumRecord>& records);

// The pieces that change with every quantum but do not grow with the Run.
struct ChartPieces {
    std::string top;        // the XML declaration
    std::string root;       // the <svg ...> element's start tag, its size the columns'
    std::string title;      // the <title> element
    std::string head;       // the background, the heading, the counts, the row labels
    std::string pairsLabel; // "primitiva" under the row labels, "" while no column has a pair
    std::string lines;      // the rows' lines, as long as the columns
    std::string tail;       // the legend and the figures
};
ChartPieces chartPieces(const std::vector<QuantumRecord>& records, const ChartTally& tally,
                        const std::string& title);

// Column k's own pieces: its cells in Repaus, its process's cell and slot, its request pair.
struct ChartColumn {
    std::string repaus, cell, pair;
};
ChartColumn chartColumn(const QuantumRecord& record, int k);

// The line on the left of column k (0..n; n: the end), with the cycle's number where a cycle
// starts and "Run r" where Run r starts when the chart holds runs > 1.
std::string chartColumnLine(const std::vector<QuantumRecord>& records, std::size_t k, int runs, int run);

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
