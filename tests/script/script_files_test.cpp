// tempora-script as a user runs it, when its inputs and outputs misbehave: files that
// cannot be written, scripts that cannot be read, names that are links, a run stopped
// half-way. Every file but the trace is written whole or not at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_scripts.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

struct Outcome {
    int status = -1;
    std::string err;
};

// How tempora-script's standard input is set up.
enum class Input { Null, Closed };

// The signals that end a program and can be caught, but those of a fault of its own.
std::vector<int> endingSignals() {
    std::vector<int> all = {SIGHUP, SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                            SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) all.push_back(sig);
    return all;
}

// Starts tempora-script with args in dir, as a shell would: every signal at its default.
// Its standard error goes to dir/.stderr; its standard input is stdinFd when given, else
// as input says. fileSizeLimit (bytes, 0 for none) makes writes beyond it fail as on a
// full disk.
pid_t startScriptBinary(const fs::path& dir, const std::vector<std::string>& args,
                        Input input = Input::Null, rlim_t fileSizeLimit = 0, int stdinFd = -1) {
    const fs::path errPath = dir / ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        for (int sig : endingSignals()) ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::chdir(dir.c_str()) != 0) _exit(126);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
        ::close(err);
        if (stdinFd >= 0) {
            ::dup2(stdinFd, 0);
            ::close(stdinFd);
        } else if (input == Input::Closed) {
            ::close(0);
        } else {
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            ::close(null);
        }
        if (fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(TEMPORA_SCRIPT_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the run started in dir: its exit status (128 + the signal that ended it) and
// what it wrote on standard error.
Outcome waitForScriptBinary(const fs::path& dir, pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome o;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.err = readFile(dir / ".stderr");
    fs::remove(dir / ".stderr");
    return o;
}

Outcome runScriptBinary(const fs::path& dir, const std::vector<std::string>& args,
                        Input input = Input::Null, rlim_t fileSizeLimit = 0) {
    return waitForScriptBinary(dir, startScriptBinary(dir, args, input, fileSizeLimit));
}

// Names in dir but the captured standard error.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != ".stderr") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptFiles : public ::testing::Test {
protected:
    TempDir tmp;
    const fs::path dir = tmp.path;
};

// A Run of two cycles of two quanta, automatic, to its end.
std::string runToTheEnd() {
    RunScript s;
    s.setCycles(2).setQuanta(2).activations({{5}, {1, 2}}).quantumTable({{2}, {1, 1}}).automatic();
    return s.openRun().keys("Space wait 30000").text + "\n";
}

// ---- Files that cannot be written ----------------------------------------------------

TEST_F(ScriptFiles, AFileThatCannotBeWrittenIsAFailureAndLeavesTheOlderFile) {
    const std::string png(2000, 'p'), json(2000, 'j'); // older files, larger than the limit
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> options;
        const char* message;
        const char* kept; // the file whose older version must survive, or nullptr
    } cases[] = {
        {"a trace on a full device", runToTheEnd(), {"--trace", "/dev/full"},
         "tempora-script: cannot write /dev/full: No space left on device\n", nullptr},
        {"a shot beyond the disk's room", "F2 shot menu.png", {},
         "tempora-script: cannot write menu.png: File too large\n", "menu.png"},
        {"a state beyond the disk's room", "F2 state menu.json", {},
         "tempora-script: cannot write menu.json: File too large\n", "menu.json"},
        {"a shot into a folder that is a file", "F2 shot menu.png", {"--out", "s.txt/pictures"},
         "tempora-script: cannot write s.txt/pictures: Not a directory\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(dir / "s.txt", c.script);
        writeFile(dir / "menu.png", png);
        writeFile(dir / "menu.json", json);
        std::vector<std::string> args = c.options;
        args.push_back("s.txt");
        const Outcome o = runScriptBinary(dir, args, Input::Null, c.kept ? 1024 : 0);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, c.message);
        EXPECT_EQ(readFile(dir / "menu.png"), png);
        EXPECT_EQ(readFile(dir / "menu.json"), json);
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"menu.json", "menu.png", "s.txt"}))
            << "no temporary file left";
    }
}

