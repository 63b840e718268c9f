// Index:
//   worksheetOf    the sheet of a configuration
//   headerLines    the lesson's parts that the sheet shows, cut to the width of the page
//   layOutHandout  the page from the top: title, header, counts, tables, states, grid, and
//                  on the answers the reasons under the grid with their key
//   slotProcesses  the activation table walked as the Run walks it
#include <algorithm>

#include "export/worksheet.h"
#include "lesson/lesson.h"
#include "lesson/lesson_text.h"
#include "model/scheduler_model.h"
#include "run/run.h"
#include "schedule/explanation.h"
#include "schedule/forecast.h"
#include "text/printable.h"

namespace tempora {

namespace {

constexpr double PageWidth = HandoutWidth, PageHeight = HandoutHeight;
constexpr double Margin = 48;
constexpr double TextWidth = PageWidth - 2 * Margin;
// Every text but the title is in a monospaced font, so its width is known without a
// surface: 0.6 em a character.
constexpr double HeaderSize = 8.5, HeaderLine = 10.5;
constexpr double BodySize = 9, BodyLine = 13;
constexpr double CharWidth = 0.602;
constexpr double TitleSize = 16, TitleCharWidth = 0.62; // DejaVu Sans Bold, an average letter
constexpr double KindWidth = 150; // "Fisa de lucru / worksheet" at 10 points, and some air
constexpr double LabelWidth = 70; // the row labels left of the grid
constexpr double GridRowHeight = 18;
constexpr double MaxCellWidth = 40;
constexpr int Processes = 10;
constexpr double Black = 0, MarkGrey = 0.3, LineGrey = 0.55, RepausGrey = 0.88, White = 1;

std::string number(int v) {
    return std::to_string(v);
}

// The first `width` characters of s (UTF-8), cut between characters.
std::string_view firstCharacters(std::string_view s, std::size_t width) {
    std::size_t i = 0;
    for (std::size_t n = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (n++ == width) break;
    }
    return s.substr(0, i);
}

// A paragraph cut at spaces into lines of at most `width` characters; a word longer than
// that is cut where it must be. Linear in the paragraph's length.
void wrapInto(std::vector<std::string>& lines, std::string_view paragraph, std::size_t width) {
    while (true) {
        const std::string_view room = firstCharacters(paragraph, width);
        if (room.size() == paragraph.size()) {
            lines.emplace_back(paragraph);
            return;
        }
        std::size_t cut = room.size();
        // A space right after the room, or the last one in it.
        if (cut < paragraph.size() && paragraph[cut] != ' ') {
            const std::size_t space = room.rfind(' ');
            if (space != std::string_view::npos && space > 0) cut = space;
        }
        lines.emplace_back(paragraph.substr(0, cut));
        paragraph.remove_prefix(cut);
        while (!paragraph.empty() && paragraph.front() == ' ') paragraph.remove_prefix(1);
    }
}

// A part of the header as lines: its paragraph's lines as the teacher wrote them, each cut
// to the width; a first line given its word ("Task: ...").
void addPart(std::vector<std::string>& lines, const std::string& word, const std::string& text,
             std::size_t width) {
    if (text.empty()) return;
    if (!lines.empty()) lines.emplace_back();
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        if (line.empty()) lines.emplace_back(); // a blank line between two paragraphs of one kind
        else wrapInto(lines, first && !word.empty() ? word + " " + std::string(line) : std::string(line), width);
        first = false;
        if (end == text.size()) break;
        start = end + 1;
    }
}

// The processes of the Run, cycle by cycle: "2 7 7 3 3 | 1 1 5 7 7".
std::string runLine(const Worksheet& sheet) {
    std::string line;
    for (std::size_t k = 0; k < sheet.run.size(); ++k) {
        if (k > 0) line += sheet.run[k].cycle != sheet.run[k - 1].cycle ? " | " : " ";
        line += number(sheet.run[k].process);
    }
    if (!sheet.runEnds) line += " ... (a cycle of this table never ends)";
    return line;
}

// What of the header the sheet shows: on the worksheet never the Watch for or the answer,
// which the students are to find; on the answers all of it, the Run as it was made.
std::vector<std::string> headerLines(const Worksheet& sheet) {
    const std::size_t width = static_cast<std::size_t>(TextWidth / (HeaderSize * CharWidth));
    std::vector<std::string> lines;
    const LessonHeader& h = sheet.header;
    addPart(lines, "", h.title, width);
    for (const std::string& note : h.notes) addPart(lines, "", note, width);
    addPart(lines, "Task:", h.task, width);
    if (sheet.answers) {
        if (sheet.headerFits) {
            addPart(lines, "Watch for:", h.watchFor, width);
            // The Run's line of an older lesson is said again below, from the Run itself.
            std::string answer;
            for (std::size_t start = 0; start < h.answer.size();) {
                std::size_t end = h.answer.find('\n', start);
                if (end == std::string::npos) end = h.answer.size();
                const std::string line = h.answer.substr(start, end - start);
                if (line.rfind("The Run, quantum by quantum:", 0) != 0) answer += (answer.empty() ? "" : "\n") + line;
                start = end + 1;
            }
            addPart(lines, "Answer:", answer, width);
        } else if (!h.watchFor.empty() || !h.answer.empty()) {
            addPart(lines, "",
                    "(The lesson's Watch for and answer were written for the lesson as loaded; the "
                    "configuration has changed, so they are left out.)",
                    width);
        }
        addPart(lines, "The Run, quantum by quantum:", runLine(sheet), width);
    } else if (!sheet.headerFits && !lines.empty()) {
        addPart(lines, "", "(The notes were written for the lesson as loaded; the configuration has changed.)",
                width);
    }
    return lines;
}

// The title, cut to leave room for the sheet's kind on its right.
std::string titleText(const Worksheet& sheet) {
    const std::string title = sheet.title.empty() ? "TEMPORA" : sheet.title;
    const auto room = static_cast<std::size_t>((TextWidth - KindWidth) / (TitleSize * TitleCharWidth));
    if (displayWidth(title) <= room) return title;
    return std::string(firstCharacters(title, room - 3)) + "...";
}

// What the layout adds to a page.
struct Page {
    std::vector<HandoutItem>& items;

