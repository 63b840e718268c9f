// Why each quantum went where it went: the quantum step's own records for every rule, the
// sentences and codes made of them, and the forecast, which must name every quantum before
// it runs, for the prepared lessons and for random ones.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lesson/lesson_text.h"
#include "model/scheduler_model.h"
#include "platform/framebuffer.h"
#include "platform/key_queue.h"
#include "schedule/explanation.h"
#include "schedule/forecast.h"
#include "script/script_driver.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

// Runs lessons through the scripted program and checks each quantum's recorded reason three ways:
// against hand-written codes and sentences, against a forecast made just before the quantum, and
// against a forecast of the whole Run. Lesson text becomes a Lesson, observe plays it with two
// hooks, and the first hook's forecast is compared with the second hook's record. Small helpers
// flatten the records into strings, so a table row can state a whole Run. The last test reads the
// program's global model, framebuffer and key queue around the forecasts to see that they stay as
// they were.
const char* const RunKeys = "F2 Down Down Down Down Down Down Enter Space wait run";

// Uses EXPECT because GoogleTest's ASSERT macros cannot return from a function with a value. A
// refused text therefore marks the test failed, and the caller still goes on with whatever Lesson
// came back.
Lesson lessonOf(const std::string& text) {
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(readLesson(text, "test", lesson, error, warnings)) << error;
    return lesson;
}

// What a Run recorded, quantum by quantum, and what the forecast said before each.
struct Observed {
    // Index k is the same quantum here and in forecasts, since one hook call appends to both.
    std::vector<QuantumRecord> quanta;
    std::vector<QuantumDecision> forecasts;
    std::string mismatch; // the first quantum whose forecast was not what ran
    // Counts the calls of the hook before a quantum in which the forecast answered that there is
    // no next one.
    int forecastsAfterTheEnd = 0;
    ScriptResult result;
};

// Plays the keys on the lesson and pairs each forecast with the quantum that follows it. The two
// hooks communicate through next and forecastNext, local variables captured by reference, so the
// hooks must not be kept after this function returns. A difference is written to mismatch instead
// of failing here, which lets the caller check result.status first.
Observed observe(const Lesson& lesson, const std::string& keys = RunKeys) {
    Observed o;
    ScriptOptions options;
    options.writeFiles = false;
    options.lesson = lesson;
    HookLambdas hooks;
    bool forecastNext = false;
    QuantumDecision next;
    // The forecast has to be made here, before the quantum step changes the model; made later it
    // would only restate what ran.
    hooks.onBeforeQuantum = [&](bool first) {
        forecastNext = forecastNextQuantum(first, next);
        if (!forecastNext) ++o.forecastsAfterTheEnd;
    };
    hooks.onQuantum = [&](std::uint64_t timeMs) {
        QuantumRecord r = currentQuantumRecord(timeMs);
        // Both branches require an empty mismatch, so the first difference stays, for example
        // "quantum 3: forecast 7 (level0), ran 9 (level1)". Later ones are often just its
        // consequences.
        if (!forecastNext && o.mismatch.empty())
            o.mismatch = "quantum " + std::to_string(o.quanta.size()) + " ran without a forecast";
        else if (!(next == r.why) && o.mismatch.empty())
            o.mismatch = "quantum " + std::to_string(o.quanta.size()) + ": forecast " +
                         std::to_string(next.process) + " (" + whyCode(next.rule) + "), ran " +
                         std::to_string(r.why.process) + " (" + whyCode(r.why.rule) + ")";
        // Pushed even when no forecast was made, to keep the two lists equal in length; the entry
        // is then the last value next held.
        o.forecasts.push_back(next);
        o.quanta.push_back(r);
        // Uses up the forecast. Without this, a quantum that came with no call of the hook before
        // it would be compared with an old forecast instead of being reported as unforecast.
        forecastNext = false;
    };
    o.result = runScript(keys, options, hooks.hooks());
    return o;
}

// The space goes before each code except the first, so two quanta give "slot level0" with nothing
// trailing and no quanta give an empty string. The table's expected strings rely on this exact
// form.
std::string codesOf(const std::vector<QuantumRecord>& quanta) {
    std::string s;
    for (const QuantumRecord& r : quanta) s += std::string(s.empty() ? "" : " ") + whyCode(r.why.rule);
    return s;
}

std::string processesOf(const std::vector<QuantumRecord>& quanta) {
    std::string s;
    for (const QuantumRecord& r : quanta) s += std::string(s.empty() ? "" : " ") + std::to_string(r.why.process);
    return s;
}

