// Printable handouts: the configuration as it stands on one A4 page, with an empty
// timeline grid for the students to mark the process of each quantum (the worksheet), or
// with the grid marked from the Run (the answers). Black and white, as a school printer
// prints them; a PDF made by cairo with a font that fontconfig finds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schedule/schedule_chart.h"

namespace tempora {

// What a sheet shows, taken from the model and the lesson by the caller.
struct Worksheet {
    std::string title;  // the lesson's name, or "TEMPORA"
    std::string header; // the lesson's header comment, '\n' between lines
    int cycles = 1, quanta = 1;
    std::int16_t activation[5][5] = {}; // 0 for a slot without a process
    std::int16_t slotQuanta[5][5] = {};
    bool sleeping[11] = {};      // [1..10]
    std::uint8_t priority[11] = {}; // [6..10]: level 0 or 1
    bool automatic = false;
    std::vector<std::string> requests; // "request 1.0 1 1 3" lines of the lesson
    bool answers = false;               // mark the grid from `run`
    std::vector<QuantumRecord> run;     // the latest Run's quanta, in order
};

// The configuration the model holds now, and the bodies' requests, as a worksheet.
Worksheet currentWorksheet(const std::string& title, const std::string& header);

// Where the timeline grid stands, in PDF points from the top-left corner of its page
// (one point is one pixel of `pdftoppm -r 72`).
struct WorksheetGrid {
    int page;          // zero-based
    double left, top;  // the top-left corner of the cell of P1 in column 0
    double cellWidth, rowHeight;
    int columns;       // cycles times quanta
};
WorksheetGrid worksheetGrid(const Worksheet& sheet);

// The sheet as PDF bytes; empty, with the reason in error, when cairo fails.
std::string worksheetPdf(const Worksheet& sheet, std::string& error);

// The column each slot's process stands above: the activation table walked as the Run
// walks it, slot by slot, each for its quanta (0 where no slot is in force).
std::vector<int> slotProcesses(const Worksheet& sheet);

} // namespace tempora
