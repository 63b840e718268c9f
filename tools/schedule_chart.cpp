/*
 * Turns a recording of quanta into an SVG chart, a CSV summary and figures per process.
 * currentQuantumRecord copies the global model's state into one record, and the other functions
 * work from the list of records alone, in the order they ran. Chart and CSV both take their
 * numbers from processFigures, so they agree.
 */
#include "schedule_chart.h"

#include <cstdio>

#include "model/scheduler_model.h"
#include "platform/framebuffer.h"

namespace tempora {

namespace {

constexpr int GridRows = ProcessCount;
// The layout is a chain from top to bottom: grid, legend, table. Another process or a taller row
// moves everything below it.
constexpr int GridBottom = chart::GridTop + GridRows * chart::RowHeight;
constexpr int LegendY = GridBottom + 26;
constexpr int TableTop = LegendY + 30;
constexpr int TableRow = 18;
constexpr int MinWidth = 560;
constexpr int TableColumnX[5] = {10, 80, 190, 270, 350};

std::string hexColour(int paletteIndex) {
    // Exactly '#', six digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", standardPalette[paletteIndex & 15]);
    return text;
}

std::string kindColour(ProcessKind kind) {
    // The colour table is indexed by the enum's value, so its order must follow ProcessKind.
    return hexColour(chart::KindColour[static_cast<int>(kind)]);
}

const char* kindLabel(ProcessKind kind) {
    switch (kind) {
    case ProcessKind::Synchronous:
        return "synchronous";
    case ProcessKind::AsyncLevel0:
        return "asynchronous, level 0";
    case ProcessKind::AsyncLevel1:
        return "asynchronous, level 1";
    }
    return "";
}

// The string goes in as it stands, so it must not contain '<' or '&'; callers here pass numbers
// and fixed words. y is the text's baseline, not its top.
void text(std::string& svg, int x, int y, const std::string& s, const char* anchor = "start") {
    svg += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" text-anchor=\"" +
           anchor + "\">" + s + "</text>\n";
}

void line(std::string& svg, int x1, int y1, int x2, int y2, const std::string& colour, int width) {
    svg += "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) + "\" x2=\"" +
           std::to_string(x2) + "\" y2=\"" + std::to_string(y2) + "\" stroke=\"" + colour +
           "\" stroke-width=\"" + std::to_string(width) + "\"/>\n";
}

void rect(std::string& svg, int x, int y, int w, int h, const std::string& colour) {
    svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + colour +
           "\"/>\n";
}

// Takes a fraction: 0.25 becomes "25.0 %".
std::string percent(double share) {
    char s[16];
    std::snprintf(s, sizeof s, "%.1f %%", share * 100.0);
    return s;
}

// Each Run starts again at cycle 0, quantum 0.
bool startsRun(const QuantumRecord& r) {
    return r.cycle == 0 && r.quantum == 0;
}

} // namespace

QuantumRecord currentQuantumRecord(std::uint64_t timeMs) {
    QuantumRecord r{};
    r.timeMs = timeMs;
    r.cycle = model.currentCycle;
    // The model counts the quanta of a cycle from 1 and records count from 0, which startsRun
    // relies on.
    r.quantum = model.quantumInCycle - 1;
    r.cell = model.timelineCell;
    r.process = processNumber(model.runningProcess);
    // slotIndex also starts at 1. Outside the table, slotProcess keeps its 0, which the chart
    // shows as "-".
    if (model.slotIndex >= 1 && model.slotIndex <= TableSlots && model.currentCycle >= 0 &&
        model.currentCycle < TableCycles)
        r.slotProcess = model.activationTable[model.currentCycle][model.slotIndex - 1];
    for (int k = 0; k < 5; ++k)
        r.asyncLevel[k] = static_cast<std::uint8_t>(model.asyncPriority[BaseProcess + 1 + k] == 1);
    // The levels are stored with each quantum, so a later change of priority does not recolour
    // cells already recorded.
    return r;
}

ProcessKind processKind(const QuantumRecord& r, int p) {
    if (p <= BaseProcess) return ProcessKind::Synchronous;
    // asyncLevel starts at the first process after the base one: with base process 5, process 8 is
    // entry 2.
    return r.asyncLevel[p - BaseProcess - 1] ? ProcessKind::AsyncLevel1 : ProcessKind::AsyncLevel0;
}

const char* kindName(ProcessKind kind) {
    switch (kind) {
    case ProcessKind::Synchronous:
        return "sync";
    case ProcessKind::AsyncLevel0:
        return "async0";
    case ProcessKind::AsyncLevel1:
        return "async1";
    }
    return "";
}

// Returns one entry per process in number order, also for those that never ran. The kind is the
// one in the last record; with no records, asynchronous processes count as level 0.
std::vector<ProcessFigures> processFigures(const std::vector<QuantumRecord>& records) {
    std::vector<ProcessFigures> figures;
    for (int p = 1; p <= ProcessCount; ++p) {
        ProcessFigures f{p, ProcessKind::Synchronous, 0, 0.0, 0};
        if (!records.empty())
            f.kind = processKind(records.back(), p);
        else if (p > BaseProcess)
            f.kind = ProcessKind::AsyncLevel0;
        // Counts the quanta in a row without p, including those before its first turn and after
        // its last. If p ran in records 0 and 4 of six, the gaps are 3 and 1, and the longest is
        // 3.
        int gap = 0;
        for (const QuantumRecord& r : records) {
            if (r.process == p) {
                ++f.quanta;
                gap = 0;
            } else if (++gap > f.longestGap) {
                f.longestGap = gap;
            }
        }
        // Skipped for an empty list, which would divide by zero.
        if (!records.empty()) f.share = static_cast<double>(f.quanta) / records.size();
        figures.push_back(f);
    }
    return figures;
}

std::string summaryCsv(const std::vector<QuantumRecord>& records) {
    std::string csv = "process,kind,quanta,share,longestGap\n";
    for (const ProcessFigures& f : processFigures(records)) {
        char row[96];
        std::snprintf(row, sizeof row, "%d,%s,%d,%.3f,%d\n", f.process, kindName(f.kind), f.quanta,
                      f.share, f.longestGap);
        csv += row;
    }
    return csv;
}

std::string scheduleChartSvg(const std::vector<QuantumRecord>& records) {
    using namespace chart;
    const int n = static_cast<int>(records.size());
    // columnX(n) is the right edge of the last cell. The minimum width keeps room for the legend
    // and table when few quanta were recorded.
    int width = columnX(n) + 20;
    if (width < MinWidth) width = MinWidth;
    // One table row for each process and one for the headings.
    const int height = TableTop + (GridRows + 1) * TableRow + 16;
    const std::string black = hexColour(0);
    const std::string grey = hexColour(7);

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
           std::to_string(width) + " " + std::to_string(height) +
           "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"12\" fill=\"" + black +
           "\">\n";
    int runs = 0;
    int cycles = 0;
    for (int k = 0; k < n; ++k) {
        if (startsRun(records[k])) ++runs;
        // The startsRun test is needed when a Run stopped in cycle 0 and the next begins there, as
        // the cycle number does not change. Cycles 0 0 1 1 0, with the last starting a Run, count
        // as 3.
        if (k == 0 || startsRun(records[k]) || records[k].cycle != records[k - 1].cycle) ++cycles;
    }
    std::string title = "TEMPORA schedule: " + std::to_string(n) + " quanta, " +
                        std::to_string(cycles) + " cycles, " + std::to_string(runs) +
                        (runs == 1 ? " Run" : " Runs");
    svg += "<title>" + title + "</title>\n";
    rect(svg, 0, 0, width, height, hexColour(15));
    text(svg, 10, 18, title);

    // The grid: row labels, then the cells that ran, then the lines over them.
    text(svg, 10, CycleTextY, "cycle");
    text(svg, 10, SlotTextY, "slot");
    for (int p = 1; p <= GridRows; ++p) {
        // The label shows the kind at the end of the recording, while each cell is coloured by the
        // kind in its own record, so the two may differ.
        ProcessKind kind =
            n > 0 ? processKind(records.back(), p)
                  : (p <= BaseProcess ? ProcessKind::Synchronous : ProcessKind::AsyncLevel0);
        // Appended, not added up: GCC 12 at -O3 warns of a false overlap otherwise.
        std::string label = "P";
        label += std::to_string(p);
        label += ' ';
        label += kindName(kind);
        text(svg, 10, rowY(p) + 13, label);
    }
    svg += "<g id=\"cells\">\n";
    for (int k = 0; k < n; ++k) {
        const QuantumRecord& r = records[k];
        // A quantum with no valid process leaves its column empty but still gets its slot text.
        // Cells are one unit smaller on each side to leave room for the lines.
        if (r.process >= 1 && r.process <= GridRows)
            rect(svg, columnX(k) + 1, rowY(r.process) + 1, CellWidth - 2, RowHeight - 2,
                 kindColour(processKind(r, r.process)));
        text(svg, columnX(k) + CellWidth / 2, SlotTextY,
             r.slotProcess > 0 ? std::to_string(r.slotProcess) : "-", "middle");
    }
    svg += "</g>\n";
    // One line more than there are rows, to close the grid at the bottom.
    for (int p = 0; p <= GridRows; ++p)
        line(svg, GridLeft, rowY(p + 1), columnX(n), rowY(p + 1), grey, 1);
    // Runs to n inclusive to draw the closing line on the right. There is no record n, so k == n
    // must be tested before records[k] is read, and the break below comes before the cycle's
    // number.
    for (int k = 0, run = 0; k <= n; ++k) {
        bool cycleStart =
            k == n || k == 0 || startsRun(records[k]) || records[k].cycle != records[k - 1].cycle;
        if (!cycleStart) {
            line(svg, columnX(k), GridTop, columnX(k), GridBottom, grey, 1);
            continue;
        }
        bool runStart = k < n && startsRun(records[k]);
        if (runStart) ++run;
        line(svg, columnX(k), CycleTextY - 12, columnX(k), GridBottom, black, runStart ? 3 : 2);
        if (k == n) break;
        text(svg, columnX(k) + 4, CycleTextY, std::to_string(records[k].cycle));
        // Numbered only when there are several Runs to tell apart.
        if (runStart && runs > 1) text(svg, columnX(k) + 4, RunTextY, "Run " + std::to_string(run));
    }

    // The legend.
    int x = 10;
    for (ProcessKind kind :
         {ProcessKind::Synchronous, ProcessKind::AsyncLevel0, ProcessKind::AsyncLevel1}) {
        rect(svg, x, LegendY - 11, 12, 12, kindColour(kind));
        text(svg, x + 18, LegendY, kindLabel(kind));
        // Allows 8 units per letter plus 40 for the box and spacing: "synchronous" has 11 letters,
        // so the next entry starts 128 further right.
        x += 40 + 8 * static_cast<int>(std::string(kindLabel(kind)).size());
    }

    // The figures per process.
    static const char* const Headings[5] = {"process", "kind", "quanta", "share", "longest gap"};
    for (int c = 0; c < 5; ++c)
        text(svg, TableColumnX[c], TableTop, Headings[c]);
    line(svg, 10, TableTop + 5, TableColumnX[4] + 100, TableTop + 5, black, 1);
    int y = TableTop + TableRow;
    for (const ProcessFigures& f : processFigures(records)) {
        text(svg, TableColumnX[0], y, std::to_string(f.process));
        text(svg, TableColumnX[1], y, kindName(f.kind));
        text(svg, TableColumnX[2], y, std::to_string(f.quanta));
        text(svg, TableColumnX[3], y, percent(f.share));
        text(svg, TableColumnX[4], y, std::to_string(f.longestGap));
        y += TableRow;
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace tempora