// Entry k tells where the process of quantum k-1 went, so the first entry of a Run is "-". The
// names are indexed by the numeric value of previousWent: reordering or extending that enumeration
// means changing this array too.
std::string leftTo(const std::vector<QuantumRecord>& quanta) {
    static const char* const names[] = {"-", "list", "L0", "L1"};
    std::string s;
    for (const QuantumRecord& r : quanta)
        s += std::string(s.empty() ? "" : " ") + names[static_cast<int>(r.why.previousWent)];
    return s;
}

// Every rule of the step, each on the smallest lesson that shows it; the first two are the
// worked examples of the start-up configuration and of one cycle of three slots.
TEST(QuantumRecords, EveryRuleAsTheStepAppliesIt) {
    // The three expected strings have one word per quantum and are read in columns. In the row
    // with slots 2/1 5/2 3/1, the second column is level0, 7, list: 5's slot starts, 7 is the only
    // process ready on level 0 because 6, 8 and 10 are in Repaus, and 2 has gone back to the ready
    // list.
    struct Case {
        const char* name;
        const char* lesson;
        const char* codes;
        const char* processes;
        const char* left; // where the process before went
    } cases[] = {
        {"start-up: the base process's one quantum to the head of level 0", "mode automatic\n", "level0", "6",
         "-"},
        {"one cycle: 2, then 5's slot to 7 twice (level 0 before 9 on level 1), then 3",
         "quanta 4\ncycle 0: 2/1 5/2 3/1\nrepaus 6 8 10\npriority 9\nmode automatic\n",
         "slot level0 level0 slot", "2 7 7 3", "- list L0 L0"},
        {"a sleeping process's slot: 5 in its place, no queue served; then 5's own slot",
         "quanta 3\ncycle 0: 2/2 5/1\nrepaus 2\nmode automatic\n", "repaus same-slot level0", "5 5 6",
         "- list list"},
        {"both levels empty: 5 itself, out of and back into the ready list",
         "quanta 2\ncycle 0: 5/2\nrepaus 6 7 8 9 10\nmode automatic\n", "queues-empty queues-empty", "5 5",
         "- list"},
        {"only level 1 ready", "quanta 2\ncycle 0: 5/2\nrepaus 6 7 9 10\npriority 8\nmode automatic\n",
         "level1 level1", "8 8", "- L1"},
        {"6 and 8 take turns on level 0, 10 on level 1 never runs",
         "quanta 4\ncycle 0: 5/4\nrepaus 7 9\npriority 10\nmode automatic\n", "level0 level0 level0 level0",
         "6 8 6 8", "- L0 L0 L0"},
        {"a request of code 1 moves the processor in the middle of a slot",
         "quanta 3\ncycle 0: 2/3\nmode automatic\nrequest 0.0 2 1 3\n", "slot request same-slot", "2 3 3",
         "- list list"},
        {"a new slot overrides a request", "quanta 2\ncycle 0: 2/1 1/1\nmode automatic\nrequest 0.0 2 1 3\n",
         "slot slot", "2 1", "- list"},
        {"the base process's service overrides a request",
         "quanta 2\ncycle 0: 2/1 5/1\nmode automatic\nrequest 0.0 2 1 3\n", "slot level0", "2 6", "- list"},
        {"a request's target keeps a base slot whose levels are empty",
         "quanta 3\ncycle 0: 5/3\nrepaus 6 7 8 9 10\nmode automatic\nrequest 0.0 5 1 3\n",
         "queues-empty request queues-empty", "5 3 3", "- list list"},
        {"process 10 goes back to the tail of its level", "quanta 3\ncycle 0: 5/3\nrepaus 6 7 8 9\npriority 10\nmode automatic\n",
         "level1 level1 level1", "10 10 10", "- L1 L1"},
        {"a row whose slots end before the cycle: no slot left, the process keeps it",
         "quanta 6\ncycle 0: 1/1 2/1 3/1 4/1 1/1\nmode automatic\n", "slot slot slot slot slot past-row",
         "1 2 3 4 1 1", "- list list list list list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.lesson;
        // Recognises the past-row case by its slot text, so editing that row's slots means editing
        // this string as well. Its five slots cover 5 of the 6 quanta, and the cycle never
        // completes; it gets a fixed wait because there is no end of the Run to wait for.
        const bool endless = text.find("1/1 2/1 3/1 4/1 1/1") != std::string::npos;
        Observed o = observe(lessonOf(text), endless ? "F2 Down Down Down Down Down Down Enter Space wait 40000"
                                                       : RunKeys);
        ASSERT_EQ(o.result.status, 0) << o.result.message;
        std::vector<QuantumRecord> q = o.quanta;
        // Keeps the five slots and the first quantum past them. Taking the minimum means resize
        // can only shorten: a Run with too few quanta fails the comparison instead of being padded
        // with default records.
        if (endless) q.resize(std::min<std::size_t>(q.size(), 6));
        EXPECT_EQ(codesOf(q), c.codes);
        EXPECT_EQ(processesOf(q), c.processes);
        EXPECT_EQ(leftTo(q), c.left);
        EXPECT_EQ(o.mismatch, "");
    }
}

// Checks the fields behind the codes where a request and a new slot meet. Process 2 asks for 3
// during quantum 0, but at quantum 1 the base process's slot starts and its service wins. The
// request must still be recorded, with its target, and marked as overridden.
TEST(QuantumRecords, SlotsAndRequestsAsRecorded) {
    Observed o = observe(lessonOf("quanta 3\ncycle 0: 2/1 5/2\nmode automatic\nrequest 0.0 2 1 3\n"));
    ASSERT_EQ(o.quanta.size(), 3u);
    const QuantumDecision& second = o.quanta[1].why;
    EXPECT_TRUE(second.slotStarted);
    EXPECT_EQ(second.slot, 1);
    EXPECT_EQ(second.slotProcess, 5);
    EXPECT_EQ(second.slotQuanta, 2);
    // The count is what remains after the current quantum: the slot has 2, this one takes 1, so 1
    // is left here and 0 at the next quantum.
    EXPECT_EQ(second.quantaLeft, 1);
    EXPECT_TRUE(second.request);
    EXPECT_EQ(second.requestTarget, 3);
    EXPECT_TRUE(second.requestOverridden);
    EXPECT_EQ(second.previous, 2);
    const QuantumDecision& third = o.quanta[2].why;
    EXPECT_FALSE(third.slotStarted);
    EXPECT_EQ(third.quantaLeft, 0);
    // A request is considered at one step only; the overridden one does not come back at the next
    // quantum.
    EXPECT_FALSE(third.request);
}

// The sentences, for the rules a class meets first, read as a student reads them.
TEST(Explanation, OneSentenceAQuantumInTheScreensWords) {
    Observed o = observe(lessonOf("cycles 2\nquanta 3\ncycle 0: 2/1 5/2\ncycle 1: 4/2 5/1\nrepaus 4 6 8 10\n"
                                  "priority 9\nmode automatic\nrequest 1.1 5 1 3\n"));
    ASSERT_EQ(o.result.status, 0) << o.result.message;
    EXPECT_EQ(explanationText(o.quanta),
              "Cycle 0, quantum 0: slot 0 starts, process 2's for 1 quantum, so 2 runs.\n"
              "Cycle 0, quantum 1: slot 1 starts, the base process 5's for 2 quanta: it serves level 0 first, "
              "and 7, the head of level 0, runs. 2 goes back to the end of the ready list (GATA DE EXECUTIE).\n"
              "Cycle 0, quantum 2: slot 1, the base process 5's, goes on: it serves level 0 first, and 7, the "
              "head of level 0, runs. 7 goes back to the tail of level 0 first, and is its head again.\n"
              "Cycle 1, quantum 0: slot 0 is process 4's, but 4 is in Repaus, so the base process 5 runs in its "
              "place and serves no queue. 7 goes back to the tail of level 0.\n"
              "Cycle 1, quantum 1: slot 0 goes on: 4 is in Repaus, so the base process 5 keeps the processor in "
              "its place. 5 goes back to the end of the ready list (GATA DE EXECUTIE) first, and is taken out "
              "again.\n"
              "Cycle 1, quantum 2: slot 1 starts, the base process 5's for 1 quantum: it serves level 0 first, "
              "and 7, the head of level 0, runs; the request of 5 naming 3 gives way to the base process's "
              "service. 5 goes back to the end of the ready list (GATA DE EXECUTIE).\n");
}

// Fixes the order of the key as well as its contents: the letters pair with the codes by position,
// S with slot, C with same-slot, up to P with past-row. A new rule needs an entry in both strings.
TEST(Explanation, EveryRuleHasItsCodeLetterAndKey) {
    std::string codes, letters;
    for (const WhyKeyEntry& k : whyKey()) {
        codes += std::string(k.code) + " ";
        letters += k.letter;
        EXPECT_NE(std::string(k.meaning), "");
    }
    EXPECT_EQ(codes, "slot same-slot repaus no-process level0 level1 queues-empty request past-row ");
    EXPECT_EQ(letters, "SCRN01BQP");
}

// Every prepared lesson: each quantum forecast before it runs, no forecast after the last,
// and the whole Run forecast before any key the same as the Run made.
TEST(Forecast, NamesEveryQuantumOfThePreparedLessonsBeforeItRuns) {
    int lessons = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TEMPORA_SOURCE_DIR) / "lessons")) {
        if (entry.path().extension() != ".lesson") continue;
        ++lessons;
        SCOPED_TRACE(entry.path().filename().string());
        Lesson lesson;
        std::string error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(readLessonFile(entry.path().string(), lesson, error, warnings)) << error;
        // Manual lessons: a Space for every quantum.
        std::string keys = "F2 Down Down Down Down Down Down Enter";
        // Sixteen presses bound the length of a manual lesson this test can play. A longer one
        // would stop early and fail the count of cycles times quanta below.
        for (int k = 0; k < 16; ++k) keys += " Space wait 6000";
        Observed o = observe(lesson, keys);
        ASSERT_EQ(o.result.status, 0) << o.result.message;
        EXPECT_EQ(o.mismatch, "");
        EXPECT_EQ(o.quanta.size(), static_cast<std::size_t>(lesson.cycles * lesson.quanta));
        EXPECT_EQ(o.forecastsAfterTheEnd, 0); // the last quantum has no wait after it
        // Made from the Lesson alone, independently of the Run just observed, so the comparison
        // below sets two separate computations side by side.
        const ForecastedRun whole = forecastLessonRun(lesson);
        EXPECT_TRUE(whole.ended);
        ASSERT_EQ(whole.quanta.size(), o.quanta.size());
        for (std::size_t k = 0; k < o.quanta.size(); ++k) {
            EXPECT_TRUE(whole.quanta[k].why == o.quanta[k].why) << "quantum " << k;
            EXPECT_STREQ(whole.quanta[k].label, o.quanta[k].label) << "quantum " << k;
        }
    }
    // Keeps the test from passing with nothing checked if the directory holds no lesson files or
    // their extension changes.
    EXPECT_GE(lessons, 7);
}

