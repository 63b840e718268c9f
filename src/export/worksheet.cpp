// Index:
//   Layout        the page from the top: title, header, counts, tables, states, grid
//   slotProcesses the activation table walked as the Run walks it
//   worksheetPdf  the page drawn with cairo into PDF bytes
#include "export/worksheet.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/scheduler_model.h"
#include "run/run.h"

namespace tempora {

namespace {

// A4 in points, and what a printer leaves blank around it.
constexpr double PageWidth = 595.28, PageHeight = 841.89;
constexpr double Margin = 48;
constexpr double TextWidth = PageWidth - 2 * Margin;
// Every text but the title is in a monospaced font, so its width is known without cairo:
// 0.6 em a character.
constexpr const char* Mono = "DejaVu Sans Mono";
constexpr const char* Sans = "DejaVu Sans";
constexpr double HeaderSize = 8.5, HeaderLine = 10.5;
constexpr double BodySize = 9, BodyLine = 13;
// A little over the 0.6 em of a character, so the computed width of a line errs on the wide side.
constexpr double CharWidth = 0.602;
constexpr double LabelWidth = 70; // the row labels left of the grid
constexpr double GridRowHeight = 18;
constexpr double MaxCellWidth = 40;
constexpr int Processes = 10;
constexpr double Black = 0, MarkGrey = 0.3, LineGrey = 0.55, RepausGrey = 0.88;

// The header's lines cut at spaces to the width of the text.
std::vector<std::string> wrapped(const std::string& header) {
    // 499.28 points of text over 8.5 * 0.602 points a character is 97.57, cut to 97 characters a
    // line.
    const std::size_t width = static_cast<std::size_t>(TextWidth / (HeaderSize * CharWidth));
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test lets start equal the size, so the empty text after a final newline still becomes a
    // line; the break below ends the loop once the last line is taken.
    while (start <= header.size()) {
        std::size_t end = header.find('\n', start);
        if (end == std::string::npos) end = header.size();
        std::string line = header.substr(start, end - start);
        while (line.size() > width) {
            // The search includes index width itself, so a first piece of exactly 97 characters
            // before a space stays whole.
            std::size_t cut = line.rfind(' ', width);
            // Without a space, or with one only at the front, the line is cut at the full width. A
            // cut at 0 would add an empty line to the result.
            if (cut == std::string::npos || cut == 0) cut = width;
            lines.push_back(line.substr(0, cut));
            // The space at a cut is dropped, while a cut inside a word loses nothing. Either way
            // the rest gets shorter, so the loop ends.
            line = line.substr(line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
        start = end + 1;
        if (end == header.size()) break;
    }
    return lines;
}

// The Run's own quanta on a worksheet would be the answers.
std::vector<std::string> headerLines(const Worksheet& sheet) {
    if (sheet.header.empty()) return {};
    std::vector<std::string> lines;
    for (const std::string& line : wrapped(sheet.header)) {
        if (!sheet.answers && line.rfind("The Run, quantum by quantum:", 0) == 0) continue;
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Heights of the parts of the page, top to bottom.
struct Layout {
    // These heights are the baselines of each part's first line, as cairo places text, not the
    // tops of the parts.
    double titleY, nameY, headerY;
    std::vector<std::string> header;
    double countsY, tablesY, statesY, requestsY;
    WorksheetGrid grid;
};

// The heading row and one row a cycle; the table's own title takes one more line, which the
// callers add.
constexpr int TableRows(int cycles) {
    return cycles + 1;
}

// Pure arithmetic, without a cairo context, so worksheetGrid can tell where the grid stands
// without drawing, and worksheetPdf draws from the same numbers. Spacing changed in drawPage or
// drawGrid has to be changed here too, or the parts overlap.
Layout layOut(const Worksheet& sheet) {
    Layout l{};
    l.titleY = Margin + 14;
    l.nameY = l.titleY + 22;
    l.headerY = l.nameY + 22;
    l.header = headerLines(sheet);
    // The tables stay on the first page: a header too long for it is cut short.
    const double below = 2 * BodyLine + (TableRows(sheet.cycles) + 1) * BodyLine + 8 + 5 * BodyLine + 8 +
                         (sheet.requests.empty() ? 0 : (sheet.requests.size() + 1) * BodyLine + 8);
    // With two cycles and no requests, below is 159 and headerY is 106, which leaves 518.89
    // points, or 49 lines of 10.5. The max matters because a negative double has no defined
    // conversion to size_t.
    const std::size_t room =
        static_cast<std::size_t>(std::max(0.0, (PageHeight - Margin - below - 10 - l.headerY) / HeaderLine));
    if (l.header.size() > room) {
        // One line is given up for the marker: with room for 49, 48 lines stay and "[...]" is the
        // last. With no room at all, the marker alone is left.
        l.header.resize(room > 0 ? room - 1 : 0);
        l.header.push_back("[...]");
    }
    double y = l.headerY + l.header.size() * HeaderLine + (l.header.empty() ? 0 : 10);
    l.countsY = y;
    l.tablesY = l.countsY + 2 * BodyLine;
    l.statesY = l.tablesY + (TableRows(sheet.cycles) + 1) * BodyLine + 8;
    // Five lines: the title of the process table and its four rows.
    l.requestsY = l.statesY + 5 * BodyLine + 8;
    y = l.requestsY + (sheet.requests.empty() ? 0 : (sheet.requests.size() + 1) * BodyLine + 8);

    WorksheetGrid& g = l.grid;
    // At least one column, so the division for the cell width never has a zero divisor.
    g.columns = std::max(1, sheet.cycles * sheet.quanta);
    // 429.28 points are left beside the labels. Ten columns or fewer get the full 40 points; 20
    // columns get 21.46 each.
    g.cellWidth = std::min(MaxCellWidth, (TextWidth - LabelWidth) / g.columns);
    g.rowHeight = GridRowHeight;
    g.left = Margin + LabelWidth;
    // Title, the cycle numbers and the slots above the rows.
    const double above = 2 * BodyLine + 2 * BodyLine;
    // 52 points above the rows, ten rows of 18 and a line below make 245.
    const double height = above + Processes * g.rowHeight + BodyLine;
    // The grid is never split: if it would cross the bottom margin, which happens once y is past
    // 548.89, it moves whole to the second page and its first row then starts at 48 + 52 = 100.
    g.page = y + height > PageHeight - Margin ? 1 : 0;
    g.top = (g.page == 0 ? y : Margin) + above;
    return l;
}

// The font stays set on cr until the next call, and text() and centred() use whatever is set, so
// it has to be chosen before them.
void font(cairo_t* cr, const char* family, double size, bool bold = false) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// y is the baseline, and the text takes the current colour and font.
void text(cairo_t* cr, double x, double y, const std::string& s) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

// Text centred on x.
void centred(cairo_t* cr, double x, double y, const std::string& s) {
    // The advance is how far the pen moves, spaces included, so it centres the text by its set
    // width and not by its ink.
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    text(cr, x - e.x_advance / 2, y, s);
}

void lineBetween(cairo_t* cr, double x1, double y1, double x2, double y2, double width, double grey) {
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
    // Every helper that changes the colour leaves black behind, so text drawn next needs no colour
    // of its own.
    cairo_set_source_rgb(cr, Black, Black, Black);
}

void box(cairo_t* cr, double x, double y, double w, double h, double grey) {
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, Black, Black, Black);
}

// A table of texts with a ruled line under its first row; column c starts at x[c].
void table(cairo_t* cr, double y, const std::vector<double>& x,
           const std::vector<std::vector<std::string>>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Stops at the shorter of the row and the columns, so a row may have fewer cells than the
        // heading.
        for (std::size_t c = 0; c < rows[r].size() && c < x.size(); ++c)
            text(cr, x[c], y + r * BodyLine, rows[r][c]);
        // x holds only where columns start, so the rule runs 26 points past the last start to
        // cover that column's text.
        if (r == 0) lineBetween(cr, x.front(), y + 3.5, x.back() + 26, y + 3.5, 0.5, Black);
    }
}

std::string number(int v) {
    return std::to_string(v);
}

// Draws all that stands above the grid, in the places layOut set. The order of the font calls
// matters, since each piece of text takes the font set last.
void drawPage(cairo_t* cr, const Worksheet& sheet, const Layout& l) {
    cairo_set_source_rgb(cr, Black, Black, Black);
    font(cr, Sans, 16, true);
    text(cr, Margin, l.titleY, sheet.title.empty() ? "TEMPORA" : sheet.title);
    font(cr, Sans, 10);
    cairo_text_extents_t e;
    const std::string kind = sheet.answers ? "Raspunsuri / answers" : "Fisa de lucru / worksheet";
    // Measured in the font just set, so that the text ends at the right margin.
    cairo_text_extents(cr, kind.c_str(), &e);
    text(cr, PageWidth - Margin - e.x_advance, l.titleY, kind);
    font(cr, Mono, BodySize);
    text(cr, Margin, l.nameY, "Nume / name: ________________________________   Data / date: ____________");

    font(cr, Mono, HeaderSize);
    for (std::size_t k = 0; k < l.header.size(); ++k) text(cr, Margin, l.headerY + k * HeaderLine, l.header[k]);

    font(cr, Mono, BodySize);
    text(cr, Margin, l.countsY,
         "Cicluri / cycles: " + number(sheet.cycles) + "    Cuante pe ciclu / quanta per cycle: " +
             number(sheet.quanta) + "    Mod de lucru / mode: " + (sheet.automatic ? "automat" : "manual"));

    // The activation table and the quantum table side by side, one row per cycle.
    const double half = TextWidth / 2;
    text(cr, Margin, l.tablesY, "Tabela de activare / activation table");
    text(cr, Margin + half, l.tablesY, "Cuante de timp / quanta of each slot");
    // The first pass prints the processes, the second the quanta, each from its own half of the
    // width.
    for (int t = 0; t < 2; ++t) {
        std::vector<double> x = {Margin + t * half};
        for (int s = 0; s < 5; ++s) x.push_back(Margin + t * half + 60 + s * 30);
        std::vector<std::vector<std::string>> rows = {{"ciclu", "s0", "s1", "s2", "s3", "s4"}};
        // The sheet's tables have five rows, so a larger cycle count must not index past them.
        for (int c = 0; c < sheet.cycles && c < 5; ++c) {
            std::vector<std::string> row = {number(c)};
            // Trailing slots with neither a process nor quanta are left off. Processes 1 0 3 0 0
            // with quanta 2 1 1 0 0 give used = 3: the empty slot in the middle stays, shown as
            // "-" with its quantum. Both tables count the same way, so their columns match.
            int used = 5;
            while (used > 0 && sheet.activation[c][used - 1] == 0 && sheet.slotQuanta[c][used - 1] == 0) --used;
            for (int s = 0; s < used; ++s) {
                if (t == 0) row.push_back(sheet.activation[c][s] == 0 ? "-" : number(sheet.activation[c][s]));
                else row.push_back(number(sheet.slotQuanta[c][s]));
            }
            rows.push_back(row);
        }
        table(cr, l.tablesY + BodyLine, x, rows);
    }

    // States and priorities, a column per process.
    text(cr, Margin, l.statesY, "Procese / processes");
    std::vector<double> x = {Margin};
    // The tenth column starts at 48 + 92 + 360 = 500, and its rule ends at 526, inside the right
    // margin at 547.28.
    for (int p = 1; p <= Processes; ++p) x.push_back(Margin + 92 + (p - 1) * 40);
    std::vector<std::vector<std::string>> rows = {{"proces"}, {"tip / kind"}, {"stare / state"}, {"prioritate"}};
    // The table lies on its side: each process adds one cell to each of the four rows.
    for (int p = 1; p <= Processes; ++p) {
        rows[0].push_back("P" + number(p));
        rows[1].push_back(p <= 5 ? "sinc" : "asinc");
        rows[2].push_back(sheet.sleeping[p] ? "Repaus" : "Gata");
        rows[3].push_back(p <= 5 ? "-" : number(sheet.priority[p]));
    }
    table(cr, l.statesY + BodyLine, x, rows);

    // The same condition as in layOut, which kept a title line and a line a request for this part.
    if (!sheet.requests.empty()) {
        text(cr, Margin, l.requestsY, "Primitive cerute / requests (cycle.quantum process code target):");
        for (std::size_t k = 0; k < sheet.requests.size(); ++k)
            text(cr, Margin + 12, l.requestsY + (k + 1) * BodyLine, sheet.requests[k]);
    }
}

// Fills go first and rules last, so the lines stay visible over shaded rows and marks. It sets its
// own font, so it works the same on the first page or on a new one.
void drawGrid(cairo_t* cr, const Worksheet& sheet, const WorksheetGrid& g) {
    const int n = g.columns;
    const double right = g.left + n * g.cellWidth;
    const double bottom = g.top + Processes * g.rowHeight;
    font(cr, Mono, BodySize);
    // Four lines above the rows is the space layOut kept as above, so this title stands where the
    // previous part ended.
    text(cr, Margin, g.top - 4 * BodyLine,
         sheet.answers ? "Planificarea / the schedule, as the Run made it:"
                       : "Planificarea / the schedule: mark the process that runs each quantum.");
    const std::vector<int> slots = slotProcesses(sheet);
    const double cycleY = g.top - 2 * BodyLine - 3, slotY = g.top - BodyLine + 4;
    text(cr, Margin, cycleY, "ciclu");
    text(cr, Margin, slotY, "slot");

    // Repaus rows shaded; the answers' cells marked under them.
    for (int p = 1; p <= Processes; ++p) {
        const double y = g.top + (p - 1) * g.rowHeight;
        if (sheet.sleeping[p]) box(cr, g.left, y, n * g.cellWidth, g.rowHeight, RepausGrey);
        text(cr, Margin, y + g.rowHeight - 5, "P" + number(p) + (sheet.sleeping[p] ? " Repaus" : ""));
    }
    if (sheet.answers) {
        for (const QuantumRecord& r : sheet.run) {
            // A record outside the columns, or without a process from 1 to 10, has no cell here
            // and is passed over.
            if (r.cell < 0 || r.cell >= n || r.process < 1 || r.process > Processes) continue;
            const double x = g.left + r.cell * g.cellWidth, y = g.top + (r.process - 1) * g.rowHeight;
            // Inset by 1.5 points on each side, so a 40 by 18 cell gets a mark of 37 by 15 and the
            // rules around it stay clear.
            box(cr, x + 1.5, y + 1.5, g.cellWidth - 3, g.rowHeight - 3, MarkGrey);
            cairo_set_source_rgb(cr, 1, 1, 1);
            // A label with a comma is set smaller, at 7 points instead of 9, so it takes less of
            // the cell's width.
            font(cr, Mono, std::strchr(r.label, ',') ? 7 : BodySize);
            centred(cr, x + g.cellWidth / 2, y + g.rowHeight - 5, r.label);
            cairo_set_source_rgb(cr, Black, Black, Black);
            // The slot numbers below are drawn in whatever font is left here, so the body size is
            // put back.
            font(cr, Mono, BodySize);
        }
    }
    for (int k = 0; k < n; ++k) {
        const double x = g.left + k * g.cellWidth + g.cellWidth / 2;
        // slots covers five cycles at most and may be shorter than the grid; a column past its end
        // shows "-", like one without a process.
        centred(cr, x, slotY, k < static_cast<int>(slots.size()) && slots[k] > 0 ? number(slots[k]) : "-");
        // The first quantum of each cycle carries its number: with 4 quanta, columns 0, 4 and 8
        // get 0, 1 and 2. quanta has to be at least 1 for the remainder.
        if (k % sheet.quanta == 0) text(cr, g.left + k * g.cellWidth + 3, cycleY, number(k / sheet.quanta));
    }
    for (int p = 0; p <= Processes; ++p)
        lineBetween(cr, g.left, g.top + p * g.rowHeight, right, g.top + p * g.rowHeight, 0.6, LineGrey);
    // One line more than there are columns, to close the right edge. Lines at a cycle's start are
    // thick, black and reach up beside the cycle number; the others start at the first row.
    for (int k = 0; k <= n; ++k) {
        const bool cycle = k % sheet.quanta == 0;
        const double x = g.left + k * g.cellWidth;
        lineBetween(cr, x, cycle ? cycleY - 9 : g.top, x, bottom, cycle ? 2 : 0.6, cycle ? Black : LineGrey);
    }
}

// Cairo and fontconfig keep the fonts they found until the end of the process; given back
// then, so a leak checker sees only what was really lost.
void releaseFontsAtExit() {
    // A static local is initialised once, so the handler is registered once however many sheets
    // are made.
    static const bool registered = [] {
        std::atexit([] {
            // Cairo goes first, since its font caches hold fontconfig objects that FcFini would
            // take from under them.
            cairo_debug_reset_static_data();
            FcFini();
        });
        return true;
    }();
    (void)registered;
}

// Cairo hands over the bytes in pieces; closure is the string they are gathered in, which has to
// outlive the surface.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::vector<int> slotProcesses(const Worksheet& sheet) {
    std::vector<int> columns;
    for (int c = 0; c < sheet.cycles && c < 5; ++c) {
        // Each cycle starts again at its first slot; switchAt is the quantum at which the next
        // slot takes over.
        int switchAt = 0, slot = 0, current = 0;
        for (int q = 0; q < sheet.quanta; ++q) {
            // With processes 3 and 7 for 2 and 1 quanta in a cycle of 4, the columns are 3, 3, 7,
            // 0. A slot of 0 quanta leaves switchAt where q has just been, so it holds the rest of
            // the cycle; so does the fifth slot, as none follows it.
            if (q == switchAt && slot < 5) {
                current = sheet.activation[c][slot];
                switchAt += sheet.slotQuanta[c][slot];
                ++slot;
            }
            columns.push_back(current);
        }
    }
    return columns;
}

// Copies the global model into a sheet of its own, so later changes to the model don't reach it.
// answers and run keep their defaults, for the caller to fill.
Worksheet currentWorksheet(const std::string& title, const std::string& header) {
    Worksheet w;
    w.title = title;
    w.header = header;
    // Both counts are brought to at least 1, which the grid's divisions by quanta rely on, and the
    // cycles to no more than the tables hold.
    w.cycles = std::clamp<int>(model.cycleCount, 1, TableCycles);
    w.quanta = std::max<int>(model.quantaPerCycle, 1);
    for (int c = 0; c < TableCycles; ++c)
        for (int k = 0; k < TableSlots; ++k) {
            w.activation[c][k] = model.activationTable[c][k];
            w.slotQuanta[c][k] = model.quantumTable[c][k];
        }
    // Processes count from 1, so index 0 of these arrays is left unused.
    for (int p = 1; p <= ProcessCount; ++p) {
        w.sleeping[p] = model.sleeping[p] == 1;
        // Only a stored 1 gives level 1; any other value gives 0.
        w.priority[p] = static_cast<std::uint8_t>(model.asyncPriority[p] == 1);
    }
    w.automatic = model.automaticMode;
    // The requests a Run of these counts can reach, as save writes them.
    for (int c = 0; c < w.cycles; ++c)
        for (int q = 0; q < w.quanta && q < RequestQuanta; ++q)
            for (int p = 1; p <= ProcessCount; ++p)
                if (const std::int16_t code = bodyRequests.code[c][q][p]; code != 0)
                    w.requests.push_back("request " + number(c) + "." + number(q) + " " + number(p) + " " +
                                         number(code) + " " + number(processNumber(bodyRequests.target[c][q][p])));
    return w;
}

WorksheetGrid worksheetGrid(const Worksheet& sheet) {
    return layOut(sheet).grid;
}

std::string worksheetPdf(const Worksheet& sheet, std::string& error) {
    const Layout l = layOut(sheet);
    releaseFontsAtExit();
    std::string pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, PageWidth, PageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                   ((sheet.title.empty() ? std::string("TEMPORA") : sheet.title) +
                                    (sheet.answers ? " (answers)" : " (worksheet)"))
                                       .c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "tempora-script");
    cairo_t* cr = cairo_create(surface);
    drawPage(cr, sheet, l);
    // Ends the first page only if the grid needs the second; otherwise both parts share one page,
    // which the call after drawGrid ends.
    if (l.grid.page > 0) cairo_show_page(cr);
    drawGrid(cr, sheet, l.grid);
    cairo_show_page(cr);
    // Read before the context is destroyed; drawing errors stay in it, so one check covers every
    // call above.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes the rest of the document through append, so pdf is complete only after
    // this. A failure to write shows in the surface's status, which has to be read before the
    // surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
        // A drawing error is reported ahead of one from finishing.
        error = std::string("cairo: ") + cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : finished);
        return {};
    }
    return pdf;
}

} // namespace tempora