TEST_F(ScriptFiles, ANameThatIsALinkIsReplacedNotFollowed) {
    writeFile(dir / "s.txt", "F2 shot menu.png state menu.json");
    writeFile(dir / "target", "keep me");
    fs::create_symlink("target", dir / "menu.png");
    fs::create_symlink(dir / "target", dir / "menu.json");
    const Outcome o = runScriptBinary(dir, {"s.txt"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(readFile(dir / "target"), "keep me");
    for (const char* name : {"menu.png", "menu.json"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / name))) << name;
        EXPECT_GT(fs::file_size(dir / name), 100u) << name;
    }
}

TEST_F(ScriptFiles, OutputsThatWouldOverwriteTheScriptAreRefusedBeforeTheRun) {
    const std::string script = "F2 shot s.png\n";
    writeFile(dir / "s.png", script); // a script may have any name
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"the trace", {"--trace", "s.png", "s.png"}, "tempora-script: cannot write s.png: it is the script\n"},
        {"the trace through another path", {"--trace", "./s.png", "s.png"},
         "tempora-script: cannot write ./s.png: it is the script\n"},
        {"a shot", {"s.png"}, "tempora-script: cannot write s.png: it is the script\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = runScriptBinary(dir, c.args);
        EXPECT_EQ(o.status, 2) << c.name;
        EXPECT_EQ(o.err, c.message) << c.name;
        EXPECT_EQ(readFile(dir / "s.png"), script) << c.name;
    }
}

// The lesson, the trace and a word's file that name one file (by any path to it: a hard
// link, a way through "..") would replace one another: refused before anything runs, the
// files left as they were. From a pipe, the word is refused when it comes.
TEST_F(ScriptFiles, OutputsTheLessonAndTheTraceThatNameOneFileAreRefusedBeforeTheRun) {
    const std::string lesson = "cycles 1\nquanta 1\ncycle 0: 1/1\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* script;
        const char* message;
    } cases[] = {
        {"the trace is the lesson", {"--lesson", "mine.lesson", "--trace", "mine.lesson"}, "F2",
         "cannot write mine.lesson: it is the lesson"},
        {"the trace is a hard link of the lesson", {"--lesson", "mine.lesson", "--trace", "link.lesson"}, "F2",
         "cannot write link.lesson: it is the lesson"},
        {"the trace is the lesson through ..", {"--lesson", "mine.lesson", "--trace", "o/../mine.lesson"}, "F2",
         "cannot write o/../mine.lesson: it is the lesson"},
        {"a word's file is the trace", {"--out", "o", "--trace", "o/t.csv"}, "F2 shot menu.png summary t.csv",
         "cannot write o/t.csv: it is the trace"},
        {"a word's file is the trace through ..", {"--out", "o/..", "--trace", "t.csv"}, "F2 summary t.csv",
         "cannot write o/../t.csv: it is the trace"},
        {"a word's file is the lesson", {"--lesson", "mine.lesson"}, "F2 shot menu.png save mine.lesson",
         "cannot write mine.lesson: it is the lesson"},
        {"a word's file is a hard link of the lesson", {"--lesson", "mine.lesson", "--out", "o"}, "save link.lesson",
         "cannot write o/link.lesson: it is the lesson"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir / "o");
        writeFile(dir / "mine.lesson", lesson);
        fs::create_hard_link(dir / "mine.lesson", dir / "link.lesson");
        fs::create_hard_link(dir / "mine.lesson", dir / "o" / "link.lesson");
        writeFile(dir / "s.txt", c.script);
        std::vector<std::string> args = c.args;
        args.push_back("s.txt");
        const Outcome o = runScriptBinary(dir, args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, std::string("tempora-script: ") + c.message + "\n");
        EXPECT_EQ(readFile(dir / "mine.lesson"), lesson);
        EXPECT_FALSE(fs::exists(dir / "o" / "menu.png")) << "a word ran";
        EXPECT_FALSE(fs::exists(dir / "menu.png")) << "a word ran";
        EXPECT_FALSE(fs::exists(dir / "o" / "t.csv") || fs::exists(dir / "t.csv")) << "the trace was made";
    }

    fs::remove_all(dir);
    fs::create_directories(dir / "o");
    const std::string words = "F2 shot menu.png summary t.csv";
    int toScript[2];
    ASSERT_EQ(::pipe2(toScript, O_CLOEXEC), 0);
    const pid_t pid = startScriptBinary(dir, {"--out", "o", "--trace", "o/t.csv", "-"}, Input::Null, 0, toScript[0]);
    ::close(toScript[0]);
    ASSERT_EQ(::write(toScript[1], words.data(), words.size()), static_cast<ssize_t>(words.size()));
    ::close(toScript[1]);
    const Outcome o = waitForScriptBinary(dir, pid);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "tempora-script: cannot write o/t.csv: it is the trace\n");
    EXPECT_TRUE(fs::is_regular_file(dir / "o" / "menu.png")) << "the words before it ran";
}

