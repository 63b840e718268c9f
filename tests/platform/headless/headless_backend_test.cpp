// The virtual clock and the steps of the script words, driven the way the program drives
// the backend: through pollKey and delayMs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "platform/framebuffer.h"
#include "platform/headless/headless_backend.h"
#include "platform/key_queue.h"
#include "platform/platform.h"
#include "script/script_language.h"

namespace tempora::test {
namespace {

struct Taken {
    std::string name;
    std::uint64_t timeMs;
};

class HeadlessClock : public ::testing::Test {
protected:
    void load(const char* script) {
        std::string error;
        ASSERT_TRUE(parseScript(script, words, error)) << error;
        clearKeyQueue();
        HeadlessCallouts callouts;
        callouts.user_data = this;
        callouts.mark = [](void* self, std::size_t step, std::uint64_t t) {
            HeadlessClock& c = *static_cast<HeadlessClock*>(self);
            c.taken.push_back({c.words[step].name, t});
        };
        backend = std::make_unique<HeadlessBackend>(headlessSteps(words), 0, callouts);
        setBackend(backend.get());
    }
    void TearDown() override { setBackend(nullptr); }

    // Polls until a key comes; returns its character code and counts the empty polls.
    int pollUntilKey(int& emptyPolls) {
        emptyPolls = 0;
        for (;;) {
            pollKey(keyEvent);
            if (keyEvent.kind) return keyEvent.charCode;
            ++emptyPolls;
        }
    }

    // The word of the first step not carried out, or nullptr.
    const ScriptWord* firstPendingWord() {
        std::size_t step = backend->firstPendingStep();
        return step < words.size() ? &words[step] : nullptr;
    }

    std::vector<ScriptWord> words;
    std::unique_ptr<HeadlessBackend> backend;
    std::vector<Taken> taken;
};

TEST_F(HeadlessClock, KeysAtOneTimeArriveTogetherInOrder) {
    load("a b wait 10 c");
    int empty = 0;
    EXPECT_EQ(pollUntilKey(empty), 'a');
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(keyQueueSize(), 1u); // b was typed with a
    EXPECT_EQ(pollUntilKey(empty), 'b');
    EXPECT_EQ(pollUntilKey(empty), 'c');
    // The second empty poll finds the program idle: the clock goes straight to c's time.
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(backend->now(), 10u);
}

TEST_F(HeadlessClock, EveryEmptyPollOfABusyProgramTakesOneMillisecond) {
    const struct {
        const char* name;
        void (*between)();
    } busy[] = {
        {"drawing", [] {
             setFill(SolidFill, framebuffer.pixels[0][0] == 1 ? 2 : 1);
             fillBar(0, 0, 1, 1);
         }},
        {"a delay of 0", [] { delayMs(0); }},
    };
    for (const auto& b : busy) {
        load("wait 10 c");
        int empty = 0;
        for (pollKey(keyEvent); !keyEvent.kind; pollKey(keyEvent)) {
            ++empty;
            b.between();
        }
        EXPECT_EQ(keyEvent.charCode, 'c') << b.name;
        EXPECT_EQ(empty, 10) << b.name;
        EXPECT_EQ(backend->now(), 10u) << b.name;
    }
}

TEST_F(HeadlessClock, KeysBeyondTheQueueAreTypedAsItEmpties) {
    // 300 keys at one moment, more than the queue holds, then one more later.
    std::string script, expected;
    for (int i = 0; i < 300; ++i) {
        script += i % 3 ? " a" : " b";
        expected += i % 3 ? 'a' : 'b';
    }
    load((script + " wait 5 c").c_str());
    EXPECT_EQ(keyQueueSize(), 0u);
    pollKey(keyEvent);
    EXPECT_EQ(keyQueueSize(), KeyQueueCapacity - 1) << "the queue filled as in the window";
    std::string typed(1, static_cast<char>(keyEvent.charCode));
    for (int empty = 0; typed.size() < 301;) typed += static_cast<char>(pollUntilKey(empty));
    EXPECT_EQ(typed, expected + "c");
    EXPECT_EQ(backend->now(), 5u);
}

TEST_F(HeadlessClock, DelaysMoveTheClockAndKeysWaitForTheNextPoll) {
    load("wait 300 x");
    delayMs(1000);
    EXPECT_EQ(backend->now(), 1000u);
    pollKey(keyEvent);
    EXPECT_EQ(keyEvent.charCode, 'x');
    EXPECT_EQ(keyEvent.scanCode, 0x2D);
    EXPECT_EQ(keyEvent.kind, KeyPressed);
    // The script is over and the queue empty: the driver stops the program.
    EXPECT_THROW(pollKey(keyEvent), ProgramStop);
}

TEST_F(HeadlessClock, ShotWaitsUntilTheKeysAreTaken) {
    load("a shot one.png");
    pollKey(keyEvent); // takes a; the shot still waits
    EXPECT_TRUE(taken.empty());
    EXPECT_THROW(pollKey(keyEvent), ProgramStop); // empty poll: shot taken, then the end
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].name, "one.png");
    EXPECT_EQ(taken[0].timeMs, 0u);
}