    void text(double x, double y, const std::string& s, double size = BodySize, bool mono = true,
              HandoutItem::Anchor anchor = HandoutItem::Anchor::Start, bool bold = false, double grey = Black) {
        HandoutItem i;
        i.kind = HandoutItem::Kind::Text;
        i.x = x;
        i.y = y;
        i.text = s;
        i.size = size;
        i.mono = mono;
        i.anchor = anchor;
        i.bold = bold;
        i.grey = grey;
        items.push_back(std::move(i));
    }
    void centred(double x, double y, const std::string& s, double size = BodySize, double grey = Black) {
        text(x, y, s, size, true, HandoutItem::Anchor::Middle, false, grey);
    }
    void line(double x1, double y1, double x2, double y2, double width, double grey) {
        HandoutItem i;
        i.kind = HandoutItem::Kind::Line;
        i.x = x1;
        i.y = y1;
        i.x2 = x2;
        i.y2 = y2;
        i.lineWidth = width;
        i.grey = grey;
        items.push_back(std::move(i));
    }
    void box(double x, double y, double w, double h, double grey) {
        HandoutItem i;
        i.kind = HandoutItem::Kind::Box;
        i.x = x;
        i.y = y;
        i.x2 = w;
        i.y2 = h;
        i.grey = grey;
        items.push_back(std::move(i));
    }
    // A table of texts with a ruled line under its first row; column c starts at x[c].
    void table(double y, const std::vector<double>& x, const std::vector<std::vector<std::string>>& rows) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size() && c < x.size(); ++c) text(x[c], y + r * BodyLine, rows[r][c]);
            if (r == 0) line(x.front(), y + 3.5, x.back() + 26, y + 3.5, 0.5, Black);
        }
    }
};

