/*
 * Passes a start time through exec in an environment variable: launchAgain sets it in the child,
 * launchTimeNs reads it back in the new image.
 */
#include "launch_clock.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tempora::bench {

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

int launchAgain(int argc, char** argv) {
    std::string t0 = std::to_string(monotonicNs());
    pid_t pid = fork();
    if (pid == 0) {
        setenv("WINDOW_BENCH_T0_NS", t0.c_str(), 1);
        std::vector<char*> args{argv[0]};
        // Skips argv[1], so "launch startup --renderer" runs again as "startup --renderer".
        for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execv("/proc/self/exe", args.data());
        // Reached only when execv fails; _exit avoids flushing stdio buffers copied from the
        // parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::int64_t launchTimeNs() {
    const char* t0 = std::getenv("WINDOW_BENCH_T0_NS");
    return t0 ? std::atoll(t0) : monotonicNs();
}

} // namespace tempora::bench
