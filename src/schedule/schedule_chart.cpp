/*
 * Draws recorded quanta as an SVG chart and reduces them to figures per process for the chart's
 * table and the CSV. ScheduleTotals takes one quantum at a time, and processFigures turns its
 * totals into counts, shares and gaps, so a caller can keep a summary without keeping records. The
 * chart needs the records themselves, in the order they ran, because it finds the start of cycles
 * and Runs by comparing neighbours. With no quanta yet, kinds and sleeping states come from the
 * model instead. The SVG is built by appending to one string, and what is appended later paints
 * over what came before.
 */
#include "schedule/schedule_chart.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/scheduler_model.h"
#include "platform/framebuffer.h"
#include "text/printable.h"

namespace tempora {

namespace {

// The vertical layout is a chain from the grid downwards: GridBottom is 72 + 10 * 18 = 252, the
// pair text sits at 266, the legend at 292 and the table at 336. Changing the row height or the
// number of rows moves everything below.
constexpr int GridRows = ProcessCount;
constexpr int GridBottom = chart::GridTop + GridRows * chart::RowHeight;
constexpr int LegendY = chart::PairTextY + 26;
constexpr int TableTop = LegendY + 44;
constexpr int TableRow = 18;
constexpr int MinWidth = 560;
constexpr int TableColumnX[5] = {10, 80, 190, 270, 350};

// The mask keeps the index within the sixteen palette entries. The buffer holds "#", six digits
// and the closing zero.
std::string hexColour(int paletteIndex) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", standardPalette[paletteIndex & 15]);
    return text;
}

std::string kindColour(ProcessKind kind) {
    return hexColour(chart::KindColour[static_cast<int>(kind)]);
}

// The legend in the screen's words, and in English under them.
struct LegendEntry {
    const char* words;
    const char* english;
};
// In the order of ProcessKind, because the legend loop turns an index here into a kind to look up
// its colour.
constexpr LegendEntry KindLegend[3] = {
    {"sincron", "synchronous"},
    {"asincron nivel 0", "asynchronous, level 0"},
    {"asincron nivel 1", "asynchronous, level 1"},
};
constexpr LegendEntry RepausLegend = {"Repaus", "sleeping"};

// A row label's kind: "sincron", "asincron 0", "asincron 1".
const char* kindWords(ProcessKind kind) {
    switch (kind) {
    case ProcessKind::Synchronous:
        return "sincron";
    case ProcessKind::AsyncLevel0:
        return "asincron 0";
    case ProcessKind::AsyncLevel1:
        return "asincron 1";
    }
    return "";
}

// Text as SVG character data.
std::string escaped(const std::string& s) {
    // Quotes pass through unchanged, so the result suits the content of an element, not an
    // attribute value.
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

// The string goes in as it stands, so a caller with text from outside, such as a title or a cell
// label, escapes it first. y is the baseline of the text, not its top.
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

// Takes a fraction: 2 quanta of 15 come out as "13.3 %".
std::string percent(double share) {
    char s[16];
    std::snprintf(s, sizeof s, "%.1f %%", share * 100.0);
    return s;
}

// "1 quantum", "15 quanta".
std::string counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Each Run starts again at cycle 0, quantum 0.
bool startsRun(const QuantumRecord& r) {
    // Both tests are needed, since quantum 0 opens every cycle and cycle 0 holds more than one
    // quantum when the cycle is longer.
    return r.cycle == 0 && r.quantum == 0;
}

} // namespace

namespace {

// The latest quantum's kinds and states, or before the first quantum the configuration as
// the model holds it (the lesson's states and levels, say).
QuantumRecord latestRecord(const ScheduleTotals& totals) {
    // Before the first quantum totals.latest is all zeros, which would show every process awake
    // and every asynchronous one at level 0.
    return totals.records > 0 ? totals.latest : currentQuantumRecord(0);
}

} // namespace

// The process that ran has its gap cleared and all the others grow by one. The longest gap is
// updated as a gap grows, so one still open at the end counts too. For quanta given to 1, 2, 1, 1
// the gap of process 2 goes 1, 0, 1, 2 and its longest is 2. A quantum with process 0 lengthens
// every gap, and gaps carry on from one Run into the next.
void ScheduleTotals::add(const QuantumRecord& r) {
    ++records;
    for (int p = 1; p <= ProcessCount; ++p) {
        if (r.process == p) {
            ++quanta[p - 1];
            gap[p - 1] = 0;
        } else if (++gap[p - 1] > longestGap[p - 1]) {
            longestGap[p - 1] = gap[p - 1];
        }
    }
    latest = r;
}

ScheduleTotals totalsOf(const std::vector<QuantumRecord>& records) {
    ScheduleTotals totals;
    for (const QuantumRecord& r : records) totals.add(r);
    return totals;
}

// Counts are clamped to int for display, but the share is computed from the full 64-bit totals.
// Quanta in which no process ran are part of the divisor, so the shares can add up to less than 1.
std::vector<ProcessFigures> processFigures(const ScheduleTotals& totals) {
    auto narrow = [](std::int64_t n) { return static_cast<int>(std::min<std::int64_t>(n, INT_MAX)); };
    std::vector<ProcessFigures> figures;
    const QuantumRecord latest = latestRecord(totals);
    for (int p = 1; p <= ProcessCount; ++p) {
        ProcessFigures f{p, processKind(latest, p), narrow(totals.quanta[p - 1]), 0.0,
                         narrow(totals.longestGap[p - 1])};
        // Without this test an empty schedule would divide zero by zero; the share stays 0.0
        // instead.
        if (totals.records > 0)
            f.share = static_cast<double>(totals.quanta[p - 1]) / static_cast<double>(totals.records);
        figures.push_back(f);
    }
    return figures;
}

std::vector<ProcessFigures> processFigures(const std::vector<QuantumRecord>& records) {
    return processFigures(totalsOf(records));
}

std::string summaryCsv(const ScheduleTotals& totals) {
    std::string csv = "process,kind,quanta,share,longestGap,state\n";
    const QuantumRecord latest = latestRecord(totals);
    for (const ProcessFigures& f : processFigures(totals)) {
        char row[112];
        const bool sleeping = inRepaus(latest, f.process);
        // The share in thousandths with an exponent ("133E-3", 0.133): a decimal point is read
        // as a thousands separator where the comma is the decimal one (a spreadsheet in
        // Romanian makes 0.133 into 133), an exponent the same everywhere.
        const long thousandths = std::lround(f.share * 1000);
        // A share that rounds to zero is written as a plain 0. The temporary string behind c_str()
        // lives until the whole call has returned, so the pointer is good while snprintf reads it.
        std::snprintf(row, sizeof row, "%d,%s,%d,%s,%d,%s\n", f.process, kindName(f.kind), f.quanta,
                      thousandths == 0 ? "0" : (std::to_string(thousandths) + "E-3").c_str(), f.longestGap,
                      sleeping ? "sleeping" : "ready");
        csv += row;
    }
    return csv;
}

// Goes through the records once to count Runs and cycles and to look for request pairs, as the
// title, the labels and the pair row depend on them. Then it paints from back to front:
// background, shading, cells, grid lines, legend and table.
std::string scheduleChartSvg(const std::vector<QuantumRecord>& records, const std::string& title) {
    using namespace chart;
    const int n = static_cast<int>(records.size());
    int runs = 0;
    int cycles = 0;
    bool pairs = false;
    for (int k = 0; k < n; ++k) {
        if (startsRun(records[k])) ++runs;
        // Testing k == 0 first keeps records[k - 1] from being read before the start. The Run test
        // counts the second of two one-cycle Runs, where the cycle number is 0 on both sides.
        if (k == 0 || startsRun(records[k]) || records[k].cycle != records[k - 1].cycle) ++cycles;
        // A comma in the label marks a cell with a request, such as "3,7".
        pairs |= std::strchr(records[k].label, ',') != nullptr;
    }
    std::string heading = title.empty() ? "TEMPORA" : title;
    // The heading describes the configuration of the last record, even when earlier Runs used
    // another.
    if (n > 0) heading += ": " + configurationLine(records.back());
    const std::string counts = counted(n, "quantum", "quanta") + ", " + counted(runs, "Run", "Runs");

    // Wide enough for the columns and for the heading (about 7.3 units a character).
    int width = std::max({columnX(n) + 20, MinWidth, 20 + static_cast<int>(displayWidth(heading)) * 73 / 10});
    // One heading line and ten process rows below TableTop, then a margin: 336 + 11 * 18 + 16 =
    // 550.
    const int height = TableTop + (GridRows + 1) * TableRow + 16;
    const std::string black = hexColour(0);
    const std::string grey = hexColour(7);
    const std::string shade = hex(RepausShade);

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
           std::to_string(width) + " " + std::to_string(height) +
           "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"12\" fill=\"" + black +
           "\">\n";
    svg += "<title>" + escaped(heading) + " (" + counted(n, "quantum", "quanta") + ", " +
           counted(cycles, "cycle", "cycles") + ", " + counted(runs, "Run", "Runs") + ")</title>\n";
    // Has to come first, because a later rectangle of this size would cover the drawing.
    rect(svg, 0, 0, width, height, hexColour(15));
    text(svg, 10, 18, escaped(heading));
    text(svg, 10, RunTextY, counts);

    // The grid: row labels, then the cells of Repaus and those that ran, then the lines.
    text(svg, 10, CycleTextY, "ciclu");
    text(svg, 10, SlotTextY, "slot");
    // Before the first quantum the rows show the configuration as the model holds it.
    const QuantumRecord latest = n > 0 ? records.back() : currentQuantumRecord(0);
    for (int p = 1; p <= GridRows; ++p) {
        const ProcessKind kind = processKind(latest, p);
        // Appended, not added up: GCC 12 at -O3 warns of a false overlap otherwise.
        std::string label = "P";
        label += std::to_string(p);
        label += ' ';
        label += kindWords(kind);
        text(svg, 10, rowY(p) + 13, label);
        if (inRepaus(latest, p)) text(svg, StateTextX, rowY(p) + 13, "Repaus");
    }
    // Shading goes under the cells, so a quantum that ran is painted over it. It follows each
    // record's own sleeping states, while the row labels above show only the latest.
    svg += "<g id=\"repaus\">\n";
    for (int k = 0; k < n; ++k)
        for (int p = 1; p <= GridRows; ++p)
            if (inRepaus(records[k], p)) rect(svg, columnX(k), rowY(p), CellWidth, RowHeight, shade);
    svg += "</g>\n<g id=\"cells\">\n";
    for (int k = 0; k < n; ++k) {
        const QuantumRecord& r = records[k];
        // When no process ran, the column gets no cell. The inset of one unit on each side leaves
        // an 18 by 16 block, clear of the grid lines.
        if (r.process >= 1 && r.process <= GridRows)
            rect(svg, columnX(k) + 1, rowY(r.process) + 1, CellWidth - 2, RowHeight - 2,
                 kindColour(processKind(r, r.process)));
        // This is the process the table gave the slot to, which can differ from the coloured cell
        // below it.
        text(svg, columnX(k) + CellWidth / 2, SlotTextY,
             r.slotProcess > 0 ? std::to_string(r.slotProcess) : "-", "middle");
    }
    svg += "</g>\n";
    // A body's request: its pair under the column, as the Run screen labels the cell.
    if (pairs) {
        text(svg, 10, PairTextY, "primitiva");
        svg += "<g id=\"pairs\" font-size=\"9\">\n";
        for (int k = 0; k < n; ++k)
            if (std::strchr(records[k].label, ','))
                text(svg, columnX(k) + CellWidth / 2, PairTextY, escaped(records[k].label), "middle");
        svg += "</g>\n";
    }
    // One line more than there are rows: the last is at rowY(11) = 252, the bottom of the grid.
    for (int p = 0; p <= GridRows; ++p)
        line(svg, GridLeft, rowY(p + 1), columnX(n), rowY(p + 1), grey, 1);
    // Runs one step past the last record to draw the closing edge on the right. The k == n test
    // stands first in the condition so that records[k] is not read there, and with no records this
    // single pass still draws the left edge.
    for (int k = 0, run = 0; k <= n; ++k) {
        bool cycleStart =
            k == n || k == 0 || startsRun(records[k]) || records[k].cycle != records[k - 1].cycle;
        if (!cycleStart) {
            line(svg, columnX(k), GridTop, columnX(k), GridBottom, grey, 1);
            continue;
        }
        bool runStart = k < n && startsRun(records[k]);
        if (runStart) ++run;
        // Starts above the grid to set off the cycle number. A Run's start is drawn thicker than
        // an ordinary cycle's.
        line(svg, columnX(k), CycleTextY - 12, columnX(k), GridBottom, black, runStart ? 3 : 2);
        if (k == n) break;
        text(svg, columnX(k) + 4, CycleTextY, std::to_string(records[k].cycle));
        // A single Run needs no number; with several, each start is numbered, the first included.
        if (runStart && runs > 1) text(svg, columnX(k) + 4, RunTextY, "Run " + std::to_string(run));
    }

    // The legend, in the screen's words with the English under them.
    int x = 10;
    // Each call moves x on by the longer of the two texts at 7.3 units a character, plus room for
    // the swatch and spacing. "synchronous" has 11 characters, giving 30 + 80 = 110, so the next
    // entry starts at 120. strlen counts bytes, which equal characters only while these words stay
    // plain ASCII.
    auto legend = [&](const LegendEntry& e, const std::string& colour) {
        rect(svg, x, LegendY - 11, 12, 12, colour);
        text(svg, x + 18, LegendY, e.words);
        svg += "<text x=\"" + std::to_string(x + 18) + "\" y=\"" + std::to_string(LegendY + 14) +
               "\" font-size=\"10\" fill=\"" + hexColour(8) + "\">" + e.english + "</text>\n";
        const int chars = static_cast<int>(std::max(std::strlen(e.words), std::strlen(e.english)));
        x += 30 + chars * 73 / 10;
    };
    for (int k = 0; k < 3; ++k) legend(KindLegend[k], kindColour(static_cast<ProcessKind>(k)));
    legend(RepausLegend, shade);

    // The figures per process.
    static const char* const Headings[5] = {"process", "kind", "quanta", "share", "longest gap"};
    for (int c = 0; c < 5; ++c)
        text(svg, TableColumnX[c], TableTop, Headings[c]);
    line(svg, 10, TableTop + 5, TableColumnX[4] + 100, TableTop + 5, black, 1);
    int y = TableTop + TableRow;
    // Uses the same totals as the CSV, so the two agree on the same records.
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
