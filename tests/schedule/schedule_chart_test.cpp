// The schedule chart and the summary: the figures per process, the SVG as an XML parser
// reads it and as rsvg-convert draws it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/framebuffer.h"
#include "schedule/schedule_chart.h"
#include "support/picture_files.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

// A Run of two cycles of four quanta: slots 2, 5 (two quanta), 3 in cycle 0, where the
// base process serves 7 (level 0) and then 9 (level 1); slots 2, 4 (in Repaus: the base
// process stands in), 5, 3 in cycle 1, with 9 served; then a second Run of one quantum.
std::vector<QuantumRecord> sampleRecords() {
    struct {
        int cycle, quantum, process, slot;
    } rows[] = {{0, 0, 2, 2}, {0, 1, 7, 5}, {0, 2, 9, 5}, {0, 3, 3, 3}, {1, 0, 2, 2},
                {1, 1, 5, 4}, {1, 2, 9, 5}, {1, 3, 3, 3}, {0, 0, 2, 2}};
    std::vector<QuantumRecord> records;
    int cell = 0;
    for (const auto& r : rows) {
        QuantumRecord q{};
        q.timeMs = 1000u * records.size();
        q.cycle = r.cycle;
        q.quantum = r.quantum;
        q.cell = r.cycle == 0 && r.quantum == 0 ? (cell = 0) : ++cell;
        q.process = r.process;
        q.slotProcess = r.slot;
        q.asyncLevel[9 - 6] = 1;
        q.sleeping[4 - 1] = records.size() < 8; // process 4 in Repaus in the first Run
        q.cycles = 2;
        q.quantaPerCycle = 4;
        std::snprintf(q.label, sizeof q.label, "%d", r.process);
        records.push_back(q);
    }
    return records;
}

TEST(ScheduleSummary, QuantaShareAndLongestGapPerProcess) {
    std::vector<QuantumRecord> records = sampleRecords();
    records.back().sleeping[8 - 1] = 1; // 8 in Repaus at the latest quantum
    EXPECT_EQ(summaryCsv(totalsOf(records)), "process,kind,quanta,share,longestGap,state\n"
                                   "1,sync,0,0,9,ready\n"
                                   "2,sync,3,333E-3,3,ready\n"
                                   "3,sync,2,222E-3,3,ready\n"
                                   "4,sync,0,0,9,ready\n"
                                   "5,sync,1,111E-3,5,ready\n"
                                   "6,async0,0,0,9,ready\n"
                                   "7,async0,1,111E-3,7,ready\n"
                                   "8,async0,0,0,9,sleeping\n"
                                   "9,async1,2,222E-3,3,ready\n"
                                   "10,async0,0,0,9,ready\n");
    EXPECT_EQ(summaryCsv(ScheduleTotals{}), "process,kind,quanta,share,longestGap,state\n"
                              "1,sync,0,0,0,ready\n2,sync,0,0,0,ready\n3,sync,0,0,0,ready\n"
                              "4,sync,0,0,0,ready\n5,sync,0,0,0,ready\n6,async0,0,0,0,ready\n"
                              "7,async0,0,0,0,ready\n8,async0,0,0,0,ready\n9,async0,0,0,0,ready\n"
                              "10,async0,0,0,0,ready\n");
}