// A lesson of the shape a teacher writes: counts within the bounds, slots adding up (now
// and then not, and then the cycle never ends), states, levels and requests at random.
std::string randomLesson(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int cycles = pick(1, 5);
    // Keeps a Run to at most 15 quanta and a cycle to at most 9: 1 cycle allows 9 quanta, 2 allow
    // 7, 3 allow 5, 4 allow 3 and 5 allow 3.
    const int quanta = pick(1, 15 / cycles < 9 ? 15 / cycles : 9);
    std::ostringstream l;
    l << "cycles " << cycles << "\nquanta " << quanta << "\n";
    for (int c = 0; c < cycles; ++c) {
        l << "cycle " << c << ":";
        int left = quanta;
        // About one cycle in ten is odd: its first slot is written with an unrelated count,
        // possibly 0, while left still drops by q. With 5 quanta and q of 2, writing 0 leaves the
        // row adding up to 3, and writing 4 makes it 7.
        const bool odd = pick(0, 9) == 0;
        for (int s = 0; s < 5 && left > 0; ++s) {
            // The fifth slot takes whatever is left, and an earlier one does so one time in three,
            // so a row that is not odd adds up to exactly quanta.
            const int q = s == 4 || pick(0, 2) == 0 ? left : pick(1, left);
            l << " " << pick(1, 5) << "/" << (odd && s == 0 ? pick(0, quanta) : q);
            left -= q;
        }
        l << "\n";
    }
    std::string repaus, priority;
    for (int p = 1; p <= 10; ++p) {
        // The base process 5 is never put in Repaus, since it stands in for sleeping processes.
        // Only 6 to 10 can be given priority, as only they belong to the two levels.
        if (p != 5 && pick(0, 2) == 0) repaus += " " + std::to_string(p);
        if (p > 5 && pick(0, 1) == 0) priority += " " + std::to_string(p);
    }
    if (!repaus.empty()) l << "repaus" << repaus << "\n";
    if (!priority.empty()) l << "priority" << priority << "\n";
    l << "mode automatic\n";
    // Code 1, the one the table above shows moving the processor, is listed twice and so drawn
    // half the time.
    static const int codes[] = {1, 1, 2, 4};
    for (int r = pick(0, 4); r > 0; --r)
        l << "request " << pick(0, cycles - 1) << "." << pick(0, quanta - 1) << " " << pick(1, 10) << " "
          << codes[pick(0, 3)] << " " << pick(1, 10) << "\n";
    return l.str();
}