constexpr int TableRows(int cycles) {
    return cycles + 1;
}

// Heights of the parts of the page, top to bottom.
struct Layout {
    double titleY, nameY, headerY;
    std::vector<std::string> header;
    double countsY, tablesY, statesY, requestsY;
    WorksheetGrid grid;
};

// The reasons under the answers' grid and their key.
double reasonsHeight(const Worksheet& sheet) {
    return sheet.answers ? 2 * BodyLine + whyKey().size() * HeaderLine + 4 : 0;
}

Layout measure(const Worksheet& sheet) {
    Layout l{};
    l.titleY = Margin + 14;
    l.nameY = l.titleY + 22;
    l.headerY = l.nameY + 22;
    l.header = headerLines(sheet);
    // The tables stay on the first page: a header too long for it is cut short.
    const double below = 2 * BodyLine + (TableRows(sheet.cycles) + 1) * BodyLine + 8 + 5 * BodyLine + 8 +
                         (sheet.requests.empty() ? 0 : (sheet.requests.size() + 1) * BodyLine + 8);
    const std::size_t room =
        static_cast<std::size_t>(std::max(0.0, (PageHeight - Margin - below - 10 - l.headerY) / HeaderLine));
    if (l.header.size() > room) {
        l.header.resize(room > 0 ? room - 1 : 0);
        l.header.push_back("[...]");
    }
    double y = l.headerY + l.header.size() * HeaderLine + (l.header.empty() ? 0 : 10);
    l.countsY = y;
    l.tablesY = l.countsY + 2 * BodyLine;
    l.statesY = l.tablesY + (TableRows(sheet.cycles) + 1) * BodyLine + 8;
    l.requestsY = l.statesY + 5 * BodyLine + 8;
    y = l.requestsY + (sheet.requests.empty() ? 0 : (sheet.requests.size() + 1) * BodyLine + 8);

    WorksheetGrid& g = l.grid;
    g.columns = std::max(1, sheet.cycles * sheet.quanta);
    g.cellWidth = std::min(MaxCellWidth, (TextWidth - LabelWidth) / g.columns);
    g.rowHeight = GridRowHeight;
    g.left = Margin + LabelWidth;
    // Title, the cycle numbers and the slots above the rows; the reasons under them.
    const double above = 2 * BodyLine + 2 * BodyLine;
    const double height = above + Processes * g.rowHeight + BodyLine + reasonsHeight(sheet);
    g.page = y + height > PageHeight - Margin ? 1 : 0;
    g.top = (g.page == 0 ? y : Margin) + above;
    return l;
}