// The chart of records, checked as XML and as drawn: the cell of the process that ran in
// its kind's colour, the cells of processes in Repaus shaded, every other cell of the
// column blank, the slot's process above it.
void expectChartShows(const std::vector<QuantumRecord>& records, const fs::path& dir) {
    fs::path svg = dir / "chart.svg";
    std::ofstream(svg) << scheduleChartSvg(records);
    ASSERT_EQ(xmlProblems(svg.string()), "");
    EXPECT_EQ(xmlQuery(svg.string(), "count(/*[local-name()='svg'])"), "1");
    RgbImage png = renderSvg(svg.string());
    ASSERT_GT(png.width, chart::columnX(static_cast<int>(records.size()))) << "rsvg-convert";
    for (std::size_t k = 0; k < records.size(); ++k) {
        SCOPED_TRACE("quantum " + std::to_string(k));
        const QuantumRecord& r = records[k];
        int x = chart::columnX(static_cast<int>(k)) + chart::CellWidth / 2;
        for (int p = 1; p <= 10; ++p) {
            int y = chart::rowY(p) + chart::RowHeight / 2;
            std::uint32_t expected =
                p == r.process
                    ? standardPalette[chart::KindColour[static_cast<int>(processKind(r, p))]]
                    : (inRepaus(r, p) ? chart::RepausShade : 0xFFFFFF);
            EXPECT_EQ(png.at(x, y), expected) << "process " << p;
        }
        std::string slot = xmlQuery(svg.string(), "string(//*[local-name()='text'][@y='" +
                                                      std::to_string(chart::SlotTextY) + "'][@x='" +
                                                      std::to_string(x) + "'])");
        EXPECT_EQ(slot, r.slotProcess > 0 ? std::to_string(r.slotProcess) : "-");
    }
}

TEST(ScheduleChart, CellsWhereTheRecordsSayAndTheSlotAbove) {
    TempDir dir;
    expectChartShows(sampleRecords(), dir.path);
}

TEST(ScheduleChart, CycleNumbersAndRunsMarked) {
    TempDir dir;
    fs::path svg = dir.path / "chart.svg";
    std::ofstream(svg) << scheduleChartSvg(sampleRecords());
    auto textAt = [&](int y, int column) {
        return xmlQuery(svg.string(), "string(//*[local-name()='text'][@y='" + std::to_string(y) +
                                          "'][@x='" + std::to_string(chart::columnX(column) + 4) +
                                          "'])");
    };
    EXPECT_EQ(textAt(chart::CycleTextY, 0), "0");
    EXPECT_EQ(textAt(chart::CycleTextY, 4), "1");
    EXPECT_EQ(textAt(chart::CycleTextY, 8), "0");
    EXPECT_EQ(textAt(chart::CycleTextY, 1), "");
    EXPECT_EQ(textAt(chart::RunTextY, 0), "Run 1");
    EXPECT_EQ(textAt(chart::RunTextY, 8), "Run 2");
    EXPECT_EQ(xmlQuery(svg.string(), "string(//*[local-name()='title'])"),
              "TEMPORA: cycles 2, quanta 4, priority 9, mode manual (9 quanta, 3 cycles, 2 Runs)");
    // One of each is said in the singular.
    const std::vector<QuantumRecord> one = {sampleRecords().front()};
    std::ofstream(svg, std::ios::trunc) << scheduleChartSvg(one);
    EXPECT_NE(xmlQuery(svg.string(), "string(//*[local-name()='title'])").find("(1 quantum, 1 cycle, 1 Run)"),
              std::string::npos);
}