TEST(Forecast, NamesEveryQuantumOfRandomLessonsBeforeItRuns) {
    // A fixed seed repeats the same lessons from run to run. The standard fixes the generator's
    // numbers but not how uniform_int_distribution uses them, so another standard library may
    // produce a different set.
    std::mt19937 random(20270102);
    for (int n = 0; n < 300; ++n) {
        const std::string text = randomLesson(random);
        // Prints the full lesson text with a failure, so it can be copied into a test of its own.
        SCOPED_TRACE("lesson " + std::to_string(n) + ":\n" + text);
        Lesson lesson;
        std::string error;
        std::vector<std::string> warnings;
        if (!readLesson(text, "random", lesson, error, warnings)) continue; // a request the lesson refuses
        // A cycle that never ends runs for as long as the wait.
        Observed o = observe(lesson, "F2 Down Down Down Down Down Down Enter Space wait 120000");
        ASSERT_EQ(o.result.status, 0) << o.result.message;
        ASSERT_EQ(o.mismatch, "");
        const ForecastedRun whole = forecastLessonRun(lesson);
        // For a cycle that never ends, the forecast and the Run each stop at their own limit, so
        // only the quanta both have are compared. When the forecast did reach an end, the lengths
        // must agree as well.
        const std::size_t both = std::min(whole.quanta.size(), o.quanta.size());
        if (whole.ended) {
            ASSERT_EQ(whole.quanta.size(), o.quanta.size());
        }
        for (std::size_t k = 0; k < both; ++k) ASSERT_TRUE(whole.quanta[k].why == o.quanta[k].why) << "quantum " << k;
    }
}

