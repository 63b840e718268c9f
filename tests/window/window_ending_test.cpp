// How the window program ends: closing the window, SIGINT and SIGTERM end it promptly
// with exit code 0 wherever it is; Ctrl+C and Ctrl+Break typed in the window end
// nothing; with no display it writes the graphics error line and ends.
#include <signal.h>

#include <cstdio>

#include "window_fixture.h"

namespace tempora {
namespace {

enum class Ending { CloseWindow, Interrupt, Terminate };

struct EndingCase {
    const char* name;
    Ending ending;
    std::vector<std::string> keys;
    std::string headlessWords; // the picture to wait for before ending
    int headlessWaitMs;        // plus the 100 ms every headless picture waits
};

// A Run's pause: 1500 ms after Space the animation stands in the middle of its second
// 1000 ms phase.
const std::vector<std::string> runThenPause = automaticRunKeys;

const EndingCase endings[] = {
    {"ClosedOnTheMainScreen", Ending::CloseWindow, {}, "", 0},
    {"ClosedInARunPause", Ending::CloseWindow, runThenPause, joined(runThenPause), 1400},
    {"ClosedInADialog", Ending::CloseWindow, {"F2", "Enter", "3"}, "F2 Enter 3", 0},
    {"ClosedOnAHelpPage", Ending::CloseWindow, {"F1", "Enter"}, "F1 Enter", 0},
    {"InterruptedOnTheMainScreen", Ending::Interrupt, {}, "", 0},
    {"InterruptedInAnOpenMenu", Ending::Interrupt, {"F3"}, "F3", 0},
    {"InterruptedInARunPause", Ending::Interrupt, runThenPause, joined(runThenPause), 1400},
    {"TerminatedOnTheMainScreen", Ending::Terminate, {}, "", 0},
    {"TerminatedInADialog", Ending::Terminate, {"F2", "Enter", "3"}, "F2 Enter 3", 0},
    {"TerminatedInARunPause", Ending::Terminate, runThenPause, joined(runThenPause), 1400},
};

class WindowEnding : public WindowTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(WindowEnding, EndsPromptlyWithExitCodeZero) {
    const EndingCase& c = GetParam();
    ASSERT_EQ("", startServer());
    ASSERT_EQ("", launch());
    ASSERT_EQ("", type(c.keys));
    ASSERT_EQ("", showsHeadless(c.headlessWords, "before-ending", c.headlessWaitMs));

    double elapsedMs = 0;
    switch (c.ending) {
    case Ending::CloseWindow: sendCloseRequest(server, window); break;
    case Ending::Interrupt: kill(program.pid, SIGINT); break;
    case Ending::Terminate: kill(program.pid, SIGTERM); break;
    }
    int status = waitForExit(program, 10000, &elapsedMs);
    std::printf("[ measure  ] %s: ended %.1f ms after the request\n", c.name, elapsedMs);
    RecordProperty("endMs", std::to_string(static_cast<int>(elapsedMs + 0.5)));
    EXPECT_EQ(0, status) << "the program " << (status == -1 ? "did not end" : "ended badly");
    EXPECT_LT(elapsedMs, 2000.0) << "sanity bound only";
    EXPECT_EQ("", readFile(program.stderrPath));
    EXPECT_EQ("", readFile(program.stdoutPath));
}

INSTANTIATE_TEST_SUITE_P(Requests, WindowEnding, ::testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Break keys -----------------------------------------------------------------------

struct BreakPlace {
    const char* name;
    std::vector<std::string> before;
    int pauseBeforeBreakMs; // so the break key falls inside the Run's animation
    std::string settleWords; // what the headless program needs to stand where the window is
    int settleMs;
    std::vector<std::string> after;
};

const BreakPlace breakPlaces[] = {
    {"MainScreen", {}, 0, "", 0, {"F2"}},
    {"OpenMenu", {"F2"}, 0, "F2", 0, {"Down"}},
    {"AutomaticRun", automaticRunKeys, 1000, joined(automaticRunKeys), 6000, {"Esc"}},
};

struct BreakKey {
    const char* name;
    std::vector<std::string> keys;
};

const BreakKey breakKeys[] = {
    {"CtrlC", {"Ctrl+c"}},
    {"CtrlBreak", {"Ctrl+Pause"}},
    {"BothRepeatedly", {"Ctrl+c", "Ctrl+Pause", "Ctrl+c", "Ctrl+Pause"}},
};

class WindowBreakKeys : public WindowTest,
                        public ::testing::WithParamInterface<std::tuple<BreakKey, BreakPlace>> {};

TEST_P(WindowBreakKeys, EndNothingAndTheProgramAnswersAfterwards) {
    const auto& [key, place] = GetParam();
    ASSERT_EQ("", startServer());
    ASSERT_EQ("", launch());
    ASSERT_EQ("", type(place.before));
    sleepMs(place.pauseBeforeBreakMs);
    ASSERT_EQ("", type(key.keys));
    sleepMs(300);
    ASSERT_TRUE(isRunning(program)) << readFile(program.stderrPath);
    // Where the program stood, it still stands: the break keys did nothing there.
    EXPECT_EQ("", showsHeadless(place.settleWords, "after-break", place.settleMs));
    ASSERT_EQ("", type(place.after));
    std::string script = place.settleWords + " wait " + std::to_string(place.settleMs) + " " + joined(place.after);
    EXPECT_EQ("", showsHeadless(script, "after-next-key"));
    EXPECT_TRUE(isRunning(program));
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowBreakKeys,
                         ::testing::Combine(::testing::ValuesIn(breakKeys), ::testing::ValuesIn(breakPlaces)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "In" + std::get<1>(info.param).name;
                         });

// ---- No display -----------------------------------------------------------------------

struct NoDisplayCase {
    const char* name;
    const char* display; // empty: unset
    bool runtimeDir;     // XDG_RUNTIME_DIR set (to an empty directory), as in a desktop session
};

const NoDisplayCase noDisplays[] = {
    {"DisplayUnset", "", false},
    {"DisplayUnsetInADesktopSession", "", true},
    {"DisplayNamesNoServer", ":59997", false},
};

class WindowNoDisplay : public WindowTest, public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(WindowNoDisplay, WritesTheGraphicsErrorLineAndEndsWithOne) {
    const NoDisplayCase& c = GetParam();
    ASSERT_FALSE(workDir.empty());
    ProgramEnvironment environment;
    environment.display = c.display;
    environment.keepRuntimeDir = false;
    if (c.runtimeDir) environment.runtimeDir = workDir;
    ASSERT_EQ("", startProgram(program, environment, workDir));
    int status = waitForExit(program, 20000);
    EXPECT_EQ(1, status) << "a failed start is not a success";
    EXPECT_EQ("Graphics error:Graphics hardware not detected\n", readFile(program.stderrPath));
    EXPECT_EQ("", readFile(program.stdoutPath));
}

INSTANTIATE_TEST_SUITE_P(Environments, WindowNoDisplay, ::testing::ValuesIn(noDisplays),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tempora