// Opens the FIFO at path for writing once its reader has opened it, and writes text;
// false when no reader came within 10 s.
bool writeToFifo(const fs::path& path, const std::string& text) {
    int fd = -1;
    for (int i = 0; i < 2000 && fd < 0; ++i) {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return false;
    ::fcntl(fd, F_SETFL, 0);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A script from a file is read whole before it runs, so a word whose file would replace
// the script is refused before any word runs; one from a FIFO is refused at that word.
TEST_F(ScriptFiles, AWordWhoseFileIsTheScriptIsRefusedBeforeAnyWordRunsWhenTheScriptIsAFile) {
    const struct {
        const char* name;
        const char* script; // its path in dir
        const char* text;
        std::vector<std::string> options;
        const char* earlier; // the file of an earlier word
    } cases[] = {
        {"a shot after another", "s.png", "F2 shot menu.png Esc shot s.png", {}, "menu.png"},
        {"a recording in the output folder", "out/r.gif", "F2 state menu.json record r.gif stop", {"--out", "out"},
         "out/menu.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        writeFile(dir / c.script, c.text);
        std::vector<std::string> args = c.options;
        args.push_back(c.script);
        const Outcome o = runScriptBinary(dir, args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, std::string("tempora-script: cannot write ") + c.script + ": it is the script\n");
        EXPECT_FALSE(fs::exists(dir / c.earlier)) << "an earlier word ran";
        EXPECT_EQ(readFile(dir / c.script), c.text);
    }

    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "s.png").c_str(), 0600), 0);
    const pid_t pid = startScriptBinary(dir, {"s.png"});
    const bool written = writeToFifo(dir / "s.png", "F2 shot menu.png Esc shot s.png");
    const Outcome o = waitForScriptBinary(dir, pid);
    ASSERT_TRUE(written);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "tempora-script: cannot write s.png: it is the script\n");
    EXPECT_TRUE(fs::is_regular_file(dir / "menu.png")) << "the words before it ran";
    EXPECT_TRUE(fs::is_fifo(dir / "s.png"));
}