// The forecast leaves the program as it was: the screen, the state, the keys waiting.
TEST(Forecast, LeavesNoTrace) {
    Lesson lesson = lessonOf("cycles 3\nquanta 5\ncycle 0: 2/1 5/2 3/2\ncycle 1: 1/2 4/1 5/2\ncycle 2: 5/3 2/2\n"
                             "repaus 4 6 8 10\npriority 9\n");
    ScriptOptions options;
    options.writeFiles = false;
    options.lesson = lesson;
    HookLambdas hooks;
    std::string faults;
    hooks.onBeforeQuantum = [&](bool first) {
        // A full copy taken before both forecasts, the one for the next quantum and the one for
        // the rest of the Run, so either of them leaving a change behind shows up.
        const SchedulerModel before = model;
        const std::uint64_t generation = framebuffer.generation;
        const DrawingState drawing0 = drawing;
        const std::size_t keys = keyQueueSize();
        QuantumDecision next;
        forecastNextQuantum(first, next);
        forecastCurrentRun();
        if (std::memcmp(&before.syncReadyList, &model.syncReadyList, sizeof before.syncReadyList) ||
            std::memcmp(&before.asyncQueue0, &model.asyncQueue0, sizeof before.asyncQueue0) ||
            before.runningProcess != model.runningProcess || before.quantumInCycle != model.quantumInCycle ||
            before.slotIndex != model.slotIndex || before.currentCycle != model.currentCycle)
            faults += "the model changed; ";
        // The generation stands in for comparing pixels: if it has not moved, nothing was drawn,
        // not even something drawn and then restored.
        if (generation != framebuffer.generation) faults += "something was drawn; ";
        if (drawing0.drawColour != drawing.drawColour || drawing0.fill.colour != drawing.fill.colour ||
            drawing0.lineWidth != drawing.lineWidth || drawing0.viewport.x1 != drawing.viewport.x1 ||
            drawing0.viewport.y1 != drawing.viewport.y1 || drawing0.viewport.x2 != drawing.viewport.x2)
            faults += "the drawing settings changed; ";
        if (keys != keyQueueSize()) faults += "a key was taken; ";
        // Quiet must be off again once the forecasts return; left on, it would carry over into the
        // real quantum that follows.
        if (quiet()) faults += "still quiet; ";
    };
    // Keys typed ahead in manual mode wait in the queue while the forecasts run.
    ScriptResult r =
        runScript("F2 Down Down Down Down Down Down Enter Space Space Space Space wait 60000", options, hooks.hooks());
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(faults, "");
}

} // namespace
} // namespace tempora::test
