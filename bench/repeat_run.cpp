// Runs a command several times and prints, for each run, its wall time from fork to
// its end and its peak memory:
//   repeat_run COUNT COMMAND [ARGS...]
// One line per run: "wall_ms MS maxrss_kb KB status S". The command's output goes to
// /dev/null, so only the figures are printed.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "launch_clock.h"

namespace {

double monotonicMs() { return static_cast<double>(tempora::bench::monotonicNs()) / 1e6; }

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: repeat_run COUNT COMMAND [ARGS...]\n");
        return 2;
    }
    int count = std::atoi(argv[1]);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        double start = monotonicMs();
        pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        double took = monotonicMs() - start;
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code != 0) ++failures;
        // ru_maxrss of one reaped child is its VmHWM, in kB.
        std::printf("wall_ms %.3f maxrss_kb %ld status %d\n", took, usage.ru_maxrss, code);
    }
    return failures == 0 ? 0 : 1;
}