// The title names the lesson and its configuration; the rows and the legend are in the
// screen's words, the English under the legend; a row in Repaus is marked and shaded.
TEST(ScheduleChart, TitleLabelsAndRepausInTheScreensWords) {
    TempDir dir;
    fs::path svg = dir.path / "chart.svg";
    std::vector<QuantumRecord> records = sampleRecords();
    records.pop_back(); // the first Run alone, with 4 in Repaus
    records.back().automatic = true;
    std::ofstream(svg) << scheduleChartSvg(records, "3-repaus");
    ASSERT_EQ(xmlProblems(svg.string()), "");
    auto textAt = [&](int x, int y) {
        return xmlQuery(svg.string(), "string(//*[local-name()='text'][@y='" + std::to_string(y) + "'][@x='" +
                                          std::to_string(x) + "'])");
    };
    EXPECT_EQ(textAt(10, 18), "3-repaus: cycles 2, quanta 4, repaus 4, priority 9, mode automatic");
    EXPECT_EQ(textAt(10, chart::rowY(1) + 13), "P1 sincron");
    EXPECT_EQ(textAt(10, chart::rowY(6) + 13), "P6 asincron 0");
    EXPECT_EQ(textAt(10, chart::rowY(9) + 13), "P9 asincron 1");
    EXPECT_EQ(textAt(chart::StateTextX, chart::rowY(4) + 13), "Repaus");
    EXPECT_EQ(textAt(chart::StateTextX, chart::rowY(3) + 13), "");
    const std::string all = xmlQuery(svg.string(), "string(/)");
    for (const char* words : {"sincron", "asincron nivel 0", "asincron nivel 1", "Repaus", "synchronous",
                              "asynchronous, level 0", "asynchronous, level 1", "sleeping"})
        EXPECT_NE(all.find(words), std::string::npos) << words;
    // Drawn: the whole row of 4 shaded across the Run, the cell of the base process that
    // stood in for it in its own row.
    RgbImage png = renderSvg(svg.string());
    for (int k = 0; k < static_cast<int>(records.size()); ++k)
        EXPECT_EQ(png.at(chart::columnX(k) + chart::CellWidth / 2, chart::rowY(4) + chart::RowHeight / 2),
                  chart::RepausShade)
            << "column " << k;
    // No request, no pair row.
    EXPECT_EQ(all.find("primitiva"), std::string::npos);
}

// A body's request labels its quantum with a pair, which the chart writes under the column.
TEST(ScheduleChart, RequestPairsUnderTheirColumns) {
    TempDir dir;
    fs::path svg = dir.path / "chart.svg";
    std::vector<QuantumRecord> records = sampleRecords();
    std::snprintf(records[1].label, sizeof records[1].label, "10,7");
    std::ofstream(svg) << scheduleChartSvg(records);
    auto textAt = [&](int x, int y) {
        return xmlQuery(svg.string(), "string(//*[local-name()='text'][@y='" + std::to_string(y) + "'][@x='" +
                                          std::to_string(x) + "'])");
    };
    EXPECT_EQ(textAt(10, chart::PairTextY), "primitiva");
    EXPECT_EQ(textAt(chart::columnX(1) + chart::CellWidth / 2, chart::PairTextY), "10,7");
    EXPECT_EQ(textAt(chart::columnX(0) + chart::CellWidth / 2, chart::PairTextY), "");
}

TEST(ScheduleChart, NoQuantaYetIsAnEmptyChart) {
    TempDir dir;
    expectChartShows({}, dir.path);
}

// Before the first quantum the rows are the lesson's: its levels and its Repaus, in the
// chart and in the summary, as tempora-script writes them.
TEST(ScheduleChart, BeforeTheFirstQuantumTheRowsAreTheLessons) {
    TempDir dir;
    std::ofstream(dir.path / "l.lesson") << "cycles 1\nquanta 2\ncycle 0: 1/1 5/1\nrepaus 2 7\npriority 10\n";
    std::ofstream(dir.path / "s.txt") << "chart c.svg summary s.csv\n";
    const BinaryRun run = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", "l.lesson", "s.txt"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = (dir.path / "c.svg").string();
    auto textAt = [&](int x, int y) {
        return xmlQuery(svg, "string(//*[local-name()='text'][@y='" + std::to_string(y) + "'][@x='" +
                                 std::to_string(x) + "'])");
    };
    EXPECT_EQ(textAt(10, chart::rowY(10) + 13), "P10 asincron 1");
    EXPECT_EQ(textAt(10, chart::rowY(9) + 13), "P9 asincron 0");
    for (int p = 1; p <= 10; ++p)
        EXPECT_EQ(textAt(chart::StateTextX, chart::rowY(p) + 13), p == 2 || p == 7 ? "Repaus" : "") << p;
    std::ifstream csv(dir.path / "s.csv");
    const std::string summary((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_NE(summary.find("2,sync,0,0,0,sleeping\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("7,async0,0,0,0,sleeping\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("10,async1,0,0,0,ready\n"), std::string::npos) << summary;
}

} // namespace
} // namespace tempora::test
