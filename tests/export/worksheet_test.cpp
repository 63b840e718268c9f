// Worksheets and their answers, read back as a reader and a printer take them: the text
// poppler's pdftotext finds, and the page pdftoppm draws (the grid's cells counted, the
// answers' marked cells against the trace).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lesson/lesson_text.h"
#include "model/scheduler_model.h"
#include "run/run.h"
#include "support/run_binary.h"
#include "support/run_scripts.h"
#include "support/temp_dir.h"
#include "export/worksheet.h"
#include "schedule/forecast.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

const char* const PdfToText = "/usr/bin/pdftotext";
const char* const PdfToPpm = "/usr/bin/pdftoppm";
constexpr int Dpi = 144; // two pixels a point

// The words of the text, blanks and line ends made one space, so table layout does not matter.
std::string words(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::string pdfText(const fs::path& pdf) {
    BinaryRun r = runBinary({PdfToText, "-layout", pdf.string(), "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// A page as grey levels, from pdftoppm's PGM.
struct Grey {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int at(double xPt, double yPt) const {
        const int x = static_cast<int>(xPt * Dpi / 72), y = static_cast<int>(yPt * Dpi / 72);
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[static_cast<std::size_t>(y) * width + x] : -1;
    }
};

Grey pdfPage(const fs::path& pdf, int page, const fs::path& dir) {
    const std::string n = std::to_string(page + 1);
    const fs::path base = dir / ("page-" + pdf.stem().string());
    BinaryRun r = runBinary({PdfToPpm, "-gray", "-r", std::to_string(Dpi), "-f", n, "-l", n, "-singlefile",
                             pdf.string(), base.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(base.string() + ".pgm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Grey g;
    in >> magic >> g.width >> g.height >> maxValue;
    in.get();
    EXPECT_EQ(magic, "P5");
    g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
    in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
    return g;
}

// Runs of light pixels (a cell's inside, white or shaded) between darker ones (the lines),
// along a line of the page from (x1,y1) to (x2,y2) in points, one step a pixel.
int lightRuns(const Grey& g, double x1, double y1, double x2, double y2) {
    const int steps = static_cast<int>(std::max(std::abs(x2 - x1), std::abs(y2 - y1)) * Dpi / 72);
    int runs = 0;
    bool afterDark = false, inRun = false;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const bool light = g.at(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t) > 210;
        if (light) {
            inRun = inRun || afterDark;
        } else {
            if (inRun) ++runs;
            inRun = false;
            afterDark = true;
        }
    }
    return runs;
}

Lesson preparedLesson(const std::string& name) {
    Lesson lesson;
    std::vector<std::string> messages;
    EXPECT_TRUE(readLessonFile(std::string(TEMPORA_SOURCE_DIR) + "/lessons/" + name, lesson, messages));
    return lesson;
}

// The sheet the driver makes of a lesson just opened.
Worksheet sheetOf(const Lesson& lesson, bool answers) {
    resetSchedulerModel();
    bodyRequests = BodyRequests{};
    applyLesson(lesson);
    Worksheet w = worksheetOf(model, bodyRequests, lesson.title, lesson.header);
    w.answers = answers;
    if (answers) w.run = forecastLessonRun(lesson).quanta;
    return w;
}

struct TraceRow {
    int cell, process;
};

std::vector<TraceRow> trace(const fs::path& csv) {
    std::istringstream in(readFile(csv));
    std::string line;
    std::getline(in, line);
    std::vector<TraceRow> rows;
    while (std::getline(in, line)) {
        long long t, cycle, quantum;
        TraceRow r{};
        if (std::sscanf(line.c_str(), "%lld,%lld,%lld,%d,%d", &t, &cycle, &quantum, &r.cell, &r.process) == 5)
            rows.push_back(r);
    }
    return rows;
}

class WorksheetOfLesson : public ::testing::TestWithParam<const char*> {};

TEST_P(WorksheetOfLesson, TextsGridAndAnswersAsPrinted) {
    const Lesson lesson = preparedLesson(GetParam());
    TempDir dir;
    std::ofstream(dir.path / "s.txt") << "worksheet w.pdf F2 Down Down Down Down Down Down Enter Space wait run "
                                         "answers a.pdf\n";
    BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson",
                             std::string(TEMPORA_SOURCE_DIR) + "/lessons/" + GetParam(), "--out",
                             dir.path.string(), "--trace", (dir.path / "t.csv").string(),
                             (dir.path / "s.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(readFile(dir.path / "w.pdf").rfind("%PDF-", 0), 0u);

    // The texts: the title, the header, the counts, the tables, the states.
    const Worksheet sheet = sheetOf(lesson, false);
    const std::string text = pdfText(dir.path / "w.pdf"), answersText = pdfText(dir.path / "a.pdf");
    const std::string all = words(text);
    EXPECT_NE(all.find(lesson.title + " Fisa de lucru / worksheet"), std::string::npos) << text;
    EXPECT_NE(words(answersText).find(lesson.title + " Raspunsuri / answers"), std::string::npos) << answersText;
    // The title, the notes and the task on both; the Watch for and the answer only on the
    // answers, with the Run as it was made.
    const LessonHeader& h = lesson.header;
    std::vector<std::string> both = {h.title, h.task}, answersOnly = {h.watchFor, h.answer};
    both.insert(both.end(), h.notes.begin(), h.notes.end());
    for (const std::string& part : both) {
        EXPECT_NE(all.find(words(part)), std::string::npos) << part << "\n" << text;
        EXPECT_NE(words(answersText).find(words(part)), std::string::npos) << part;
    }
    for (const std::string& part : answersOnly) {
        if (part.empty()) continue;
        // No four words of it in a row: a sheet's own labels share a word now and then.
        std::istringstream in(part);
        std::vector<std::string> ws;
        for (std::string w; in >> w;) ws.push_back(w);
        for (std::size_t k = 0; k + 4 <= ws.size(); ++k) {
            const std::string phrase = ws[k] + " " + ws[k + 1] + " " + ws[k + 2] + " " + ws[k + 3];
            if (phrase.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) continue; // table figures
            EXPECT_EQ(all.find(phrase), std::string::npos) << "the worksheet gives away '" << phrase << "'";
        }
        if (part.rfind("The Run, quantum by quantum:", 0) != 0) {
            EXPECT_NE(words(answersText).find(words(part)), std::string::npos) << part;
        }
    }
    EXPECT_NE(all.find("Cicluri / cycles: " + std::to_string(sheet.cycles) +
                       " Cuante pe ciclu / quanta per cycle: " + std::to_string(sheet.quanta) +
                       " Mod de lucru / mode: automat"),
              std::string::npos);
    for (int c = 0; c < sheet.cycles; ++c) {
        std::string processes = std::to_string(c), quanta = std::to_string(c);
        for (int s = 0; s < 5 && sheet.slotQuanta[c][s] != 0; ++s) {
            processes += " " + std::to_string(sheet.activation[c][s]);
            quanta += " " + std::to_string(sheet.slotQuanta[c][s]);
        }
        // The two tables side by side: a cycle's row of the one, then of the other.
        EXPECT_NE(all.find(processes + " " + quanta), std::string::npos) << "cycle " << c << "\n" << text;
    }
    std::string states = "stare / state";
    for (int p = 1; p <= 10; ++p) states += sheet.sleeping[p] ? " Repaus" : " Gata";
    EXPECT_NE(all.find(states), std::string::npos) << text;
    std::string priorities = "prioritate - - - - -";
    for (int p = 6; p <= 10; ++p) priorities += " " + std::to_string(sheet.priority[p]);
    EXPECT_NE(all.find(priorities), std::string::npos) << text;
    for (const LessonRequest& q : lesson.requests) {
        const std::string line = "request " + std::to_string(q.cycle) + "." + std::to_string(q.quantum) + " " +
                                 std::to_string(q.process) + " " + std::to_string(q.code) + " " +
                                 std::to_string(q.target);
        EXPECT_NE(all.find(line), std::string::npos) << line;
    }
    // The slot's process above each column.
    std::string slots = "slot";
    for (int p : slotProcesses(sheet)) slots += " " + std::to_string(p);
    EXPECT_NE(all.find(slots), std::string::npos) << text;

    // The grid, as printed: a light cell in every column of a row, every row of a column.
    const WorksheetGrid g = worksheetGrid(sheet);
    ASSERT_EQ(g.columns, sheet.cycles * sheet.quanta);
    const Grey page = pdfPage(dir.path / "w.pdf", g.page, dir.path);
    ASSERT_GT(page.width, 0);
    const double right = g.left + g.columns * g.cellWidth, bottom = g.top + 10 * g.rowHeight;
    for (int p = 1; p <= 10; ++p)
        EXPECT_EQ(lightRuns(page, g.left - 2, g.top + (p - 0.5) * g.rowHeight, right + 2,
                            g.top + (p - 0.5) * g.rowHeight),
                  g.columns)
            << "row of P" << p;
    for (int k = 0; k < g.columns; ++k)
        EXPECT_EQ(lightRuns(page, g.left + (k + 0.25) * g.cellWidth, g.top - 2, g.left + (k + 0.25) * g.cellWidth,
                            bottom + 2),
                  10)
            << "column " << k;

    // The answers: in each column the cell of the process the trace has, and only that one.
    const std::vector<TraceRow> ran = trace(dir.path / "t.csv");
    ASSERT_EQ(static_cast<int>(ran.size()), g.columns);
    const WorksheetGrid ga = worksheetGrid(sheetOf(lesson, true));
    const Grey answers = pdfPage(dir.path / "a.pdf", ga.page, dir.path);
    for (const TraceRow& q : ran)
        for (int p = 1; p <= 10; ++p) {
            const int grey = answers.at(ga.left + q.cell * ga.cellWidth + 3.5, ga.top + (p - 1) * ga.rowHeight + 3.5);
            EXPECT_EQ(grey < 128, p == q.process) << "cell " << q.cell << ", P" << p << ": grey " << grey;
        }
}

INSTANTIATE_TEST_SUITE_P(PreparedLessons, WorksheetOfLesson,
                         ::testing::Values("4-three-cycles.lesson", "6-everything-at-once.lesson",
                                           "7-requests.lesson"),
                         [](const auto& info) {
                             std::string out;
                             for (char c : std::string(info.param).substr(0, std::string(info.param).find('.')))
                                 if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                             return "Lesson" + out;
                         });

// Answers before any Run: the whole Run of the configuration as it stands, from the forecast.
TEST(WorksheetWords, AnswersBeforeAnyRunAreTheForecastRun) {
    TempDir dir;
    std::ofstream(dir.path / "s.txt") << "worksheet w.pdf\nanswers a.pdf\n";
    BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--out", dir.path.string(), (dir.path / "s.txt").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Without a lesson the sheet is TEMPORA's start-up configuration: one quantum, 6's.
    EXPECT_NE(words(pdfText(dir.path / "w.pdf")).find("TEMPORA Fisa de lucru / worksheet"), std::string::npos);
    EXPECT_NE(words(pdfText(dir.path / "a.pdf")).find("The Run, quantum by quantum: 6"), std::string::npos);
}

// Lesson 2 with 6 and 7 put in Repaus, as its task says, then run: the answers are the Run
// that was made (9 and 10 take turns), in the grid and in the text alike, and the lesson's
// own answer, written for 6 and 7 ready, is left out.
TEST(WorksheetWords, TheAnswersOfAChangedLessonAreItsRun) {
    TempDir dir;
    RunScript s;
    s.sleep(6).sleep(7).openRun().keys("Space wait run answers a.pdf");
    std::ofstream(dir.path / "s.txt") << s.text;
    BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", std::string(TEMPORA_SOURCE_DIR) + "/lessons/2-base-process.lesson",
                             "--out", dir.path.string(), "--trace", (dir.path / "t.csv").string(),
                             (dir.path / "s.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = words(pdfText(dir.path / "a.pdf"));
    EXPECT_NE(text.find("The Run, quantum by quantum: 1 9 10 9 10"), std::string::npos) << text;
    EXPECT_EQ(text.find("1 6 7 6 7"), std::string::npos) << text;
    EXPECT_EQ(text.find("Answer:"), std::string::npos) << text;
    EXPECT_NE(text.find("configuration has changed"), std::string::npos) << text;
    // The grid: in each column the cell of the process the trace has.
    Lesson lesson = preparedLesson("2-base-process.lesson");
    Worksheet sheet = sheetOf(lesson, true);
    sheet.sleeping[6] = sheet.sleeping[7] = true;
    sheet.headerFits = false;
    sheet.run = forecastRunOf(model, bodyRequests).quanta; // any Run of five quanta: the grid's place
    const WorksheetGrid g = worksheetGrid(sheet);
    const Grey page = pdfPage(dir.path / "a.pdf", g.page, dir.path);
    for (const TraceRow& q : trace(dir.path / "t.csv"))
        for (int p = 1; p <= 10; ++p)
            EXPECT_EQ(page.at(g.left + q.cell * g.cellWidth + 3.5, g.top + (p - 1) * g.rowHeight + 3.5) < 128,
                      p == q.process)
                << "cell " << q.cell << ", P" << p;
}

// Lesson 6 run, then 7 put in Repaus and the quanta cut to 3, as a class does after a Run:
// the answers are still the Run made, with the configuration it was made of; the worksheet
// is the configuration as it stands.
TEST(WorksheetWords, AChangeAfterTheRunLeavesItsAnswers) {
    TempDir dir;
    RunScript s;
    s.openRun().keys("Space wait run Esc").sleep(7).setQuanta(3).keys("wait 5000 answers a.pdf worksheet w.pdf");
    std::ofstream(dir.path / "s.txt") << s.text;
    BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson",
                             std::string(TEMPORA_SOURCE_DIR) + "/lessons/6-everything-at-once.lesson", "--out",
                             dir.path.string(), (dir.path / "s.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string answers = words(pdfText(dir.path / "a.pdf"));
    EXPECT_NE(answers.find("The Run, quantum by quantum: 2 7 7 3 3 | 1 1 5 7 7 | 7 7 7 2 2"), std::string::npos)
        << answers;
    EXPECT_NE(answers.find("quanta per cycle: 5"), std::string::npos) << answers;
    EXPECT_NE(answers.find("stare / state Gata Gata Gata Repaus Gata Repaus Gata Repaus Gata Repaus"),
              std::string::npos)
        << answers;
    // The grid's slot row: a column for each of the Run's 15 quanta.
    EXPECT_NE(answers.find("slot 2 5 5 3 3 1 1 4 5 5 5 5 5 2 2 P1"), std::string::npos) << answers;
    const std::string worksheet = words(pdfText(dir.path / "w.pdf"));
    EXPECT_NE(worksheet.find("quanta per cycle: 3"), std::string::npos) << worksheet;
    EXPECT_NE(worksheet.find("stare / state Gata Gata Gata Repaus Gata Repaus Repaus Repaus Gata Repaus"),
              std::string::npos)
        << worksheet;
}

// A lesson's name too long for the heading is cut before the sheet's kind, which stays.
TEST(WorksheetWords, ALongNameIsCutBeforeTheSheetsKind) {
    TempDir dir;
    const std::string name(238, 'n');
    std::ofstream(dir.path / (name + ".lesson")) << "quanta 2\ncycle 0: 1/1 2/1\n";
    std::ofstream(dir.path / "s.txt") << "worksheet w.pdf\n";
    BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", (dir.path / (name + ".lesson")).string(), "--out",
                             dir.path.string(), (dir.path / "s.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = pdfText(dir.path / "w.pdf");
    const std::string heading = text.substr(0, text.find('\n'));
    const std::size_t cut = heading.find("n...");
    EXPECT_NE(cut, std::string::npos) << heading;
    EXPECT_LT(cut, heading.find("Fisa de lucru / worksheet")) << heading;
    EXPECT_EQ(heading.find(name), std::string::npos) << heading;
    EXPECT_LE(heading.size(), 120u) << "the heading runs off the page: " << heading;
}

// A teacher's Romanian letters, in a comment and in the file's name, print as written.
TEST(WorksheetWords, ATeachersLettersPrintAsWritten) {
    TempDir dir;
    const std::string name = "Lec\xC8\x9Bia 9";
    std::ofstream(dir.path / (name + ".lesson"))
        << "# Lec\xC8\x9Bia 8: procesul de baz\xC4\x83 \xC8\x99i cozile, \xC3\xAEn \xC3\xA2mbele niveluri\n"
           "#\n# Task: \xC8\x9Bine minte ce face procesul de baz\xC4\x83.\ncycles 1\nquanta 2\ncycle 0: 1/1 5/1\n";
    std::ofstream(dir.path / "s.txt") << "worksheet w.pdf\n";
    BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", (dir.path / (name + ".lesson")).string(), "--out",
                             dir.path.string(), (dir.path / "s.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = words(pdfText(dir.path / "w.pdf"));
    EXPECT_NE(text.find(name + " Fisa de lucru"), std::string::npos) << text;
    EXPECT_NE(text.find("Lec\xC8\x9Bia 8: procesul de baz\xC4\x83 \xC8\x99i cozile, \xC3\xAEn \xC3\xA2mbele niveluri"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Task: \xC8\x9Bine minte ce face procesul de baz\xC4\x83."), std::string::npos) << text;
    EXPECT_EQ(text.find("\\x"), std::string::npos) << text;
    // A fault names the file with its letters, its controls escaped.
    std::ofstream(dir.path / (name + "\x1b.lesson")) << "cycles 9\n";
    r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", (dir.path / (name + "\x1b.lesson")).string(),
                   (dir.path / "s.txt").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(name + "\\x1b.lesson:1: "), std::string::npos) << r.err;
}

// A long header wraps within the page and pushes the grid to a second page, never off it.
TEST(WorksheetWords, ALongHeaderMovesTheGridToASecondPage) {
    Worksheet w;
    w.cycles = 3;
    w.quanta = 5;
    for (int k = 0; k < 60; ++k)
        w.header.notes.push_back("A line of the header that is long enough to be cut in two somewhere "
                                 "near its end, as editors leave them.");
    const WorksheetGrid g = worksheetGrid(w);
    EXPECT_EQ(g.page, 1);
    std::string error;
    const std::string pdf = worksheetPdf(w, error);
    ASSERT_EQ(error, "");
    TempDir dir;
    std::ofstream(dir.path / "long.pdf", std::ios::binary) << pdf;
    const Grey second = pdfPage(dir.path / "long.pdf", 1, dir.path);
    EXPECT_EQ(lightRuns(second, g.left - 2, g.top + g.rowHeight / 2, g.left + 15 * g.cellWidth + 2,
                        g.top + g.rowHeight / 2),
              15);
    // Nothing in the first page's bottom margin: the header is cut short above it.
    const Grey first = pdfPage(dir.path / "long.pdf", 0, dir.path);
    for (double y = 841.89 - 40; y < 841; y += 0.5)
        for (double x = 0; x < 595; x += 0.5) ASSERT_GT(first.at(x, y), 250) << x << "," << y;
    BinaryRun r = runBinary({PdfToText, "-layout", (dir.path / "long.pdf").string(), "-"});
    EXPECT_NE(r.out.find("[...]"), std::string::npos);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 120u) << "a line runs off the page: " << line;
}

} // namespace
} // namespace tempora::test
