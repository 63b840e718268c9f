// The schedule chart and the summary: the figures per process, the SVG as an XML parser
// reads it and as rsvg-convert draws it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/framebuffer.h"
#include "schedule_chart.h"
#include "support/picture_files.h"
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
        records.push_back(q);
    }
    return records;
}

TEST(ScheduleSummary, QuantaShareAndLongestGapPerProcess) {
    EXPECT_EQ(summaryCsv(sampleRecords()), "process,kind,quanta,share,longestGap\n"
                                           "1,sync,0,0.000,9\n"
                                           "2,sync,3,0.333,3\n"
                                           "3,sync,2,0.222,3\n"
                                           "4,sync,0,0.000,9\n"
                                           "5,sync,1,0.111,5\n"
                                           "6,async0,0,0.000,9\n"
                                           "7,async0,1,0.111,7\n"
                                           "8,async0,0,0.000,9\n"
                                           "9,async1,2,0.222,3\n"
                                           "10,async0,0,0.000,9\n");
    EXPECT_EQ(summaryCsv({}), "process,kind,quanta,share,longestGap\n"
                              "1,sync,0,0.000,0\n2,sync,0,0.000,0\n3,sync,0,0.000,0\n"
                              "4,sync,0,0.000,0\n5,sync,0,0.000,0\n6,async0,0,0.000,0\n"
                              "7,async0,0,0.000,0\n8,async0,0,0.000,0\n9,async0,0,0.000,0\n"
                              "10,async0,0,0.000,0\n");
}

// The chart of records, checked as XML and as drawn: the cell of the process that ran in
// its kind's colour, every other cell of the column blank, the slot's process above it.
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
                    : 0xFFFFFF;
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
              "TEMPORA schedule: 9 quanta, 3 cycles, 2 Runs");
}

TEST(ScheduleChart, NoQuantaYetIsAnEmptyChart) {
    TempDir dir;
    expectChartShows({}, dir.path);
}

} // namespace
} // namespace tempora::test
