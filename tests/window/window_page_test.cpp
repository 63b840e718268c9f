// `tempora --page` hands the installed page to xdg-open and ends once the browser is
// started, not when it is closed; xdg-open that cannot start is the program's error.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "window_fixture.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

class WindowPage : public WindowTest {
protected:
    std::string prefix, page, bin;
    pid_t browser = -1; // the stand-in's, ended with the test

    // The program as installed in PREFIX/bin with its page in PREFIX/share/tempora/web,
    // and a folder for the commands it may find on PATH.
    void SetUp() override {
        WindowTest::SetUp();
        prefix = workDir + "/prefix";
        page = prefix + "/share/tempora/web/tempora.html";
        bin = workDir + "/bin";
        fs::create_directories(prefix + "/bin");
        fs::create_directories(fs::path(page).parent_path());
        fs::create_directories(bin);
        fs::copy_file(TEMPORA_BINARY, prefix + "/bin/tempora");
        std::ofstream(page) << "<!doctype html><title>TEMPORA</title>\n";
    }

    void TearDown() override {
        if (browser > 0) kill(browser, SIGTERM);
        WindowTest::TearDown();
    }

    std::string start(const std::string& path) {
        ProgramEnvironment e;
        e.binary = prefix + "/bin/tempora";
        e.arguments = {"--page"};
        e.variables = {"PATH=" + path};
        return startProgram(program, e, workDir);
    }
};

// xdg-open that runs the browser itself waits until the browser is closed (where the
// desktop's own opener does not): a stand-in that stays, as such an xdg-open, writes its
// process and what it was given, and waits until the test ends it.
TEST_F(WindowPage, EndsOnceTheBrowserIsStarted) {
    const std::string opener = bin + "/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n"
                              "echo \"$$ $1\" > \"$0.opened.tmp\" && mv \"$0.opened.tmp\" \"$0.opened\"\n"
                              "i=0\n"
                              "while [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n";
    fs::permissions(opener, fs::perms::owner_all);
    ASSERT_EQ("", start(bin + ":/usr/bin:/bin"));
    EXPECT_EQ(0, waitForExit(program, PictureTimeoutMs)) << "still waiting for the browser to close";
    EXPECT_EQ("", readFile(program.stderrPath));
    std::string opened;
    for (int waited = 0; opened.empty() && waited < PictureTimeoutMs; waited += 20) {
        opened = readFile(opener + ".opened");
        if (opened.empty()) sleepMs(20);
    }
    std::string given;
    std::istringstream(opened) >> browser >> given;
    EXPECT_EQ(page, given);
    ASSERT_GT(browser, 0) << opened;
    EXPECT_EQ(0, kill(browser, 0)) << "the browser was not left running";
    EXPECT_EQ(browser, getsid(browser)) << "the browser is in the program's session";
}

TEST_F(WindowPage, SaysWhenXdgOpenCannotStart) {
    ASSERT_EQ("", start(bin)); // no xdg-open there
    EXPECT_EQ(1, waitForExit(program, PictureTimeoutMs));
    EXPECT_EQ("tempora: cannot start xdg-open: No such file or directory\n", readFile(program.stderrPath));
}

// A folder named with a terminal's control bytes is said with them escaped, in both of
// the lines that name the page: none of them reaches the terminal.
TEST_F(WindowPage, ControlBytesInThePageFolderAreEscaped) {
    const std::string odd = workDir + "/pre\x1b]0;pwned\x07" "fix";
    const std::string shown = workDir + "/pre\\x1b]0;pwned\\x07fix/share/tempora/web/tempora.html";
    fs::create_directories(odd + "/bin");
    fs::copy_file(TEMPORA_BINARY, odd + "/bin/tempora");
    ProgramEnvironment e;
    e.binary = odd + "/bin/tempora";
    e.arguments = {"--page"};
    e.variables = {"PATH=" + bin};
    ASSERT_EQ("", startProgram(program, e, workDir));
    EXPECT_EQ(1, waitForExit(program, PictureTimeoutMs));
    EXPECT_EQ("tempora: the page is not installed (" + shown + ")\n", readFile(program.stderrPath));

    // Installed there, and an xdg-open that fails.
    fs::create_directories(odd + "/share/tempora/web");
    std::ofstream(odd + "/share/tempora/web/tempora.html") << "<!doctype html><title>TEMPORA</title>\n";
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 4\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    ASSERT_EQ("", startProgram(program, e, workDir));
    EXPECT_EQ(1, waitForExit(program, PictureTimeoutMs));
    EXPECT_EQ("tempora: xdg-open could not open " + shown + "\n", readFile(program.stderrPath));
}

} // namespace
} // namespace tempora