// A name that fits the folder (up to 255 bytes) is written, however little room it leaves
// for the temporary name's suffix; one longer is refused as too long.
TEST_F(ScriptFiles, NamesUpToTheLongestTheFolderTakesAreWritten) {
    std::string script;
    std::vector<std::string> names;
    for (std::size_t size = 244; size <= 255; ++size) {
        names.push_back(std::string(size - 4, 'n') + ".png");
        script += "shot " + names.back() + "\n";
    }
    writeFile(dir / "s.txt", "F2\n" + script);
    Outcome o = runScriptBinary(dir, {"s.txt"});
    ASSERT_EQ(o.status, 0) << o.err;
    for (const std::string& n : names) EXPECT_GT(fs::file_size(dir / n), 100u) << n.size();
    EXPECT_EQ(namesIn(dir).size(), names.size() + 1) << "a temporary file was left";

    const std::string tooLong = std::string(252, 'n') + ".png";
    writeFile(dir / "s.txt", "F2 shot " + tooLong);
    o = runScriptBinary(dir, {"s.txt"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(": File name too long"), std::string::npos) << o.err;
}

TEST_F(ScriptFiles, TheOutputFolderIsMadeWhenMissing) {
    writeFile(dir / "s.txt", "F2 shot menu.png");
    const Outcome o = runScriptBinary(dir, {"--out", "pictures/today", "s.txt"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "pictures" / "today" / "menu.png"));
}

TEST_F(ScriptFiles, AFailedGraphicsStartLeavesAnOlderTraceAlone) {
    writeFile(dir / "s.txt", runToTheEnd());
    writeFile(dir / "trace.csv", "an older trace\n");
    const Outcome o = runScriptBinary(dir, {"--graphics-error", "-3", "--trace", "trace.csv", "s.txt"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(readFile(dir / "trace.csv"), "an older trace\n");
}

TEST_F(ScriptFiles, ARunStoppedHalfWayKeepsEveryTraceRowSoFar) {
    // The script comes through a pipe that stays open, so the run waits for more words
    // after its quanta; then it is stopped as a user would stop it.
    const std::string script = runToTheEnd();
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        int toScript[2];
        ASSERT_EQ(::pipe(toScript), 0);
        const fs::path trace = dir / "trace.csv";
        fs::remove(trace);
        const pid_t pid = fork();
        if (pid == 0) {
            ::dup2(toScript[0], 0);
            ::close(toScript[0]);
            ::close(toScript[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execl(TEMPORA_SCRIPT_BINARY, TEMPORA_SCRIPT_BINARY, "--trace", trace.c_str(), "-",
                    static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(toScript[0]);
        ASSERT_EQ(::write(toScript[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
        // Four quanta and the header: five rows, as soon as the driver has read the words.
        std::string rows;
        for (int i = 0; i < 1000 && std::count(rows.begin(), rows.end(), '\n') < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            rows = readFile(trace);
        }
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(toScript[1]);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the run was still waiting for words";
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 5) << rows;
        EXPECT_EQ(readFile(trace), rows);
    }
}

// The quanta are counted for a summary word anywhere in a script file, and always from a
// pipe, where the words to come are unknown: each way the summary of three Runs counts all
// twelve quanta.
TEST_F(ScriptFiles, ASummaryCountsEveryRunsQuantaFromAFileOrAPipe) {
    RunScript s;
    s.setCycles(2).setQuanta(2).activations({{5}, {1, 2}}).quantumTable({{2}, {1, 1}}).automatic();
    const std::string runs = s.openRun().keys("Space wait 30000 Esc F2 Enter Space wait 30000 Esc F2 Enter "
                                               "Space wait 30000").text + "\n";
    for (const char* how : {"file", "pipe"}) {
        SCOPED_TRACE(how);
        fs::remove(dir / "s.csv");
        const std::string script = runs + "summary s.csv\n";
        Outcome o;
        if (std::string(how) == "file") {
            writeFile(dir / "s.txt", script);
            o = runScriptBinary(dir, {"s.txt"});
        } else {
            int toScript[2]; // the writing end not inherited, so the script ends when it is closed
            ASSERT_EQ(::pipe2(toScript, O_CLOEXEC), 0);
            const pid_t pid = startScriptBinary(dir, {"-"}, Input::Null, 0, toScript[0]);
            ::close(toScript[0]);
            ASSERT_EQ(::write(toScript[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
            ::close(toScript[1]);
            o = waitForScriptBinary(dir, pid);
        }
        ASSERT_EQ(o.status, 0) << o.err;
        // process,kind,quanta,...: process 2 runs one quantum a cycle, two cycles a Run.
        std::istringstream rows(readFile(dir / "s.csv"));
        std::string row;
        int quanta = 0;
        while (std::getline(rows, row)) {
            std::vector<std::string> f;
            std::stringstream fields(row);
            for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
            if (f.size() > 2 && f[0] != "process") quanta += std::atoi(f[2].c_str());
        }
        EXPECT_EQ(quanta, 12);
    }
}

// A run ended by a signal while it writes a file removes the file's temporary name, whatever
// the signal that may be caught (SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, the real-time ones
// ...); the older file of that name is left as it was.
TEST_F(ScriptFiles, ASignalDuringARecordingLeavesNoTemporaryFile) {
    writeFile(dir / "never.lesson", "cycles 1\nquanta 2\ncycle 0: 1/1\nmode automatic\n"); // never ends
    // Through a pipe that stays open: after 20 s of the recording the run waits for more
    // words, with the recording open.
    const std::string script = "F2 Down Down Down Down Down Down Enter Space\nrecord run.gif wait 20000\n";
    for (int sig : endingSignals()) {
        SCOPED_TRACE(strsignal(sig));
        writeFile(dir / "run.gif", "an older recording");
        int toScript[2];
        ASSERT_EQ(::pipe2(toScript, O_CLOEXEC), 0);
        // A limit on the file's size holds SIGXFSZ back (writes beyond it fail instead).
        const rlim_t limit = sig == SIGXFSZ ? 0 : 64 << 20;
        const pid_t pid = startScriptBinary(dir, {"--lesson", "never.lesson", "-"}, Input::Null, limit, toScript[0]);
        ::close(toScript[0]);
        ASSERT_EQ(::write(toScript[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
        // The recording is under way once its temporary file has its first bytes.
        bool writing = false;
        for (int i = 0; i < 2000 && !writing; ++i) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir, ec))
                if (e.path().filename().string().rfind("run.gif.tmp-", 0) == 0 && fs::file_size(e.path(), ec) > 0 &&
                    !ec)
                    writing = true;
            if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid, sig);
        const Outcome o = waitForScriptBinary(dir, pid);
        ::close(toScript[1]);
        EXPECT_TRUE(writing) << "no recording was written";
        EXPECT_EQ(o.status, 128 + sig) << "ended as the signal ends a program; " << o.err;
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"never.lesson", "run.gif"}));
        EXPECT_EQ(readFile(dir / "run.gif"), "an older recording");
    }
}

// Two runs on one trace would tear each other's rows: the second is refused while the
// first runs, and the first's rows stay whole.
TEST_F(ScriptFiles, ASecondRunOnTheSameTraceIsRefused) {
    const std::string script = runToTheEnd();
    writeFile(dir / "s.txt", script);
    fs::create_directory(dir / "first");
    // The first run reads its script from a pipe that stays open: it waits for more words
    // after its quanta, holding the trace.
    int toScript[2];
    ASSERT_EQ(::pipe2(toScript, O_CLOEXEC), 0);
    const pid_t first = startScriptBinary(dir / "first", {"--trace", "../trace.csv", "-"}, Input::Null, 0, toScript[0]);
    ::close(toScript[0]);
    ASSERT_EQ(::write(toScript[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    std::string rows;
    for (int i = 0; i < 1000 && std::count(rows.begin(), rows.end(), '\n') < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        rows = readFile(dir / "trace.csv");
    }
    const Outcome second = runScriptBinary(dir, {"--trace", "trace.csv", "s.txt"});
    ::kill(first, SIGTERM);
    waitForScriptBinary(dir / "first", first);
    ::close(toScript[1]);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 5) << rows;
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err, "tempora-script: cannot write trace.csv: in use by another run\n");
    EXPECT_EQ(readFile(dir / "trace.csv"), rows);

    // Once the first has ended, the trace is free.
    fs::remove(dir / "trace.csv");
    const Outcome again = runScriptBinary(dir, {"--trace", "trace.csv", "s.txt"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readFile(dir / "trace.csv"), rows);
}

// ---- Scripts that cannot be read -------------------------------------------------------

TEST_F(ScriptFiles, AScriptThatCannotBeReadIsAFailure) {
    fs::create_directory(dir / "folder");
    writeFile(dir / "secret.txt", "F2");
    fs::permissions(dir / "secret.txt", fs::perms::none);
    const struct {
        const char* name;
        std::string script;
        Input input;
        const char* message;
        bool needsPermissions;
    } cases[] = {
        {"a folder", "folder", Input::Null, "tempora-script: cannot read folder: Is a directory\n", false},
        {"a missing file", "missing.txt", Input::Null,
         "tempora-script: cannot read missing.txt: No such file or directory\n", false},
        {"a closed standard input", "-", Input::Closed,
         "tempora-script: cannot read standard input: Bad file descriptor\n", false},
        {"a file without read permission", "secret.txt", Input::Null,
         "tempora-script: cannot read secret.txt: Permission denied\n", true},
    };
    for (const auto& c : cases) {
        if (c.needsPermissions && ::geteuid() == 0) continue; // root reads anything
        const Outcome o = runScriptBinary(dir, {c.script}, c.input);
        EXPECT_EQ(o.status, 2) << c.name;
        EXPECT_EQ(o.err, c.message) << c.name;
    }
}

TEST_F(ScriptFiles, WordsAreReadOneAtATime) {
    const std::string longWord(300, 'x');
    const struct {
        const char* name;
        std::string script;
        int status;
        std::string message;
    } cases[] = {
        {"a word longer than any of the language", "F2\n\n" + longWord + " Esc", 2,
         "tempora-script: line 3, word '" + longWord.substr(0, 32) +
             "...': longer than any word of the script language\n"},
        {"a byte-order mark at the start", "\xEF\xBB\xBF" "F2 Esc", 0, ""},
        {"a byte-order mark elsewhere", "F2 \xEF\xBB\xBF", 2,
         "tempora-script: line 1, word '\\xef\\xbb\\xbf': unknown key word\n"},
        {"control characters in a word", "F2\n\x1b[2J\x07", 2,
         "tempora-script: line 2, word '\\x1b[2J\\x07': unknown key word\n"},
    };
    for (const auto& c : cases) {
        writeFile(dir / "s.txt", c.script);
        const Outcome o = runScriptBinary(dir, {"s.txt"});
        EXPECT_EQ(o.status, c.status) << c.name;
        EXPECT_EQ(o.err, c.message) << c.name;
    }
    // A device that never ends is one word too long, not a script read to its end.
    std::string zeros;
    for (int i = 0; i < 32; ++i) zeros += "\\x00";
    const Outcome zero = runScriptBinary(dir, {"/dev/zero"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err, "tempora-script: line 1, word '" + zeros +
                            "...': longer than any word of the script language\n");
}

// ---- Keys and time -------------------------------------------------------------------------

TEST(ScriptKeys, KeysBeyondTheQueueAreAllTyped) {
    std::string script;
    for (int i = 0; i < 256; ++i) script += "Esc ";
    Scenario sc = runScenario(script + "c state s.json");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    EXPECT_EQ(sc.state("s.json").menu.activeMenu, 0) << "c opened Comenzi after the 256 ESCs";
}

TEST(ScriptKeys, AFailedGraphicsStartEndsTheProgramBeforeTheScript) {
    Scenario sc = runScenario("", -3);
    EXPECT_EQ(sc.result.status, 1);
    EXPECT_EQ(sc.result.message, "the program ended at its failed graphics start");
}

} // namespace
} // namespace tempora::test
