/*
 * Forks a child whose standard output and error go to two files in a new temporary directory; the
 * parent waits, reads both and removes them. With files instead of pipes, a child that writes a
 * lot cannot block while the parent waits.
 */
#include "run_binary.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tempora::test {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

BinaryRun runBinary(const std::vector<std::string>& args, const std::string& workDir) {
    char pattern[] = "/tmp/tempora-run-XXXXXX";
    BinaryRun r;
    if (!mkdtemp(pattern)) return r;
    const std::string outPath = std::string(pattern) + "/out", errPath = std::string(pattern) + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        // The directory changes before execv, so a relative args[0] is looked up from workDir.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit leaves out the exit handlers and buffers inherited from the parent.
        _exit(127);
    }
    int status = 0;
    // The status stays -1 if the fork failed too.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    rmdir(pattern);
    return r;
}

} // namespace tempora::test