TEST_F(HeadlessClock, ShotInTheMiddleOfADelay) {
    load("wait 450 shot mid.png state mid.json wait 100");
    delayMs(1000);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].timeMs, 450u);
    EXPECT_EQ(taken[1].name, "mid.json");
    EXPECT_TRUE(backend->allStepsDone());
    EXPECT_THROW(pollKey(keyEvent), ProgramStop);
}

TEST_F(HeadlessClock, FinalWaitIsCarriedOutBeforeTheStop) {
    load("wait 5");
    int polls = 0;
    EXPECT_THROW(
        for (;;) {
            pollKey(keyEvent);
            ++polls;
        },
        ProgramStop);
    EXPECT_EQ(polls, 1) << "the first poll, then the idle one jumps to the end";
    EXPECT_EQ(backend->now(), 5u);
}

TEST_F(HeadlessClock, ProgramEndingFirstNamesThePendingWord) {
    load("a\nwait 100\nshot late.png");
    pollKey(keyEvent);
    EXPECT_FALSE(backend->allStepsDone());
    ASSERT_NE(firstPendingWord(), nullptr);
    EXPECT_EQ(firstPendingWord()->line, 2);
    EXPECT_EQ(firstPendingWord()->text, "wait 100");
}

// A step that waits for the program's next deadline is asked for again at the end of the
// delay in progress, then at each poll, a millisecond apart: never in between, where the
// program cannot move.
TEST(HeadlessDeadlines, ADeadlineStepLastsToTheDelaysEndOrTheNextPoll) {
    std::size_t asked = 0; // steps asked for
    HeadlessCallouts callouts;
    callouts.user_data = &asked;
    callouts.nextStep = [](void* asked, HeadlessStep& step) {
        ++*static_cast<std::size_t*>(asked);
        step = {HeadlessStep::Kind::NextDeadline, {}, 0};
        return true;
    };
    HeadlessBackend backend(callouts, 0);
    clearKeyQueue();
    setBackend(&backend);
    for (double speed : {1.0, 0.5}) {
        SCOPED_TRACE(speed);
        asked = 0;
        setDelaySpeed(speed);
        const std::uint64_t start = backend.now();
        delayMs(1000);
        EXPECT_EQ(asked, 2u); // at the delay's start, then at its end
        EXPECT_EQ(backend.now(), start + static_cast<std::uint64_t>(1000 / speed));
        asked = 0;
        for (int k = 0; k < 3; ++k) pollKey(keyEvent); // the first poll after a delay is busy
        EXPECT_EQ(asked, 2u);
        EXPECT_EQ(backend.now(), start + static_cast<std::uint64_t>(1000 / speed) + 3);
    }
    setDelaySpeed(1);
    setBackend(nullptr);
}

// A scaled delay moves the program's time by the delay, the clock's by the delay divided by
// the speed, both once the steps inside it are done: a mark inside it never sees the
// program's time go back.
TEST(HeadlessDeadlines, ScaledDelaysNeverTakeTheProgramsTimeBack) {
    for (double speed : {0.25, 0.5, 0.99, 2.0, 16.0}) {
        SCOPED_TRACE(speed);
        struct Marks {
            std::vector<std::uint64_t> at;
            HeadlessBackend* clock = nullptr;
        } marks;
        std::vector<std::uint64_t>& atMarks = marks.at;
        HeadlessCallouts callouts;
        callouts.user_data = &marks;
        callouts.mark = [](void* m, std::size_t, std::uint64_t) {
            Marks& marks = *static_cast<Marks*>(m);
            marks.at.push_back(marks.clock->programTime());
        };
        HeadlessBackend backend({{HeadlessStep::Kind::Wait, {}, 1}, {HeadlessStep::Kind::Mark, {}, 0}}, 0, callouts);
        marks.clock = &backend;
        setBackend(&backend);
        setDelaySpeed(speed);
        delayMs(100);
        delayMs(100);
        ASSERT_EQ(atMarks.size(), 1u);
        EXPECT_EQ(atMarks[0], 0u); // inside the first delay, which has not yet moved it
        EXPECT_EQ(backend.programTime(), 200u);
        setDelaySpeed(1);
        setBackend(nullptr);
    }
}

TEST(HeadlessProgram, QuietTimePassesAtOnce) {
    // A virtual day on the main screen, where the program only polls.
    std::vector<ScriptWord> words;
    std::string error;
    ASSERT_TRUE(parseScript("wait 86400000 F2 wait 10", words, error)) << error;
    HeadlessBackend backend(headlessSteps(words), 0);
    int passes = 0;
    ProgramDesc desc;
    desc.hooks.user_data = &passes;
    desc.hooks.beforeMainLoopPoll = [](void* passes) { ++*static_cast<int*>(passes); };
    runProgram(backend, desc);
    setBackend(nullptr);
    EXPECT_EQ(backend.now(), 86400010u);
    EXPECT_LT(passes, 100) << "the clock went through the day a millisecond at a time";
    EXPECT_TRUE(backend.allStepsDone());
}

} // namespace
} // namespace tempora::test
