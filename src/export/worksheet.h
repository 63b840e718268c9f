// Printable handouts: a configuration on one A4 page, with an empty timeline grid for the
// students to mark the process of each quantum (the worksheet), or with the grid marked from
// the Run and each quantum's reason under it (the answers). Black and white, as a school
// printer prints them.
//
// One layout (handout_layout.cpp) places every text, line and box; two surfaces draw it:
// a PDF made by cairo natively (handout_pdf.cpp), SVG pages in the page (handout_svg.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/lesson_header.h"
#include "schedule/run_records.h"

namespace tempora {

struct Lesson;

// What a sheet shows, taken from a configuration and the lesson by the caller.
struct Worksheet {
    std::string title;   // the lesson's name, or "TEMPORA"
    LessonHeader header; // the lesson's parts: a worksheet shows the title, notes and task
    // False once the configuration is no longer the lesson's as loaded: the answers then
    // leave out its Watch for and answer, and a line says why.
    bool headerFits = true;
    int cycles = 1, quanta = 1;
    std::int16_t activation[5][5] = {}; // 0 for a slot without a process
    std::int16_t slotQuanta[5][5] = {};
    bool sleeping[11] = {};         // [1..10]
    std::uint8_t priority[11] = {}; // [6..10]: level 0 or 1
    bool automatic = false;
    std::vector<std::string> requests; // "request 1.0 1 1 3" lines of the lesson
    bool answers = false;              // mark the grid from `run`
    std::vector<QuantumRecord> run;    // the answers: the Run of this configuration, in order
    bool runEnds = true;               // false: a cycle never ends; the grid shows what fits
};

// The sheet of a configuration as the model and the bodies' requests hold it.
Worksheet worksheetOf(const SchedulerModel& m, const BodyRequests& requests, const std::string& title,
                      const LessonHeader& header);

// The sheet every surface makes (tempora-script's worksheet and answers, the page's): m and
// requests are the configuration as it stands for a worksheet, and for the answers the one
// the latest Run started from (before any Run, as it stands), whose whole Run the forecast
// gives. loadedForm is lessonText of the lesson as applied: once m differs from it, the
// lesson's Watch for and answer no longer fit.
Worksheet handoutOf(const SchedulerModel& m, const BodyRequests& requests, const Lesson* lesson,
                    std::string_view loadedForm, bool answers);

// The column each slot's process stands above: the activation table walked as the Run
// walks it, slot by slot, each for its quanta (0 where no slot is in force).
std::vector<int> slotProcesses(const Worksheet& sheet);

// ---- The layout ---------------------------------------------------------------------------

// In PDF points from the top-left corner of a page (one point is one pixel of
// `pdftoppm -r 72`); greys from 0 (black) to 1 (white).
struct HandoutItem {
    enum class Kind { Text, Line, Box } kind = Kind::Text;
    double x = 0, y = 0;   // Text: where its baseline starts (or its middle, its end); Line: from
    double x2 = 0, y2 = 0; // Line: to; Box: its width and height
    double grey = 0;
    double lineWidth = 0;
    std::string text; // UTF-8
    bool mono = true; // DejaVu Sans Mono, else DejaVu Sans
    bool bold = false;
    double size = 9;
    enum class Anchor { Start, Middle, End } anchor = Anchor::Start;
};

// Where the timeline grid stands.
struct WorksheetGrid {
    int page;          // zero-based
    double left, top;  // the top-left corner of the cell of P1 in column 0
    double cellWidth, rowHeight;
    int columns;       // cycles times quanta
};

struct Handout {
    std::string documentTitle; // "NAME (worksheet)", for the file's metadata
    std::vector<std::vector<HandoutItem>> pages;
    WorksheetGrid grid;
};

constexpr double HandoutWidth = 595.28, HandoutHeight = 841.89; // A4

Handout layOutHandout(const Worksheet& sheet);
WorksheetGrid worksheetGrid(const Worksheet& sheet);

// ---- The surfaces -------------------------------------------------------------------------

// The sheet as PDF bytes; empty, with the reason in error, when cairo fails. Native only.
std::string worksheetPdf(const Worksheet& sheet, std::string& error);

// The sheet as one SVG document a page, each A4 in points.
std::vector<std::string> worksheetSvgPages(const Worksheet& sheet);

} // namespace tempora
