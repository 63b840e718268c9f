// The schedule trace of tempora-script: one CSV row per quantum run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "run_scripts.h"
#include "script_driver.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

const char* const Header = "timeMs,cycle,quantum,cell,process,label\n";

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
         std::string(Header) + "23400,0,0,0,10,10\n"
                               "28801,0,1,1,10,10\n"
                               "34202,1,0,2,1,1\n"
                               "39603,1,1,3,2,2\n"},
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
