// What the window program starts with: no process of its own, even where SDL's libraries
// would start one, and no invisible window.
#include <fstream>

#include "window_fixture.h"

namespace tempora {
namespace {

// The processes and threads strace saw made: every execve, and every fork or clone that is
// not a thread of the program.
std::vector<std::string> processesStarted(const std::string& tracePath) {
    std::vector<std::string> started;
    std::ifstream in(tracePath);
    auto has = [](const std::string& line, const char* text) { return line.find(text) != std::string::npos; };
    for (std::string line; std::getline(in, line);) {
        if (has(line, "resumed>")) continue; // the second half of a call already seen
        bool process = has(line, "execve(") || has(line, "fork(") ||
                       ((has(line, "clone(") || has(line, "clone3(")) && !has(line, "CLONE_THREAD"));
        if (process) started.push_back(line);
    }
    return started;
}

// With no session bus, libdbus would start dbus-launch for SDL.
TEST_F(WindowTest, StartsNoProcessOfItsOwnWithoutASessionBus) {
    ASSERT_EQ("", startServer());
    ProgramEnvironment environment;
    environment.sessionBus = false;
    environment.runtimeDir = workDir; // a runtime directory without a bus socket
    environment.processTrace = workDir + "/processes.txt";
    ASSERT_EQ("", launch(environment));
    ASSERT_EQ("", type({"F2", "Enter", "3"}));
    ASSERT_EQ("", showsHeadlessPhases("F2 Enter 3", "dialog"));
    sendCloseRequest(server, window);
    EXPECT_EQ(0, waitForExit(program, 20000));

    std::vector<std::string> started = processesStarted(environment.processTrace);
    ASSERT_FALSE(started.empty()) << "strace wrote nothing: " << readFile(environment.processTrace);
    EXPECT_NE(std::string::npos, started[0].find(TEMPORA_BINARY)) << started[0];
    std::string others;
    for (std::size_t i = 1; i < started.size(); ++i) others += "\n    " + started[i];
    EXPECT_EQ("", others) << "the program's own execve is the only process started";
}

// SDL's drivers that show nothing: taken by name, they would leave the program running
// where nobody can see it.
class WindowInvisibleDriver : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowInvisibleDriver, IsTheGraphicsError) {
    ASSERT_EQ("", startServer());
    ProgramEnvironment environment;
    environment.display = server.name;
    environment.videoDriver = GetParam();
    ASSERT_EQ("", startProgram(program, environment, workDir));
    int status = waitForExit(program, 20000);
    EXPECT_EQ(1, status) << (status == -1 ? "still running" : "a failed start is not a success");
    EXPECT_EQ("Graphics error:Graphics hardware not detected\n", readFile(program.stderrPath));
    EXPECT_EQ("", readFile(program.stdoutPath));
}

INSTANTIATE_TEST_SUITE_P(Drivers, WindowInvisibleDriver, ::testing::Values("evdev", "dummy", "offscreen"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace tempora
