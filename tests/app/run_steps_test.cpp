// A step back through a manual Run, as the page takes it: the Run put back to the moment
// before its last quantum shows exactly what it showed then, and Space runs that quantum
// again, down to the first quantum and forward again to the end.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/run_steps.h"
#include "lesson/lesson_text.h"
#include "platform/framebuffer.h"
#include "schedule/run_records.h"
#include "support/scenario.h"

namespace tempora::test {
namespace {

const char* const OpenRun = "F2 Down Down Down Down Down Down Enter";

Lesson manualLesson(const std::string& name) {
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(readLessonFile(std::string(TEMPORA_SOURCE_DIR) + "/lessons/" + name, lesson, error, warnings))
        << error;
    lesson.automatic = false;
    lesson.modeLine = 1;
    return lesson;
}

struct Picture {
    std::vector<std::uint8_t> pixels;
    std::uint8_t background;
    bool operator==(const Picture&) const = default;
};

Picture picture() {
    const std::uint8_t* p = &framebuffer.pixels[0][0];
    return {std::vector<std::uint8_t>(p, p + sizeof framebuffer.pixels), drawing.backgroundColour};
}

// The pictures at every wait before a quantum of a manual Run with no step back: the one
// before quantum k is pictures[k]; then the finished Run's.
std::vector<Picture> forwardPictures(const Lesson& lesson, int quanta) {
    std::vector<Picture> pictures;
    HookLambdas l;
    l.onBeforeQuantum = [&](bool) { pictures.push_back(picture()); };
    ScriptOptions options;
    options.writeFiles = false;
    options.lesson = lesson;
    std::string keys = OpenRun;
    for (int k = 0; k <= quanta; ++k) keys += " Space wait 6000";
    EXPECT_EQ(runScript(keys, options, l.hooks()).status, 0);
    // The last Space leaves the Run finished: its picture is taken by the test below.
    pictures.push_back(picture());
    return pictures;
}

// Lesson 7 in manual mode: all six quanta, then back to the first, one step at a time, then
// forward again to the end. At every wait the picture is the one of the Run without steps
// back, and the quanta that run again are the same quanta.
TEST(RunSteps, BackThroughAWholeManualRunAndForwardAgain) {
    const Lesson lesson = manualLesson("7-requests.lesson");
    const int n = lesson.cycles * lesson.quanta;
    const std::vector<Picture> forward = forwardPictures(lesson, n);
    ASSERT_EQ(static_cast<int>(forward.size()), n + 1);

    RunSteps steps; // the waits before each quantum run so far
    std::vector<QuantumDecision> decisions;
    int at = 0;             // the quantum the Run waits before
    bool wentBack = false;  // once, at the wait after the last quantum, all the way back
    bool inWait = false;    // put back in the middle of a wait, which goes on
    std::string faults;
    HookLambdas l;
    l.onQuantum = [&](std::uint64_t) {
        if (at < static_cast<int>(decisions.size())) {
            if (!(decisions[static_cast<std::size_t>(at)] == lastDecision))
                faults += "quantum " + std::to_string(at) + " ran otherwise again; ";
        } else {
            decisions.push_back(lastDecision);
        }
        ++at;
        // The last quantum marked, its wait next: all the way back, as Back pressed again
        // and again there.
        if (at < n || wentBack) return;
        wentBack = true;
        // Back, again and again: each puts the step before the last quantum back.
        while (at > 0) {
            --at;
            steps.restore(static_cast<std::size_t>(at));
            if (!(picture() == forward[static_cast<std::size_t>(at)]))
                faults += "back to quantum " + std::to_string(at) + ": another picture; ";
        }
        // The page puts a step back at a poll of the wait; here, just before the wait.
        inWait = true;
    };
    l.onBeforeQuantum = [&](bool first) {
        if (inWait) { // the wait the step was put back into, its step kept
            inWait = false;
            return;
        }
        if (steps.size() != static_cast<std::size_t>(at)) faults += "a step kept out of turn; ";
        steps.keep(first);
        if (!(picture() == forward[static_cast<std::size_t>(at)]))
            faults += "the wait before quantum " + std::to_string(at) + ": another picture; ";
    };
    ScriptOptions options;
    options.writeFiles = false;
    options.lesson = lesson;
    std::string keys = OpenRun;
    // The Run to its end, all the way back, and to its end again, finished by the last Space.
    for (int k = 0; k < 2 * n + 1; ++k) keys += " Space wait 6000";
    keys += " wait 100";
    const ScriptResult r = runScript(keys, options, l.hooks());
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_TRUE(wentBack);
    EXPECT_EQ(faults, "");
    EXPECT_EQ(at, n);
    EXPECT_EQ(decisions.size(), static_cast<std::size_t>(n));
    EXPECT_TRUE(picture() == forward.back()) << "the finished Run shows another picture";
}

} // namespace
} // namespace tempora::test