void drawPage(Page& p, const Worksheet& sheet, const Layout& l) {
    p.text(Margin, l.titleY, titleText(sheet), TitleSize, false, HandoutItem::Anchor::Start, true);
    p.text(PageWidth - Margin, l.titleY, sheet.answers ? "Raspunsuri / answers" : "Fisa de lucru / worksheet", 10,
           false, HandoutItem::Anchor::End);
    p.text(Margin, l.nameY, "Nume / name: ________________________________   Data / date: ____________");
    for (std::size_t k = 0; k < l.header.size(); ++k) p.text(Margin, l.headerY + k * HeaderLine, l.header[k], HeaderSize);

    p.text(Margin, l.countsY,
           "Cicluri / cycles: " + number(sheet.cycles) + "    Cuante pe ciclu / quanta per cycle: " +
               number(sheet.quanta) + "    Mod de lucru / mode: " + (sheet.automatic ? "automat" : "manual"));

    // The activation table and the quantum table side by side, one row per cycle.
    const double half = TextWidth / 2;
    p.text(Margin, l.tablesY, "Tabela de activare / activation table");
    p.text(Margin + half, l.tablesY, "Cuante de timp / quanta of each slot");
    for (int t = 0; t < 2; ++t) {
        std::vector<double> x = {Margin + t * half};
        for (int s = 0; s < 5; ++s) x.push_back(Margin + t * half + 60 + s * 30);
        std::vector<std::vector<std::string>> rows = {{"ciclu", "s0", "s1", "s2", "s3", "s4"}};
        for (int c = 0; c < sheet.cycles && c < 5; ++c) {
            std::vector<std::string> row = {number(c)};
            int used = 5;
            while (used > 0 && sheet.activation[c][used - 1] == 0 && sheet.slotQuanta[c][used - 1] == 0) --used;
            for (int s = 0; s < used; ++s) {
                if (t == 0) row.push_back(sheet.activation[c][s] == 0 ? "-" : number(sheet.activation[c][s]));
                else row.push_back(number(sheet.slotQuanta[c][s]));
            }
            rows.push_back(row);
        }
        p.table(l.tablesY + BodyLine, x, rows);
    }

    // States and priorities, a column per process.
    p.text(Margin, l.statesY, "Procese / processes");
    std::vector<double> x = {Margin};
    for (int q = 1; q <= Processes; ++q) x.push_back(Margin + 92 + (q - 1) * 40);
    std::vector<std::vector<std::string>> rows = {{"proces"}, {"tip / kind"}, {"stare / state"}, {"prioritate"}};
    for (int q = 1; q <= Processes; ++q) {
        rows[0].push_back("P" + number(q));
        rows[1].push_back(q <= 5 ? "sinc" : "asinc");
        rows[2].push_back(sheet.sleeping[q] ? "Repaus" : "Gata");
        rows[3].push_back(q <= 5 ? "-" : number(sheet.priority[q]));
    }
    p.table(l.statesY + BodyLine, x, rows);

    if (!sheet.requests.empty()) {
        p.text(Margin, l.requestsY, "Primitive cerute / requests (cycle.quantum process code target):");
        for (std::size_t k = 0; k < sheet.requests.size(); ++k)
            p.text(Margin + 12, l.requestsY + (k + 1) * BodyLine, sheet.requests[k]);
    }
}

void drawGrid(Page& p, const Worksheet& sheet, const WorksheetGrid& g) {
    const int n = g.columns;
    const double right = g.left + n * g.cellWidth;
    const double bottom = g.top + Processes * g.rowHeight;
    p.text(Margin, g.top - 4 * BodyLine,
           sheet.answers ? "Planificarea / the schedule, as the Run made it:"
                         : "Planificarea / the schedule: mark the process that runs each quantum.");
    const std::vector<int> slots = slotProcesses(sheet);
    const double cycleY = g.top - 2 * BodyLine - 3, slotY = g.top - BodyLine + 4;
    p.text(Margin, cycleY, "ciclu");
    p.text(Margin, slotY, "slot");

    // Repaus rows shaded; the answers' cells marked over them.
    for (int q = 1; q <= Processes; ++q) {
        const double y = g.top + (q - 1) * g.rowHeight;
        if (sheet.sleeping[q]) p.box(g.left, y, n * g.cellWidth, g.rowHeight, RepausGrey);
        p.text(Margin, y + g.rowHeight - 5, "P" + number(q) + (sheet.sleeping[q] ? " Repaus" : ""));
    }
    if (sheet.answers) {
        for (const QuantumRecord& r : sheet.run) {
            if (r.cell < 0 || r.cell >= n || r.process < 1 || r.process > Processes) continue;
            const double x = g.left + r.cell * g.cellWidth, y = g.top + (r.process - 1) * g.rowHeight;
            p.box(x + 1.5, y + 1.5, g.cellWidth - 3, g.rowHeight - 3, MarkGrey);
            p.centred(x + g.cellWidth / 2, y + g.rowHeight - 5, r.label, std::string(r.label).find(',') != std::string::npos ? 7 : BodySize,
                      White);
        }
    }
    for (int k = 0; k < n; ++k) {
        const double x = g.left + k * g.cellWidth + g.cellWidth / 2;
        p.centred(x, slotY, k < static_cast<int>(slots.size()) && slots[k] > 0 ? number(slots[k]) : "-");
        if (k % sheet.quanta == 0) p.text(g.left + k * g.cellWidth + 3, cycleY, number(k / sheet.quanta));
    }
    for (int q = 0; q <= Processes; ++q)
        p.line(g.left, g.top + q * g.rowHeight, right, g.top + q * g.rowHeight, 0.6, LineGrey);
    for (int k = 0; k <= n; ++k) {
        const bool cycle = k % sheet.quanta == 0;
        const double x = g.left + k * g.cellWidth;
        p.line(x, cycle ? cycleY - 9 : g.top, x, bottom, cycle ? 2 : 0.6, cycle ? Black : LineGrey);
    }

    // Under the answers' grid, each quantum's reason as a letter, and what each letter means.
    if (!sheet.answers) return;
    const double whyY = bottom + BodyLine;
    p.text(Margin, whyY, "de ce / why");
    for (const QuantumRecord& r : sheet.run)
        if (r.cell >= 0 && r.cell < n)
            p.centred(g.left + r.cell * g.cellWidth + g.cellWidth / 2, whyY, std::string(1, whyLetter(r.why.rule)));
    double y = whyY + BodyLine + 2;
    for (const WhyKeyEntry& k : whyKey()) {
        p.text(Margin, y, std::string(1, k.letter) + "  " + k.meaning, HeaderSize);
        y += HeaderLine;
    }
}

} // namespace

