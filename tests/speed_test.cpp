// --speed: every delay divided, the trace in the program's own time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lesson.h"
#include "script_driver.h"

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
    ScriptHooks hooks;
    hooks.onQuantum = [&](std::uint64_t ms) { t.quanta.push_back(ms); };
    hooks.onState = [&](const std::string&, std::uint64_t) {
        t.quantaBefore = static_cast<int>(t.quanta.size());
    };
    ScriptResult r = runScript("F2 Down Down Down Down Down Down Enter Space wait " +
                                   std::to_string(stateAfterMs) + " state s.json wait 400000 Esc",
                               options, hooks);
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

} // namespace
} // namespace tempora::test
