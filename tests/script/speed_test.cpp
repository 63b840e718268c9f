// --speed: every delay divided, the trace in the program's own time.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "text/command_line.h"
#include "lesson/lesson_text.h"
#include "script/script_driver.h"
#include "script/script_language.h"
#include "support/run_binary.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

Lesson threeCycles() {
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(readLesson("cycles 3\nquanta 4\ncycle 0: 1/2 2/2\ncycle 1: 3/1 4/1 5/2\n"
                           "cycle 2: 2/1 1/3\nrepaus 7 8 9 10\nmode automatic\n",
                           "three", lesson, error, warnings))
        << error;
    return lesson;
}

struct Timed {
    std::vector<std::uint64_t> quanta; // program time of each quantum
    int quantaBefore = -1;             // quanta run before the state word
};

// The Run opens and starts at once; the state is taken `stateAfterMs` of the virtual clock
// after the Space, and the script waits long enough for any of these speeds to finish.
Timed run(double speed, int stateAfterMs) {
    ScriptOptions options;
    options.writeFiles = false;
    options.lesson = threeCycles();
    options.speed = speed;
    Timed t;
    HookLambdas hooks;
    hooks.onQuantum = [&](std::uint64_t ms) { t.quanta.push_back(ms); };
    hooks.onState = [&](const std::string&, std::uint64_t) {
        t.quantaBefore = static_cast<int>(t.quanta.size());
    };
    ScriptResult r = runScript("F2 Down Down Down Down Down Down Enter Space wait " +
                                   std::to_string(stateAfterMs) + " state s.json wait 400000 Esc",
                               options, hooks.hooks());
    EXPECT_EQ(r.status, 0) << r.message;
    return t;
}

TEST(Speed, DividesEveryDelayAndLeavesTheTraceAsAtSpeedOne) {
    const Timed normal = run(1, 12000);
    ASSERT_EQ(normal.quanta.size(), 12u);
    // At speed 1, 12 s after the Space: the first quantum at 3.4 s, the next 5.4 s apart.
    EXPECT_EQ(normal.quantaBefore, 2);
    // At speed X the clock's 12 s hold 12 X s of the program's: quanta at 3.4 + 5.4 k.
    struct Case {
        double speed;
        int quantaBefore;
    } cases[] = {{0.25, 0}, {0.5, 1}, {2, 4}, {3, 7}, {4, 9}, {16, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        const Timed paced = run(c.speed, 12000);
        EXPECT_EQ(paced.quanta, normal.quanta); // the same program times, quantum by quantum
        EXPECT_EQ(paced.quantaBefore, c.quantaBefore);
    }
}

// `wait run` at every speed of the range: the Run goes to its end before the next word, and
// the trace is the one a fixed wait gives at speed 1, time for time.
TEST(Speed, WaitRunWaitsForTheWholeRunAtEverySpeed) {
    TempDir dir;
    auto traced = [&](double speed, const std::string& wait, int& quantaBefore) {
        ScriptOptions options;
        options.writeFiles = false;
        options.lesson = threeCycles();
        options.speed = speed;
        options.traceFile = (dir.path / "trace.csv").string();
        int quanta = 0;
        quantaBefore = -1;
        HookLambdas hooks;
        hooks.onQuantum = [&](std::uint64_t) { ++quanta; };
        hooks.onState = [&](const std::string&, std::uint64_t) { quantaBefore = quanta; };
        ScriptResult r = runScript("F2 Down Down Down Down Down Down Enter Space " + wait + " state s.json Esc",
                                   options, hooks.hooks());
        EXPECT_EQ(r.status, 0) << r.message;
        return readFile(dir.path / "trace.csv");
    };
    int quantaBefore = 0;
    const std::string fixed = traced(1, "wait 100000", quantaBefore);
    ASSERT_EQ(quantaBefore, 12);
    for (double speed : {0.25, 0.5, 0.9, 0.99, 1.0, 1.5, 2.0, 4.0, 16.0}) {
        SCOPED_TRACE(speed);
        EXPECT_EQ(traced(speed, "wait run", quantaBefore), fixed);
        EXPECT_EQ(quantaBefore, 12); // the state after the last quantum
    }
}

// One reading of a speed for --speed and a recording's `speed X`: the same texts taken,
// the same refused, the same value.
TEST(Speed, OneReadingForTheOptionAndTheRecording) {
    const struct {
        const char* text;
        bool taken;
        double value;
    } cases[] = {
        {"4", true, 4},          {"0.25", true, 0.25},  {"16", true, 16},
        {"16.0000000", true, 16}, {"0016", true, 16},   {".5", true, 0.5},
        {"2.", true, 2},         {"1.5", true, 1.5},    {"0.2", false, 0},
        {"16.5", false, 0},      {"1e1", false, 0},     {"-2", false, 0},
        {"+2", false, 0},        {"1.2.3", false, 0},   {".", false, 0},
        {"inf", false, 0},       {"nan", false, 0},     {"1.000000000000000", false, 0},
    };
    TempDir dir;
    std::ofstream(dir.path / "empty.txt") << "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double speed = 0;
        EXPECT_EQ(parseSpeed(c.text, speed), c.taken);
        if (c.taken) {
            EXPECT_EQ(speed, c.value);
        }

        std::vector<ScriptWord> words;
        std::string error;
        EXPECT_EQ(parseScript(std::string("record a.gif speed ") + c.text + " stop", words, error),
                  c.taken)
            << error;
        if (c.taken) {
            ASSERT_FALSE(words.empty());
            EXPECT_EQ(words[0].speed, c.value);
        }

        BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--speed", c.text, "empty.txt"},
                                dir.path.string());
        EXPECT_EQ(r.status, c.taken ? 0 : 2) << r.err;
    }
}

} // namespace
} // namespace tempora::test