Worksheet worksheetOf(const SchedulerModel& m, const BodyRequests& requests, const std::string& title,
                      const LessonHeader& header) {
    Worksheet w;
    w.title = title;
    w.header = header;
    w.cycles = std::clamp<int>(m.cycleCount, 1, TableCycles);
    w.quanta = std::max<int>(m.quantaPerCycle, 1);
    for (int c = 0; c < TableCycles; ++c)
        for (int k = 0; k < TableSlots; ++k) {
            w.activation[c][k] = m.activationTable[c][k];
            w.slotQuanta[c][k] = m.quantumTable[c][k];
        }
    for (int p = 1; p <= ProcessCount; ++p) {
        w.sleeping[p] = m.sleeping[p] == 1;
        w.priority[p] = static_cast<std::uint8_t>(m.asyncPriority[p] == 1);
    }
    w.automatic = m.automaticMode;
    w.requests = requestLines(m, requests); // as save writes them
    return w;
}

Worksheet handoutOf(const SchedulerModel& m, const BodyRequests& requests, const Lesson* lesson,
                    std::string_view loadedForm, bool answers) {
    Worksheet w = worksheetOf(m, requests, lesson ? lesson->title : "TEMPORA", lesson ? lesson->header : LessonHeader{});
    w.headerFits = !lesson || configurationUnchanged(m, loadedForm);
    w.answers = answers;
    if (answers) {
        ForecastedRun whole = forecastRunOf(m, requests);
        w.run = std::move(whole.quanta);
        w.runEnds = whole.ended;
    }
    return w;
}

std::vector<int> slotProcesses(const Worksheet& sheet) {
    std::vector<int> columns;
    for (int c = 0; c < sheet.cycles && c < 5; ++c) {
        int switchAt = 0, slot = 0, current = 0;
        for (int q = 0; q < sheet.quanta; ++q) {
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

Handout layOutHandout(const Worksheet& sheet) {
    const Layout l = measure(sheet);
    Handout h;
    h.documentTitle = (sheet.title.empty() ? std::string("TEMPORA") : sheet.title) +
                      (sheet.answers ? " (answers)" : " (worksheet)");
    h.grid = l.grid;
    h.pages.resize(l.grid.page + 1);
    Page first{h.pages.front()};
    drawPage(first, sheet, l);
    Page gridPage{h.pages.back()};
    drawGrid(gridPage, sheet, l.grid);
    return h;
}

WorksheetGrid worksheetGrid(const Worksheet& sheet) {
    return measure(sheet).grid;
}

} // namespace tempora
