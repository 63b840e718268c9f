// A start-up that cannot finish by itself: a display that takes the connection and never
// answers, a compose table that has no end. Ctrl+C and kill end the program all the same,
// with the exit status they give later on, and a compose table that cannot be read to its
// end is not read.
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "window_fixture.h"

namespace tempora {
namespace {

// An X display on 127.0.0.1 that takes connections and never reads a byte of them.
struct SilentDisplay {
    int listener = -1;
    int connection = -1;
    int number = -1;

    // Listens on the port of a free display number; false when none could be had.
    bool open() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0) return false;
        // Numbers far from the ones Xvfb picks, started at this process's own so that
        // parallel tests do not try the same ones.
        for (int k = 0; k < 400; ++k) {
            const int n = 400 + (getpid() + k) % 400;
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener, 4) == 0) {
                number = n;
                return true;
            }
        }
        return false;
    }
    // Waits up to timeoutMs for the program to connect; true once it has.
    bool accepted(int timeoutMs) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) return false;
        connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        return connection >= 0;
    }
    ~SilentDisplay() {
        if (connection >= 0) close(connection);
        if (listener >= 0) close(listener);
    }
};

struct StopSignal {
    const char* name;
    int signal;
};

class WindowHungDisplay : public WindowTest, public ::testing::WithParamInterface<StopSignal> {};

TEST_P(WindowHungDisplay, EndsAtAStopSignalWithExitCodeZero) {
    SilentDisplay display;
    ASSERT_TRUE(display.open()) << "no free display port on 127.0.0.1";
    ProgramEnvironment environment;
    environment.display = "127.0.0.1:" + std::to_string(display.number);
    ASSERT_EQ("", startProgram(program, environment, workDir));
    ASSERT_TRUE(display.accepted(20000)) << "the program never connected: " << readFile(program.stderrPath);
    // Connected, it waits for the server's answer to its first request.
    sleepMs(300);
    ASSERT_TRUE(isRunning(program)) << readFile(program.stderrPath);

    double elapsedMs = 0;
    kill(program.pid, GetParam().signal);
    const int status = waitForExit(program, 10000, &elapsedMs);
    std::printf("[ measure  ] %s: ended %.1f ms after the signal\n", GetParam().name, elapsedMs);
    EXPECT_EQ(0, status) << (status == -1 ? "the program did not end" : "the program ended badly");
    EXPECT_LT(elapsedMs, 2000.0) << "sanity bound only";
    EXPECT_EQ("", readFile(program.stderrPath));
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowHungDisplay,
                         ::testing::Values(StopSignal{"Interrupt", SIGINT}, StopSignal{"Terminate", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// XCOMPOSEFILE naming what libX11 would read without end at start-up: a device that never
// ends, a FIFO nobody writes. The program starts, answers keys, and ends when asked.
struct ComposeCase {
    const char* name;
    bool fifo; // else /dev/zero
};

class WindowComposeFile : public WindowTest, public ::testing::WithParamInterface<ComposeCase> {};

TEST_P(WindowComposeFile, ThatHasNoEndIsNotRead) {
    std::string compose = "/dev/zero";
    if (GetParam().fifo) {
        compose = workDir + "/compose";
        ASSERT_EQ(0, mkfifo(compose.c_str(), 0600)) << std::strerror(errno);
    }
    ASSERT_EQ("", startServer());
    ProgramEnvironment environment;
    environment.variables = {"XCOMPOSEFILE=" + compose};
    ASSERT_EQ("", launch(environment));
    ASSERT_EQ("", type({"F2"}));
    ASSERT_EQ("", showsHeadless("F2", "menu"));
    kill(program.pid, SIGTERM);
    EXPECT_EQ(0, waitForExit(program, 10000));
    EXPECT_EQ("", readFile(program.stderrPath));
}

INSTANTIATE_TEST_SUITE_P(Files, WindowComposeFile,
                         ::testing::Values(ComposeCase{"DevZero", false}, ComposeCase{"Fifo", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tempora
