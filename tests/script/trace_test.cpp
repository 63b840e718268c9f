// The schedule trace of tempora-script: one CSV row per quantum run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "lesson/lesson_text.h"
#include "support/run_scripts.h"
#include "script/script_driver.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

const char* const Header = "timeMs,cycle,quantum,cell,process,label,why\n";

std::string twoCyclesWithProcessTen() {
    RunScript s;
    s.setCycles(2).setQuanta(2).activations({{5}, {1, 2}}).quantumTable({{2}, {1, 1}});
    s.sleepAll({6, 7, 8, 9}).automatic();
    // The wait keeps the driver from stopping the program at its first idle poll.
    return s.openRun().keys("Space wait 30000").text;
}

std::string runLeftBeforeItsStart() {
    RunScript s;
    return s.openRun().keys("Esc").text;
}

TEST(Trace, OneRowPerQuantum) {
    struct Case {
        const char* name;
        std::string script;
        std::string csv;
    } cases[] = {
        {"no Run", "F2 Esc", Header},
        {"Run left before its start", runLeftBeforeItsStart(), Header},
        // Space at 20000; 3400 ms for the first quantum, then 5400 and the pacing poll.
        {"two cycles, process 10 in the base slot", twoCyclesWithProcessTen(),
         std::string(Header) + "23400,0,0,0,10,10,level0\n"
                               "28801,0,1,1,10,10,level0\n"
                               "34202,1,0,2,1,1,slot\n"
                               "39603,1,1,3,2,2,slot\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ScriptOptions options;
        options.outDir = dir.path.string();
        options.traceFile = (dir.path / "trace.csv").string();
        ScriptResult r = runScript(c.script, options);
        ASSERT_EQ(r.status, 0) << r.message;
        EXPECT_EQ(readFile(options.traceFile), c.csv);
    }
}

// A table whose quanta add up to less than the cycle's: in automatic mode the cycle never
// ends. Past 32,767 quanta the Run screen's 16-bit count wraps, as it always has; the
// trace's rows go on counting.
TEST(Trace, ACycleThatNeverEndsIsCountedPast32767Quanta) {
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(readLesson("cycles 1\nquanta 2\ncycle 0: 1/1\nmode automatic\n", "never", lesson,
                           error, warnings))
        << error;
    TempDir dir;
    ScriptOptions options;
    options.writeFiles = false;
    options.lesson = lesson;
    options.speed = 16; // 5.4 s of the program's time a quantum, 337.6 ms of the clock's
    options.traceFile = (dir.path / "trace.csv").string();
    // Some 35,500 quanta, about 53 hours of the program's time.
    ScriptResult r = runScript("F2 Down Down Down Down Down Down Enter Space wait 12000000", options);
    ASSERT_EQ(r.status, 0) << r.message;

    std::istringstream rows(readFile(options.traceFile));
    std::string row;
    ASSERT_TRUE(std::getline(rows, row));
    ASSERT_EQ(row + "\n", Header);
    long long expected = 0;
    std::string wrong;
    while (std::getline(rows, row)) {
        // timeMs,cycle,quantum,cell,process,label,why: one cycle, every quantum in its cell;
        // the second quantum starts the row's next slot, which has no process and no quanta,
        // and the base process keeps the processor from then on.
        long long time = 0, quantum = 0, cell = 0;
        int cycle = -1, process = 0;
        char label[8] = {}, why[16] = {};
        if (std::sscanf(row.c_str(), "%lld,%d,%lld,%lld,%d,%7[^,],%15s", &time, &cycle, &quantum, &cell,
                        &process, label, why) != 7 ||
            cycle != 0 || quantum != expected || cell != expected ||
            std::string(why) != (expected == 0 ? "slot" : expected == 1 ? "no-process" : "same-slot")) {
            wrong = "row " + std::to_string(expected + 1) + ": " + row;
            break;
        }
        ++expected;
    }
    EXPECT_EQ(wrong, "");
    EXPECT_GT(expected, 35000);
}

// The start-up configuration, automatic: a Run of one quantum, run twice. Each Run counts
// its quanta from the start.
TEST(Trace, EachRunCountsItsQuantaFromZero) {
    RunScript s;
    s.automatic().openRun().keys("Space wait 30000 Esc");
    s.choose(0, 6).keys("Space wait 30000");
    TempDir dir;
    ScriptOptions options;
    options.outDir = dir.path.string();
    options.traceFile = (dir.path / "trace.csv").string();
    ScriptResult r = runScript(s.text, options);
    ASSERT_EQ(r.status, 0) << r.message;
    std::istringstream rows(readFile(options.traceFile));
    std::string row, counts;
    std::getline(rows, row);
    while (std::getline(rows, row)) counts += row.substr(row.find(',')) + "\n";
    EXPECT_EQ(counts, ",0,0,0,6,6,level0\n,0,0,0,6,6,level0\n");
}

TEST(Trace, UnwritableTraceFileIsABadOption) {
    TempDir dir;
    ScriptOptions options;
    options.traceFile = (dir.path / "missing" / "trace.csv").string();
    ScriptResult r = runScript("F2 Esc", options);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.message.find("trace"), std::string::npos) << r.message;
}

} // namespace
} // namespace tempora::test
